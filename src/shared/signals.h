// Waiting with live windows, and the acoustic signals: the system beep on the NT family, the PC
// speaker through the interval timer's ports on the older family. All signals obey SignalsOn, byte
// 1129 of the master record.
#pragma once

#include <cstdint>

namespace kolva {

// Waits ms milliseconds on the tick counter while the windows process their messages; the
// messages are processed at least once, also for 0 or less. The time passed is the difference of
// two counter readings as unsigned 32-bit values, so a wrap of the counter neither ends nor
// stretches the wait.
void Pause(std::int32_t ms);

// Direct port access (the emulated interval timer and port 0x61).
void PortWrite(std::uint16_t port, std::uint8_t value);
std::uint8_t PortRead(std::uint16_t port);

// Programs channel 2 to hz and switches the speaker on; 18 Hz or less does nothing at all.
void SpeakerOn(std::uint16_t hz);
// Switches the speaker off; nothing on the NT family.
void SpeakerOff();
// One tone: the system beep on the NT family (returns when it has ended); otherwise SpeakerOn and
// Pause, leaving the speaker on.
void Tone(std::uint32_t hz, std::uint32_t ms);
// Tone when SignalsOn is nonzero.
void Signal(std::uint32_t hz, std::uint32_t ms);
// Short: 300 Hz for 100 ms. Long: 100, 200, 300, 400 and 500 Hz for 300 ms each. The speaker is
// switched off afterwards in both cases, also when the signals are off.
void AlertSound(bool shortSignal);

}  // namespace kolva
