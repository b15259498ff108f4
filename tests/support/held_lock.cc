// Child processes that hold locks and mutexes for the tests.
#include "support/held_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kolva::test {

// Forks a child that runs the setup, sends its outcome through a pipe as one byte and then sleeps
// until it is killed. The parent's read blocks until that byte or end of file arrives, so a lock
// is settled before the constructor returns.
HoldingChild::HoldingChild(const std::function<bool()>& setUp) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    char ok = setUp() ? 1 : 0;
    if (write(ready[1], &ok, 1) != 1 || !ok) _exit(1);
    for (;;) pause();
  }
  // If the parent kept this end open, a child that died before writing would leave the read below
  // waiting forever.
  close(ready[1]);
  char ok = 0;
  holding_ = pid_ > 0 && read(ready[0], &ok, 1) == 1 && ok == 1;
  close(ready[0]);
}

void HoldingChild::End() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // With pid_ at -1 a second End(), such as the destructor's after Release(), does nothing.
  pid_ = -1;
  holding_ = false;
}

HeldLock::HeldLock(const std::string& hostPath, LockKind kind)
    : child_([&hostPath, kind] {
        int fd = open(hostPath.c_str(), O_RDONLY | O_CREAT, 0644);
        return fd >= 0 && flock(fd, (kind == LockKind::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
      }) {}

}  // namespace kolva::test
