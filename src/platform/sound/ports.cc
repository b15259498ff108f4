// The emulated interval timer channel 2 and port 0x61.
#include "platform/sound/ports.h"

#include "platform/clock.h"
#include "platform/sound/sound.h"

namespace kolva::sound {
namespace {

struct Speaker {
  std::uint8_t port61 = 0;
  unsigned access = 3;  // 1 low, 2 high, 3 low then high
  unsigned mode = 3;
  bool highNext = false;  // access 3: the next write is the high byte
  std::uint8_t low = 0;
  std::uint32_t count = 0;  // 0: none loaded
  bool readHigh = false;
  // The tone playing: its frequency and start on the clock.
  bool sounding = false;
  unsigned hz = 0;
  std::uint64_t since = 0;
};

Speaker g;
std::function<void(bool, std::uint16_t, std::uint8_t)> g_observer;

bool ShouldSound() {
  return (g.port61 & 3) == 3 && g.count != 0 && (g.mode == 3 || g.mode == 7);
}

unsigned Frequency() {
  std::uint32_t count = g.count == 0 ? 65536 : g.count;
  return (kTimerClockHz + count / 2) / count;
}

// Ends the tone that plays and starts the one the state asks for.
void Update() {
  bool on = ShouldSound();
  unsigned hz = on ? Frequency() : 0;
  if (g.sounding && (!on || hz != g.hz)) {
    auto played = static_cast<unsigned>(ClockMs() - g.since);
    if (played > 0) SpeakerStop(g.hz, played);
    g.sounding = false;
  }
  if (on && !g.sounding) {
    g.sounding = true;
    g.hz = hz;
    g.since = ClockMs();
    SpeakerStart(hz);
  }
}

void WriteControl(std::uint8_t value) {
  if ((value >> 6) != 2) return;  // another channel
  unsigned access = (value >> 4) & 3;
  if (access == 0) return;  // counter latch: nothing to do for the emulation
  g.access = access;
  g.mode = (value >> 1) & 7;
  g.highNext = false;
  g.count = 0;
  Update();
}

void WriteCounter(std::uint8_t value) {
  switch (g.access) {
    case 1:
      g.count = value == 0 ? 256 : value;
      break;
    case 2:
      g.count = value == 0 ? 65536 : static_cast<std::uint32_t>(value) << 8;
      break;
    default:
      if (!g.highNext) {
        g.low = value;
        g.highNext = true;
        return;
      }
      g.highNext = false;
      g.count = static_cast<std::uint32_t>(value) << 8 | g.low;
      if (g.count == 0) g.count = 65536;
      break;
  }
  Update();
}

}  // namespace

void WritePort(std::uint16_t port, std::uint8_t value) {
  if (g_observer) g_observer(true, port, value);
  switch (port) {
    case 0x42:
      WriteCounter(value);
      break;
    case 0x43:
      WriteControl(value);
      break;
    case 0x61:
      g.port61 = value;
      Update();
      break;
    default:
      break;
  }
}

std::uint8_t ReadPort(std::uint16_t port) {
  std::uint8_t value = 0xFF;
  if (port == 0x61) {
    value = g.port61;
  } else if (port == 0x42) {
    std::uint32_t count = g.count & 0xFFFF;
    value = static_cast<std::uint8_t>(g.readHigh ? count >> 8 : count);
    g.readHigh = !g.readHigh;
  }
  if (g_observer) g_observer(false, port, value);
  return value;
}

void SetPortObserver(std::function<void(bool, std::uint16_t, std::uint8_t)> observer) {
  g_observer = std::move(observer);
}

std::uint32_t Channel2Count() {
  return g.count;
}
bool SpeakerSounding() {
  return g.sounding;
}

void ResetPorts() {
  g = Speaker{};
}

}  // namespace kolva::sound
