// Copies to or from a shared mapping of a host file that a program outside the system may cut
// while it is mapped, and reads of such a mapping in place: a touch past the file's new end raises
// SIGBUS, which here makes the copy or the read report failure instead of ending the process.
#pragma once

#include <cstddef>

namespace kolva {

// memcpy(to, from, n); false when a page of the mapping lay past the host file's end (the bytes
// copied up to there are undefined). SIGBUS outside such a copy keeps its default action (or the
// handler that was there before).
bool GuardedCopy(void* to, const void* from, std::size_t n);

// Runs read(context) under the same guard: false when it touched a page of a mapping past the host
// file's end, and then it was left at that load. So read only reads and computes: at every load it
// makes from a mapping it holds nothing that needs releasing or finishing (no allocation under
// way, no local with a destructor). Guarded copies and reads may run inside it; each has its own
// guard.
bool GuardedRead(void (*read)(void*), void* context);

// GuardedRead of a callable (a lambda), under the same rules.
template <class Read>
bool GuardedRead(Read& read) {
  return GuardedRead([](void* context) { (*static_cast<Read*>(context))(); }, &read);
}

}  // namespace kolva
