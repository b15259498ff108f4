// A program run killed with SIGKILL at a chosen moment: on entry to the N-th call of one of its
// functions, before that call does anything. The program is traced (ptrace) with a breakpoint on
// the function, so the moment is the same in every run of the same program over the same files.
#pragma once

#include <string>

#include "support/program_run.h"

namespace kolva::test {

struct KilledRun {
  bool supported = true;  // false: this machine cannot trace the run (then it did not run)
  bool killed = false;    // false: the run ended by itself before the N-th call
  int status = -1;        // exit status; 128 + the signal when killed; -1 when it could not start
  long long calls = 0;    // calls counted, the one killed at included
  // The first two arguments of the call killed at: an integer, and a text given as length and
  // address (a std::string_view by value).
  long long firstArgument = 0;
  std::string text;
};

// Runs call (its output is dropped) and kills it on entry to the N-th call (from 1) of the
// function whose symbol is `symbol` in the program's own symbol table. Only calls from the
// program's main thread may reach the function. The run's leak check is off: it cannot stop a
// traced process.
KilledRun RunKilledAtCall(const ProgramCall& call, const std::string& symbol, long long n);

}  // namespace kolva::test
