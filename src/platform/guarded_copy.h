// Copies to or from a shared mapping of a host file that a program outside the system may cut
// while it is mapped, and reads of such a mapping in place: a touch past the file's new end raises
// SIGBUS, which here makes the copy or the read report failure instead of ending the process.
//
// How: while a guard runs, the SIGBUS handler puts a private page of zeros where the touch failed
// and lets the touch run again; the guard then reports the cut. No jump leaves the guarded code,
// so a guard costs a few loads and stores (the keyed engine copies every page it reads under one)
// and the guarded code always runs to its end.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>

namespace kolva {

namespace guard_detail {
extern std::atomic<bool> g_installed;
// Each thread's own: a bus error is raised on the thread that touched the page, so a guard answers
// only for what its own thread runs.
extern thread_local constinit std::atomic<int> g_depth;      // guards running, one inside another
extern thread_local constinit std::atomic<unsigned> g_cuts;  // pages put in place of cut ones
void Install();

// A guard over the code run between its construction and Cut(): a touch of a mapping past the host
// file's end in that time reads zeros (and a store there is lost) instead of ending the process.
class Guard {
 public:
  Guard() {
    if (!g_installed.load(std::memory_order_relaxed)) Install();
    before_ = g_cuts.load(std::memory_order_relaxed);
    g_depth.store(g_depth.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // The guarded loads and stores stay between the two fences.
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

  // Ends the guard: true when the guarded code met a cut. A guard inside another takes its cut with
  // it, so the outer one reports only cuts of its own code.
  bool Cut() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_depth.store(g_depth.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    if (g_cuts.load(std::memory_order_relaxed) == before_) return false;
    g_cuts.store(before_, std::memory_order_relaxed);
    return true;
  }

 private:
  unsigned before_;
};
}  // namespace guard_detail

// memcpy(to, from, n); false when a page of the mapping lay past the host file's end (the bytes
// copied from there are zeros, a store there is lost). SIGBUS outside a guard keeps its default
// action (or the handler that was there before).
inline bool GuardedCopy(void* to, const void* from, std::size_t n) {
  guard_detail::Guard guard;
  std::memcpy(to, from, n);
  return !guard.Cut();
}

// Runs read() under the same guard: false when it touched a page of a mapping past the host file's
// end. It runs to its end either way, reading zeros where the file was cut, so what it computed is
// to be thrown away when it returns false. Guarded copies and reads may run inside it; each reports
// its own cuts.
template <class Read>
bool GuardedRead(Read& read) {
  guard_detail::Guard guard;
  read();
  return !guard.Cut();
}

// notice(page) is called, inside the SIGBUS handler, with the page a guard found cut, before a page
// of zeros takes its place: the owner of the mapping marks it for rebuilding, so that no read after
// the guard sees those zeros. It must do no more than a signal handler may. One notice per
// process; nullptr removes it.
void SetCutNotice(void (*notice)(const void* page));

}  // namespace kolva
