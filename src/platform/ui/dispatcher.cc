// The window thread's dispatcher front: wake-ups noted, quiet passes ended without a system call.
#include "platform/ui/dispatcher.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformintegration.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace kolva::ui {

WakeAwareDispatcher::WakeAwareDispatcher() = default;

WakeAwareDispatcher::~WakeAwareDispatcher() {
  delete platform_.load();
}

QAbstractEventDispatcher* WakeAwareDispatcher::Platform() {
  QAbstractEventDispatcher* p = platform_.load(std::memory_order_acquire);
  if (p) return p;
  // The platform integration exists from the application object's first steps on; the first
  // call on this thread comes after it (the integration's own set-up runs through this front).
  QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
  if (!integration) {
    std::fprintf(stderr, "event dispatcher used before the window system was opened\n");
    std::abort();
  }
  p = integration->createEventDispatcher();
  connect(p, &QAbstractEventDispatcher::aboutToBlock, this, &QAbstractEventDispatcher::aboutToBlock,
          Qt::DirectConnection);
  connect(p, &QAbstractEventDispatcher::awake, this, &QAbstractEventDispatcher::awake,
          Qt::DirectConnection);
  platform_.store(p, std::memory_order_release);
  return p;
}

bool WakeAwareDispatcher::TimerDue() {
  QAbstractEventDispatcher* p = Platform();
  for (const Timer& t : timers_)
    if (p->remainingTime(t.id) <= 0) return true;
  return false;
}

bool WakeAwareDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags) {
  QAbstractEventDispatcher* p = Platform();
  // The flag is cleared before the platform's pass: a wake-up during the pass makes the next one.
  const bool woken = woken_.exchange(false, std::memory_order_acq_rel);
  if (!(flags & QEventLoop::WaitForMoreEvents)) {
    if (!woken && notifiers_ == 0 && !TimerDue()) {
      ++quietPasses_;
      return false;
    }
    return p->processEvents(flags);
  }
  // Something may be pending (a wake-up noted before the platform's dispatcher existed never
  // reached it; one that came during a wait made that wait end before the events it announced
  // were sent): it is handled without waiting, and the caller's next pass waits.
  if (woken) return p->processEvents(flags & ~QEventLoop::WaitForMoreEvents);
  return p->processEvents(flags);
}

void WakeAwareDispatcher::registerSocketNotifier(QSocketNotifier* notifier) {
  ++notifiers_;
  Platform()->registerSocketNotifier(notifier);
}

void WakeAwareDispatcher::unregisterSocketNotifier(QSocketNotifier* notifier) {
  --notifiers_;
  Platform()->unregisterSocketNotifier(notifier);
}

void WakeAwareDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType,
                                        QObject* object) {
  timers_.push_back({timerId, object});
  Platform()->registerTimer(timerId, interval, timerType, object);
}

bool WakeAwareDispatcher::unregisterTimer(int timerId) {
  std::erase_if(timers_, [timerId](const Timer& t) { return t.id == timerId; });
  return Platform()->unregisterTimer(timerId);
}

bool WakeAwareDispatcher::unregisterTimers(QObject* object) {
  std::erase_if(timers_, [object](const Timer& t) { return t.object == object; });
  return Platform()->unregisterTimers(object);
}

QList<QAbstractEventDispatcher::TimerInfo> WakeAwareDispatcher::registeredTimers(
    QObject* object) const {
  QAbstractEventDispatcher* p = platform_.load(std::memory_order_acquire);
  return p ? p->registeredTimers(object) : QList<TimerInfo>{};
}

int WakeAwareDispatcher::remainingTime(int timerId) {
  return Platform()->remainingTime(timerId);
}

void WakeAwareDispatcher::wakeUp() {
  // Any thread: the flag first, so that the pass the platform's dispatcher wakes for sees it.
  woken_.store(true, std::memory_order_release);
  if (QAbstractEventDispatcher* p = platform_.load(std::memory_order_acquire)) p->wakeUp();
}

void WakeAwareDispatcher::interrupt() {
  woken_.store(true, std::memory_order_release);
  if (QAbstractEventDispatcher* p = platform_.load(std::memory_order_acquire)) p->interrupt();
}

void WakeAwareDispatcher::startingUp() {
  Platform()->startingUp();
}

void WakeAwareDispatcher::closingDown() {
  if (QAbstractEventDispatcher* p = platform_.load(std::memory_order_acquire)) p->closingDown();
}

void InstallWakeAwareDispatcher() {
  const char* noGlib = std::getenv("QT_NO_GLIB");
  if (!noGlib || !*noGlib) return;
  // Owned by the application object from its creation on.
  QCoreApplication::setEventDispatcher(new WakeAwareDispatcher);
}

}  // namespace kolva::ui
