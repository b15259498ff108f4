// Where tones go. Internal to the sound library.
#pragma once

#include <memory>
#include <string>

namespace kolva::sound {

class Sink {
 public:
  virtual ~Sink() = default;
  // A tone of known length, starting now.
  virtual void Play(unsigned hz, unsigned ms) = 0;
  // A tone of unknown length starts; Stop ends it after it played ms.
  virtual void Start(unsigned hz) = 0;
  virtual void Stop(unsigned hz, unsigned ms) = 0;
};

std::unique_ptr<Sink> MakeNoSink();
std::unique_ptr<Sink> MakeAlsaSink();
// nullptr with a reason when the file cannot be written.
std::unique_ptr<Sink> MakeWavSink(const std::string& path, std::string* error);

// Square wave samples of hz for ms at 44.1 kHz, 16-bit.
inline constexpr unsigned kSampleRate = 44100;
std::size_t SampleCount(unsigned ms);
void SquareWave(unsigned hz, std::size_t count, short* out);

}  // namespace kolva::sound
