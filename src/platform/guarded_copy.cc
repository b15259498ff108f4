// The SIGBUS guard of mapped copies and reads: a process-wide handler, installed on the first one,
// jumps back to the innermost guard. The layer runs on one thread, so one jump target suffices;
// a guard inside another keeps the outer one's target and gives it back when it ends. The
// handler runs with SA_NODEFER, so leaving it by the jump leaves the signal mask as it was and the
// jump target need not save it (no system call per copy).
#include "platform/guarded_copy.h"

#include <csetjmp>
#include <csignal>
#include <cstring>

namespace kolva {
namespace {

sigjmp_buf* volatile g_target = nullptr;  // the innermost guard running, if any
struct sigaction g_previous;

void OnBusError(int sig, siginfo_t* info, void* context) {
  if (sigjmp_buf* target = g_target) {
    g_target = nullptr;
    siglongjmp(*target, 1);
  }
  // Not a guarded copy: what would have happened without this handler.
  if (g_previous.sa_flags & SA_SIGINFO) {
    g_previous.sa_sigaction(sig, info, context);
  } else if (g_previous.sa_handler != SIG_IGN && g_previous.sa_handler != SIG_DFL) {
    g_previous.sa_handler(sig);
  } else {
    signal(SIGBUS, SIG_DFL);
    raise(SIGBUS);
  }
}

bool Install() {
  struct sigaction sa = {};
  sa.sa_sigaction = OnBusError;
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  return sigaction(SIGBUS, &sa, &g_previous) == 0;
}

// Once per process: installed a second time, the handler would take itself for the one that was
// there before and call itself for a bus error outside a guard.
void InstallOnce() {
  static const bool installed = Install();
  (void)installed;
}

}  // namespace

bool GuardedRead(void (*read)(void*), void* context) {
  InstallOnce();
  // A guard inside another (a guarded copy inside a guarded read) gives the outer one back when it
  // ends, however it ends.
  sigjmp_buf* const outer = g_target;
  sigjmp_buf target;
  if (sigsetjmp(target, 0) != 0) {
    g_target = outer;
    return false;
  }
  g_target = &target;
  read(context);
  g_target = outer;
  return true;
}

// GuardedRead's guard written out again: a function that calls sigsetjmp is never inlined, so a
// shared one would add a call to every page the keyed engine reads (some 2 % of a lookup).
bool GuardedCopy(void* to, const void* from, std::size_t n) {
  InstallOnce();
  sigjmp_buf* const outer = g_target;
  sigjmp_buf target;
  if (sigsetjmp(target, 0) != 0) {
    g_target = outer;
    return false;
  }
  g_target = &target;
  std::memcpy(to, from, n);
  g_target = outer;
  return true;
}

}  // namespace kolva
