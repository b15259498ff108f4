// Ending the process, as the original platform ends it. Two paths:
//   ExitProgram     the normal termination path: the program's exit procedures run, then the end.
//   ExitProcessNow  ExitProcess: the process ends at once, no exit procedure runs.
// On both, the platform's observers of the end (the transcript's exit event, the last state of the
// windows still shown) run last; they are no clean-up of the program.
#pragma once

#include <functional>

namespace kolva {

// An exit procedure of the program, run by ExitProgram (in the order added), never by
// ExitProcessNow.
void AddExitProcedure(void (*procedure)());

// An observer of the end, run by both paths in the order added, after the exit procedures.
void AddExitHook(std::function<void(int status)> hook);

// The normal termination path: exit procedures, observers, then the process ends with status;
// no destructors of the program run.
[[noreturn]] void ExitProgram(int status);

// Ends the process at once with status: observers only.
[[noreturn]] void ExitProcessNow(int status);

}  // namespace kolva
