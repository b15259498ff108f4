// The SIGBUS handler behind the guards. A bus error while a guard runs, at an address the kernel
// reports as past the end of a mapped file (BUS_ADRERR), is answered by mapping a private page of
// zeros over the page touched: when the handler returns, the touch runs again and succeeds, and the
// guard sees the count of such pages grow. Any other bus error, or one outside every guard, takes
// the path it would take without this handler. The guard's counters are the thread's own, changed
// only by it and by this handler interrupting it; a bus error on another thread is that thread's.
#include "platform/guarded_copy.h"

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

namespace kolva {
namespace guard_detail {
std::atomic<bool> g_installed{false};
thread_local constinit std::atomic<int> g_depth{0};
thread_local constinit std::atomic<unsigned> g_cuts{0};
}  // namespace guard_detail

namespace {

using guard_detail::g_cuts;
using guard_detail::g_depth;

struct sigaction g_previous;
std::uintptr_t g_pageSize = 4096;
std::atomic<void (*)(const void*)> g_notice{nullptr};

// Puts a page of zeros in place of the cut page at address; false when it cannot. A page of zeros
// never faults, so the touch that ran again goes on, at most one page further.
bool PutZeroPage(const void* address) {
  const std::uintptr_t page = reinterpret_cast<std::uintptr_t>(address) & ~(g_pageSize - 1);
  if (page == 0) return false;
  if (auto notice = g_notice.load(std::memory_order_relaxed))
    notice(reinterpret_cast<const void*>(page));
  // mmap is a plain system call here, safe to make in the handler.
  void* put = mmap(reinterpret_cast<void*>(page), g_pageSize, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  if (put == MAP_FAILED) return false;
  g_cuts.store(g_cuts.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  return true;
}

void OnBusError(int sig, siginfo_t* info, void* context) {
  if (g_depth.load(std::memory_order_relaxed) > 0 && info && info->si_code == BUS_ADRERR &&
      PutZeroPage(info->si_addr))
    return;
  // Not a cut met by a guard: what would have happened without this handler.
  if (g_previous.sa_flags & SA_SIGINFO) {
    g_previous.sa_sigaction(sig, info, context);
  } else if (g_previous.sa_handler != SIG_IGN && g_previous.sa_handler != SIG_DFL) {
    g_previous.sa_handler(sig);
  } else {
    signal(SIGBUS, SIG_DFL);
    raise(SIGBUS);
  }
}

// Once per process: installed a second time, the handler would take itself for the one that was
// there before and call itself for a bus error outside a guard.
bool InstallHandler() {
  g_pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  struct sigaction sa = {};
  sa.sa_sigaction = OnBusError;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  return sigaction(SIGBUS, &sa, &g_previous) == 0;
}

}  // namespace

void guard_detail::Install() {
  static const bool installed = InstallHandler();
  (void)installed;
  g_installed.store(true, std::memory_order_relaxed);
}

void SetCutNotice(void (*notice)(const void* page)) {
  g_notice.store(notice, std::memory_order_relaxed);
}

}  // namespace kolva
