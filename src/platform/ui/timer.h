// Timers of a form. A running timer fires every interval milliseconds on the tick clock, from the
// message loop of whichever window is waiting (and from ProcessMessages); a handler that should run
// once stops its timer. An interval of 0 never fires. Starting the timer or changing its interval
// restarts the count. Under --fast the clock is virtual: when the loop has nothing else to do it
// jumps to the next deadline and fires, so no wall time passes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kolva::ui {

class Form;

class Timer {
 public:
  Timer(Form* owner, std::string_view name, int intervalMs, bool enabled);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  const std::string& Name() const { return name_; }
  Form* OwnerForm() const { return owner_; }
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }
  void SetInterval(int ms);
  int Interval() const { return interval_; }
  void OnTimer(std::function<void()> handler) { handler_ = std::move(handler); }
  // A one-shot timer stops itself before its handler runs.
  void SetOneShot(bool on) { oneShot_ = on; }

  // Running: enabled with an interval above 0.
  bool Running() const { return enabled_ && interval_ > 0; }
  // Its handler is running (a timer does not fire again from inside its own handler).
  bool Firing() const { return firing_; }
  std::uint64_t Deadline() const { return deadline_; }
  // Runs the handler when due (the deadline has passed and the handler is not running already);
  // returns whether it ran.
  bool FireIfDue();
  void Detach() { owner_ = nullptr; }

 private:
  void Restart();

  Form* owner_;
  std::string name_;
  int interval_;
  bool enabled_;
  bool oneShot_ = false;
  bool firing_ = false;
  std::uint64_t deadline_ = 0;
  std::function<void()> handler_;
};

// Runs every due timer once; returns whether any ran.
bool FireDueTimers();
// The earliest deadline of the running timers whose handler is not running; false when none.
bool NextTimerDeadline(std::uint64_t& deadline);

}  // namespace kolva::ui
