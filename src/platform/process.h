// Ending the process: ExitProcess of the original platform, with hooks for the transcript.
#pragma once

#include <functional>

namespace kolva {

// Hooks run in registration order by ExitProgram, before the process ends (the transcript writes
// its exit event and flushes there).
void AddExitHook(std::function<void(int status)> hook);

// Ends the process at once with status, after the hooks; no destructors of the program run.
[[noreturn]] void ExitProgram(int status);

}  // namespace kolva
