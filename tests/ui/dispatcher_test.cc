// The window thread's dispatcher: a pass that must not wait handles everything pending (posted
// events from any thread, events of the window system, due timers, watched sockets) and ends at
// once when nothing is.
#include "platform/ui/dispatcher.h"

#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <thread>

#include "platform/messages.h"
#include "platform/ui/form.h"

namespace kolva::ui {
namespace {

const QEvent::Type kPing = static_cast<QEvent::Type>(QEvent::User + 17);

class Receiver : public QObject {
 public:
  int pings = 0;
  bool event(QEvent* e) override {
    if (e->type() != kPing) return QObject::event(e);
    ++pings;
    return true;
  }
};

WakeAwareDispatcher& Front() {
  auto* front = dynamic_cast<WakeAwareDispatcher*>(QAbstractEventDispatcher::instance());
  EXPECT_NE(front, nullptr) << "the window thread runs on another dispatcher";
  return *front;
}

// Passes until one ends at once: nothing is left pending.
void Drain() {
  for (int i = 0; i < 100; ++i) {
    const std::uint64_t quiet = Front().QuietPasses();
    ProcessMessages();
    if (Front().QuietPasses() > quiet) return;
  }
  ADD_FAILURE() << "the window thread never became quiet";
}

// The window layer's message pass (ProcessMessages) comes with its first window.
class MessagePass : public ::testing::Test {
 protected:
  Form form{"Tpassfrm"};
};

TEST_F(MessagePass, NothingPendingEndsAtOnceAndWhatIsPostedComesWithTheNextPass) {
  Receiver r;
  Drain();
  const std::uint64_t quiet = Front().QuietPasses();
  ProcessMessages();
  ProcessMessages();
  EXPECT_EQ(Front().QuietPasses(), quiet + 2);

  QCoreApplication::postEvent(&r, new QEvent(kPing));
  ProcessMessages();
  EXPECT_EQ(r.pings, 1);

  // Posted from another thread while the window thread is between passes.
  std::thread([&r] { QCoreApplication::postEvent(&r, new QEvent(kPing)); }).join();
  ProcessMessages();
  EXPECT_EQ(r.pings, 2);

  // Posted by what a pass delivers: the pass after it delivers that.
  struct Chain : Receiver {
    Receiver* next = nullptr;
    bool event(QEvent* e) override {
      if (e->type() == kPing) QCoreApplication::postEvent(next, new QEvent(kPing));
      return Receiver::event(e);
    }
  } chain;
  chain.next = &r;
  QCoreApplication::postEvent(&chain, new QEvent(kPing));
  ProcessMessages();
  ProcessMessages();
  EXPECT_EQ(r.pings, 3);
  Drain();
}

TEST_F(MessagePass, KeysOfTheWindowSystemReachTheFocusedEditWithTheNextPass) {
  QLineEdit edit;
  edit.show();
  edit.activateWindow();
  edit.setFocus();
  Drain();
  ASSERT_NE(edit.windowHandle(), nullptr);
  // As the window system's reader thread queues them: delivered later, by a pass.
  std::thread([&edit] {
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        edit.windowHandle(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  }).join();
  EXPECT_EQ(edit.text(), QString());
  ProcessMessages();
  EXPECT_EQ(edit.text(), QStringLiteral("a"));
}

TEST_F(MessagePass, QtsTimersFireInTheFirstPassAfterTheirTime) {
  Drain();
  int fired = 0;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&fired] { ++fired; });
  const auto started = std::chrono::steady_clock::now();
  timer.start(200);
  ProcessMessages();
  // (A thread held off the processor past the timer's time could not tell "too early".)
  if (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(150)) {
    EXPECT_EQ(fired, 0);
  }
  std::this_thread::sleep_until(started + std::chrono::milliseconds(250));
  ProcessMessages();
  EXPECT_EQ(fired, 1);
}

TEST_F(MessagePass, AWatchedSocketIsHandledWithTheNextPass) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int activated = 0;
  {
    QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&activated, &fds] {
      char c;
      if (read(fds[0], &c, 1) == 1) ++activated;
    });
    ProcessMessages();
    EXPECT_EQ(activated, 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    ProcessMessages();
    EXPECT_EQ(activated, 1);
  }
  close(fds[0]);
  close(fds[1]);
  Drain();  // with the notifier gone, quiet passes again
}

// A pass that may wait returns when another thread posts (a wait that missed the wake-up would
// hang the test until ctest ends it).
TEST_F(MessagePass, AWaitingPassWakesForAnEventPostedElsewhere) {
  Receiver r;
  Drain();
  std::thread poster([&r] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    QCoreApplication::postEvent(&r, new QEvent(kPing));
  });
  while (r.pings == 0)
    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents |
                                                        QEventLoop::WaitForMoreEvents);
  poster.join();
  EXPECT_EQ(r.pings, 1);
}

}  // namespace
}  // namespace kolva::ui
