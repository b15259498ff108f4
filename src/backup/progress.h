// The progress of a restore: records counted as steps and shown as a percentage in the restore
// window (ProgressBar1 and Label2 of Tdatensicherfrm, which installs itself as the display while
// it exists).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/text.h"

namespace kolva {

extern std::int32_t ProgressCounter;  // steps done
extern std::int32_t ProgressDivisor;  // steps per percent, from the set header
extern std::int32_t ProgressPercent;  // the last value shown, 0..100

// One step: the counter goes up by one; the percentage becomes counter / divisor (a divisor of 0
// or less counts as 1: a set header may hold 0), or 100 for the final step, which
// first waits one second; it never exceeds 100. The display then shows it, and pending window
// messages are processed once.
void ProgressStep(bool final);

// The percentage text: the number right-aligned in 4 characters and " % eingelesen".
ShortText<40> ProgressText(std::int32_t percent);

// Shows a percentage and its text; an empty display shows nothing.
using ProgressDisplay = std::function<void(std::int32_t percent, std::string_view text)>;
// Installs display; returns the one installed before.
ProgressDisplay SetProgressDisplay(ProgressDisplay display);

}  // namespace kolva
