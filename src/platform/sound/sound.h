// Tones: the sound sink they go to, the platform family that decides how the program makes them,
// and the listener that sees every tone (the transcript's tone events).
//
// Sinks: "auto" the system's default ALSA device (silent when there is none, without a message),
// "none", and "wav:FILE" (44.1 kHz mono 16-bit PCM, the tones one after another, no gaps; the file
// is complete after every tone). The device is opened at the first tone.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kolva::sound {

// The platform id the program sees: the NT family (2) or the older consumer family.
enum class Family { kNt, k9x };

// Sets the sink and the family from their option values; false with a reason for a bad value or
// a WAV file that cannot be written.
bool Configure(std::string_view sink, std::string_view family, std::string* error);
Family PlatformFamily();
void SetFamily(Family family);

void SetToneListener(std::function<void(unsigned hz, unsigned ms)> listener);

// The NT family's system beep: plays hz for ms milliseconds and returns when it has ended (on the
// tick clock, so it takes no wall time under --fast). Frequencies outside 37..32767 play nothing
// and return at once.
void Beep(unsigned hz, unsigned ms);

// Used by the emulated speaker: a tone of unknown length starts; the tone that ran for ms ends.
void SpeakerStart(unsigned hz);
void SpeakerStop(unsigned hz, unsigned ms);

}  // namespace kolva::sound
