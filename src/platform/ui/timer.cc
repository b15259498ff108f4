// Form timers on the tick clock.
#include "platform/ui/timer.h"

#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/ui/form.h"

namespace kolva::ui {
namespace {

// Every live timer, in creation order (which decides among timers due at the same time).
std::vector<Timer*>& AllTimers() {
  static std::vector<Timer*> timers;
  return timers;
}

}  // namespace

Timer::Timer(Form* owner, std::string_view name, int intervalMs, bool enabled)
    : owner_(owner), name_(name), interval_(intervalMs), enabled_(enabled) {
  AllTimers().push_back(this);
  if (owner_) owner_->RegisterTimer(this);
  Restart();
}

Timer::~Timer() {
  auto& all = AllTimers();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  if (owner_) owner_->UnregisterTimer(this);
}

void Timer::Restart() {
  deadline_ = ClockMs() + static_cast<std::uint64_t>(std::max(interval_, 0));
}

void Timer::SetEnabled(bool on) {
  if (on && !enabled_) Restart();
  enabled_ = on;
}

void Timer::SetInterval(int ms) {
  interval_ = ms;
  Restart();
}

bool Timer::FireIfDue() {
  if (!Running() || firing_ || ClockMs() < deadline_) return false;
  Restart();
  if (oneShot_) enabled_ = false;
  firing_ = true;
  if (handler_) handler_();
  firing_ = false;
  return true;
}

bool FireDueTimers() {
  // A handler may create or destroy timers: walk a copy and skip the ones gone meanwhile.
  std::vector<Timer*> snapshot = AllTimers();
  bool any = false;
  for (Timer* t : snapshot) {
    auto& all = AllTimers();
    if (std::find(all.begin(), all.end(), t) == all.end()) continue;
    if (t->FireIfDue()) any = true;
  }
  return any;
}

bool NextTimerDeadline(std::uint64_t& deadline) {
  bool found = false;
  for (Timer* t : AllTimers()) {
    if (!t->Running() || t->Firing()) continue;
    if (!found || t->Deadline() < deadline) deadline = t->Deadline();
    found = true;
  }
  return found;
}

}  // namespace kolva::ui
