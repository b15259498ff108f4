// The 32-bit millisecond tick counter, real or virtual.
//
// Real: a monotonic clock. Virtual (--fast): the clock stands still until the program waits; a wait
// jumps it to the wait's deadline, so a run spends no wall time in its waits. Either way the
// counter starts at the --ticks-start value (0 by default) and wraps at 2^32.
#pragma once

#include <cstdint>

namespace kolva {

void SetFastClock(bool fast);
bool FastClock();
void SetTicksStart(std::uint32_t start);

// Milliseconds since the clock started, without wrap.
std::uint64_t ClockMs();
// GetTickCount: the low 32 bits of the start value plus ClockMs().
std::uint32_t GetTickCount();

// Waits until ClockMs() reaches deadline: sleeps on the real clock, jumps on the virtual one.
void WaitUntilMs(std::uint64_t deadline);
// Waits ms milliseconds (WaitUntilMs(ClockMs() + ms)).
void WaitMs(std::uint32_t ms);

}  // namespace kolva
