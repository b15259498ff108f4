// The SIGBUS guard of mapped copies: a process-wide handler, installed on the first copy, jumps
// back to the copy that faulted. The layer runs on one thread, so one jump target suffices. The
// handler runs with SA_NODEFER, so leaving it by the jump leaves the signal mask as it was and the
// jump target need not save it (no system call per copy).
#include "platform/guarded_copy.h"

#include <csetjmp>
#include <csignal>
#include <cstring>

namespace kolva {
namespace {

sigjmp_buf* volatile g_target = nullptr;  // set while a guarded copy runs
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

}  // namespace

bool GuardedCopy(void* to, const void* from, std::size_t n) {
  static const bool installed = Install();
  (void)installed;
  sigjmp_buf target;
  if (sigsetjmp(target, 0) != 0) return false;
  g_target = &target;
  std::memcpy(to, from, n);
  g_target = nullptr;
  return true;
}

}  // namespace kolva
