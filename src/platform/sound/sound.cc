// Sink selection, the family, the tone listener and the system beep.
#include "platform/sound/sound.h"

#include <memory>

#include "platform/clock.h"
#include "platform/sound/sink.h"

namespace kolva::sound {
namespace {

// Holds the one current sink and passes tones to it. Configure picks sink and family from option
// texts; Beep plays a tone of known length and waits it out, while SpeakerStart and SpeakerStop
// bracket one whose length shows only at its end.
Family g_family = Family::kNt;
std::unique_ptr<Sink> g_sink;
bool g_auto = true;  // the ALSA sink, opened at the first tone
std::function<void(unsigned, unsigned)> g_listener;

Sink& TheSink() {
  if (!g_sink) g_sink = g_auto ? MakeAlsaSink() : MakeNoSink();
  return *g_sink;
}

}  // namespace

bool Configure(std::string_view sink, std::string_view family, std::string* error) {
  if (family == "nt") {
    g_family = Family::kNt;
  } else if (family == "9x") {
    g_family = Family::k9x;
  } else {
    if (error) *error = "unknown family '" + std::string(family) + "' (nt or 9x)";
    return false;
  }
  if (sink == "auto") {
    // Closes the current sink; TheSink makes the ALSA one at the next tone.
    g_sink.reset();
    g_auto = true;
  } else if (sink == "none") {
    g_sink = MakeNoSink();
    g_auto = false;
  } else if (sink.substr(0, 4) == "wav:" && sink.size() > 4) {
    std::unique_ptr<Sink> wav = MakeWavSink(std::string(sink.substr(4)), error);
    if (!wav) return false;
    g_sink = std::move(wav);
    g_auto = false;
  } else {
    if (error) *error = "unknown sound sink '" + std::string(sink) + "' (auto, none or wav:FILE)";
    return false;
  }
  return true;
}

Family PlatformFamily() {
  return g_family;
}
void SetFamily(Family family) {
  g_family = family;
}

void SetToneListener(std::function<void(unsigned, unsigned)> listener) {
  g_listener = std::move(listener);
}

void Beep(unsigned hz, unsigned ms) {
  if (hz < 37 || hz > 32767) return;
  // The end is fixed before the listener and the sink run, so time spent opening the device counts
  // towards the tone.
  std::uint64_t end = ClockMs() + ms;
  if (g_listener) g_listener(hz, ms);
  TheSink().Play(hz, ms);
  WaitUntilMs(end);
}

void SpeakerStart(unsigned hz) {
  TheSink().Start(hz);
}

void SpeakerStop(unsigned hz, unsigned ms) {
  // The length is known only now, so the listener is told here and not in SpeakerStart.
  if (g_listener) g_listener(hz, ms);
  TheSink().Stop(hz, ms);
}

}  // namespace kolva::sound
