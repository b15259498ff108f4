// Tick counter on a monotonic clock, or on the virtual clock of --fast.
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace kolva {
namespace {

// Serves time from one of two sources chosen by g_fast: the steady clock measured from g_origin,
// or g_virtual, which only waits move. Ticks and waits both build on ClockMs(), so they agree in
// either mode.
bool g_fast = false;
std::uint32_t g_start = 0;
std::uint64_t g_virtual = 0;
const auto g_origin = std::chrono::steady_clock::now();

}  // namespace

void SetFastClock(bool fast) {
  g_fast = fast;
}
bool FastClock() {
  return g_fast;
}
void SetTicksStart(std::uint32_t start) {
  g_start = start;
}

std::uint64_t ClockMs() {
  if (g_fast) return g_virtual;
  auto d = std::chrono::steady_clock::now() - g_origin;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

std::uint32_t GetTickCount() {
  // The sum is 64-bit and then cut: start 0xFFFFFFF0 plus 32 ms gives 0x10.
  return static_cast<std::uint32_t>(g_start + ClockMs());
}

void WaitUntilMs(std::uint64_t deadline) {
  if (g_fast) {
    // A deadline already past leaves the clock alone, so it never runs backwards.
    if (deadline > g_virtual) g_virtual = deadline;
    return;
  }
  auto now = ClockMs();
  if (deadline > now) std::this_thread::sleep_for(std::chrono::milliseconds(deadline - now));
}

void WaitMs(std::uint32_t ms) {
  WaitUntilMs(ClockMs() + ms);
}

}  // namespace kolva
