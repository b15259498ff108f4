// The sinks: nothing, a WAV file, the default ALSA device.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/sound/sink.h"

namespace kolva::sound {
namespace {

// Turns tones into 16-bit square-wave samples and sends them nowhere, into a growing WAV file or
// to the ALSA device. The factories at the end hand out the classes as plain Sinks. SampleCount
// and SquareWave serve both audible sinks. The WAV sink appends a tone once its length is known,
// while the ALSA sink has to act when the tone starts.
constexpr short kAmplitude = 8000;

class NoSink : public Sink {
 public:
  void Play(unsigned, unsigned) override {}
  void Start(unsigned) override {}
  void Stop(unsigned, unsigned) override {}
};

// RIFF/WAVE, little-endian:
//   OFFSET SIZE
//   0      4    "RIFF"          4  4  36 + data bytes       8  4  "WAVE"
//   12     4    "fmt "          16 4  16                    20 2  1 (PCM)
//   22     2    1 channel       24 4  44100 samples/s       28 4  88200 bytes/s
//   32     2    2 (block align) 34 2  16 bits
//   36     4    "data"          40 4  data bytes            44 ...samples
class WavSink : public Sink {
 public:
  // The header goes out at once with a data size of 0, so the file is a valid WAV even before the
  // first tone.
  explicit WavSink(std::FILE* f) : f_(f) { WriteHeader(); }
  ~WavSink() override { std::fclose(f_); }
  void Play(unsigned hz, unsigned ms) override { Append(hz, ms); }
  void Start(unsigned) override {}
  void Stop(unsigned hz, unsigned ms) override { Append(hz, ms); }

 private:
  static void Put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
  }
  static void Put16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
  }
  // Rewrites all 44 bytes from dataBytes_ and flushes, so the header matches the data after each
  // tone and the destructor only has to close the file. One 10 ms tone has 441 samples, 882 data
  // bytes, and stores 918 at offset 4.
  void WriteHeader() {
    unsigned char h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    Put32(h + 4, 36 + dataBytes_);
    Put32(h + 16, 16);
    Put16(h + 20, 1);
    Put16(h + 22, 1);
    Put32(h + 24, kSampleRate);
    Put32(h + 28, kSampleRate * 2);
    Put16(h + 32, 2);
    Put16(h + 34, 16);
    h[36] = 'd';
    h[37] = 'a';
    h[38] = 't';
    h[39] = 'a';
    Put32(h + 40, dataBytes_);
    std::fseek(f_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, f_);
    std::fseek(f_, 0, SEEK_END);
    std::fflush(f_);
  }
  void Append(unsigned hz, unsigned ms) {
    std::size_t n = SampleCount(ms);
    std::vector<short> samples(n);
    SquareWave(hz, n, samples.data());
    std::vector<unsigned char> bytes(n * 2);
    for (std::size_t i = 0; i < n; ++i)
      Put16(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]));
    std::fseek(f_, 0, SEEK_END);
    std::fwrite(bytes.data(), 1, bytes.size(), f_);
    dataBytes_ += static_cast<std::uint32_t>(bytes.size());
    WriteHeader();
  }
  std::FILE* f_;
  std::uint32_t dataBytes_ = 0;
};

// ALSA's default handler prints to stderr; installed before the open, this one keeps a machine
// without a device quiet.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Writes without waiting: what does not fit into the device's buffer (about a second) is dropped.
class AlsaSink : public Sink {
 public:
  AlsaSink() {
    snd_lib_error_set_handler(&IgnoreAlsaError);
    if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
      // A null pcm_ makes the sink silent: Cut, Write and the destructor all test it.
      pcm_ = nullptr;
      return;
    }
    if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           kSampleRate, 1, 1000000) < 0) {
      snd_pcm_close(pcm_);
      pcm_ = nullptr;
    }
  }
  ~AlsaSink() override {
    if (pcm_) snd_pcm_close(pcm_);
  }
  void Play(unsigned hz, unsigned ms) override { Write(hz, SampleCount(ms)); }
  void Start(unsigned hz) override {
    Cut();
    // The length is not known yet, so one second (44100 samples) is offered; Stop discards
    // whatever is still queued.
    Write(hz, SampleCount(1000));
  }
  void Stop(unsigned, unsigned) override { Cut(); }

 private:
  void Cut() {
    if (!pcm_) return;
    snd_pcm_drop(pcm_);
    // The drop leaves the stream stopped; without a prepare it would take no further samples.
    snd_pcm_prepare(pcm_);
  }
  void Write(unsigned hz, std::size_t n) {
    if (!pcm_ || n == 0) return;
    std::vector<short> samples(n);
    SquareWave(hz, n, samples.data());
    std::size_t done = 0;
    // A write may take only part of the samples, or fail with an underrun that the recover call
    // repairs; four tries bound the loop.
    for (int tries = 0; done < n && tries < 4; ++tries) {
      snd_pcm_sframes_t w = snd_pcm_writei(pcm_, samples.data() + done, n - done);
      if (w == -EAGAIN) break;
      if (w < 0) {
        if (snd_pcm_recover(pcm_, static_cast<int>(w), 1) < 0) return;
        continue;
      }
      done += static_cast<std::size_t>(w);
    }
  }
  snd_pcm_t* pcm_ = nullptr;
};

}  // namespace

std::size_t SampleCount(unsigned ms) {
  // Rounds to the nearest sample: 5 ms is 220.5 samples and gives 221. The 64-bit product keeps
  // long tones from overflowing.
  return static_cast<std::size_t>((static_cast<std::uint64_t>(ms) * kSampleRate + 500) / 1000);
}

// A square wave that starts high at the beginning of each tone; the phase is exact in integers, so
// every period has the same number of samples up to one.
void SquareWave(unsigned hz, std::size_t count, short* out) {
  std::uint64_t twice = 2ull * hz;
  for (std::size_t i = 0; i < count; ++i) {
    // At 1000 Hz samples 0 to 22 fall in half period 0 and are high, 23 to 44 in half period 1 and
    // are low.
    std::uint64_t halfPeriods = (i * twice) / kSampleRate;
    out[i] = (halfPeriods % 2 == 0) ? kAmplitude : static_cast<short>(-kAmplitude);
  }
}

std::unique_ptr<Sink> MakeNoSink() {
  return std::make_unique<NoSink>();
}
std::unique_ptr<Sink> MakeAlsaSink() {
  return std::make_unique<AlsaSink>();
}

std::unique_ptr<Sink> MakeWavSink(const std::string& path, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "w+b");
  if (!f) {
    if (error) *error = "cannot write the sound file " + path;
    return nullptr;
  }
  return std::make_unique<WavSink>(f);
}

}  // namespace kolva::sound
