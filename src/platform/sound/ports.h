// The emulated PC speaker of the older consumer family: channel 2 of the 8253/8254 interval timer
// (counter port 0x42, control port 0x43; input clock 1193181 Hz) and the system control port 0x61
// (bit 0 the timer's gate, bit 1 the speaker data enable). While both bits are on and channel 2
// holds a count in square-wave mode, the speaker plays 1193181 / count Hz on the sound sink; each
// stretch of one frequency is one tone of the length it played on the tick clock.
//
// Control word (port 0x43): bits 7-6 channel, 5-4 access (1 low byte, 2 high byte, 3 low then
// high, 0 latch), 3-1 mode (3 and 7 square wave), 0 BCD. Writing it for channel 2 stops the count
// until a new one is written. Other ports read 0xFF and ignore writes.
#pragma once

#include <cstdint>
#include <functional>

namespace kolva::sound {

inline constexpr std::uint32_t kTimerClockHz = 1193181;

void WritePort(std::uint16_t port, std::uint8_t value);
std::uint8_t ReadPort(std::uint16_t port);

// Sees every port access (tests).
void SetPortObserver(
    std::function<void(bool write, std::uint16_t port, std::uint8_t value)> observer);
// Channel 2's count (0 when none is loaded) and whether the speaker plays.
std::uint32_t Channel2Count();
bool SpeakerSounding();
// Back to the power-on state: port 0x61 zero, no count.
void ResetPorts();

}  // namespace kolva::sound
