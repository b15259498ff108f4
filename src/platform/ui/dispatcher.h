// The event dispatcher of the window thread: the platform's own (Qt's Unix dispatcher with the
// window system's queue), behind a front that remembers whether anything woke it.
//
// Every way a message reaches the window thread wakes its dispatcher: a posted event, an event of
// the window system (queued by the window system's reader thread), an interrupt. The front notes
// each wake-up in an atomic flag before passing it on. A pass that must not wait (the progress
// step's once per record) runs the platform's dispatcher only when a wake-up came since the last
// pass, a timer of Qt's is due, or a socket is watched; otherwise nothing is pending and the pass
// ends at once, without the system call the platform's pass makes to learn the same. A pass that
// may wait always runs the platform's dispatcher.
//
// Used only over Qt's Unix dispatcher: glib's main loop can be woken by sources that are not
// Qt's, which no flag here would see.
#pragma once

#include <QAbstractEventDispatcher>
#include <atomic>
#include <cstdint>
#include <vector>

namespace kolva::ui {

class WakeAwareDispatcher : public QAbstractEventDispatcher {
 public:
  WakeAwareDispatcher();
  ~WakeAwareDispatcher() override;

  bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
  void registerSocketNotifier(QSocketNotifier* notifier) override;
  void unregisterSocketNotifier(QSocketNotifier* notifier) override;
  void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType,
                     QObject* object) override;
  bool unregisterTimer(int timerId) override;
  bool unregisterTimers(QObject* object) override;
  QList<TimerInfo> registeredTimers(QObject* object) const override;
  int remainingTime(int timerId) override;
  void wakeUp() override;
  void interrupt() override;
  void startingUp() override;
  void closingDown() override;

  // Passes that ended at once because nothing was pending, since the start (for tests).
  std::uint64_t QuietPasses() const { return quietPasses_; }

 private:
  struct Timer {
    int id;
    QObject* object;
  };

  QAbstractEventDispatcher* Platform();  // created on the first call on the window thread
  bool TimerDue();

  std::atomic<QAbstractEventDispatcher*> platform_{nullptr};
  std::atomic<bool> woken_{true};  // wake-ups before the platform's dispatcher existed count
  std::vector<Timer> timers_;
  int notifiers_ = 0;
  std::uint64_t quietPasses_ = 0;
};

// Installs the front as the window thread's dispatcher when Qt's Unix dispatcher is the one in
// use (QT_NO_GLIB set and not empty); call before the application object is created.
void InstallWakeAwareDispatcher();

}  // namespace kolva::ui
