// Copies to or from a shared mapping of a host file that a program outside the system may cut
// while it is mapped: a touch past the file's new end raises SIGBUS, which here makes the copy
// report failure instead of ending the process.
#pragma once

#include <cstddef>

namespace kolva {

// memcpy(to, from, n); false when a page of the mapping lay past the host file's end (the bytes
// copied up to there are undefined). SIGBUS outside such a copy keeps its default action (or the
// handler that was there before).
bool GuardedCopy(void* to, const void* from, std::size_t n);

}  // namespace kolva
