// ProgressStep and the percentage text.
#include "backup/progress.h"

#include <limits>

#include "shared/signals.h"
#include "shared/utils.h"

namespace kolva {

// Turns a count of steps into a percentage and hands it to whichever display is installed.
// RestoreBackup zeroes the counter and divisor, and takes the divisor from the set header before
// the first step.
std::int32_t ProgressCounter = 0;
std::int32_t ProgressDivisor = 0;
std::int32_t ProgressPercent = 0;

namespace {

constexpr std::int32_t kFinalPauseMs = 1000;
constexpr std::int32_t kFullPercent = 100;

ProgressDisplay& Display() {
  static ProgressDisplay display;
  return display;
}

}  // namespace

ShortText<40> ProgressText(std::int32_t percent) {
  ShortText<40> text = NumberText(percent, 4);
  text += " % eingelesen";
  return text;
}

ProgressDisplay SetProgressDisplay(ProgressDisplay display) {
  // A moved-from std::function has no specified content, so the slot is assigned anew at once.
  ProgressDisplay before = std::move(Display());
  Display() = std::move(display);
  return before;
}

void ProgressStep(bool final) {
  // A set can name more records than the counter holds; it stops at its largest value.
  if (ProgressCounter < std::numeric_limits<std::int32_t>::max()) ++ProgressCounter;
  if (final) {
    ProgressPercent = kFullPercent;
    Pause(kFinalPauseMs);
  } else {
    // Whole-number division: with a divisor of 5, step 12 gives 2 percent.
    ProgressPercent = ProgressCounter / (ProgressDivisor > 0 ? ProgressDivisor : 1);
  }
  if (ProgressPercent > kFullPercent) ProgressPercent = kFullPercent;
  // An empty std::function tests false; calling it would throw.
  if (const ProgressDisplay& display = Display())
    display(ProgressPercent, ProgressText(ProgressPercent).view());
  Pause(0);
}

}  // namespace kolva
