// Programs on the window layer run with a scripted user: the script and the transcript in a folder
// the caller keeps, the virtual clock and no sound; the transcript read back.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/program_run.h"
#include "support/transcript.h"

namespace kolva::test {

struct ScriptedCall {
  std::string program;            // path of the program
  std::string script;             // the script's text
  std::string dir;                // where the script and the transcript go (numbered per run)
  std::string drives;             // --drives
  std::string workDir;            // the run's current folder; "" for dir
  std::vector<std::string> args;  // after the standard options
  std::vector<std::pair<std::string, std::string>> env;  // on top of the test's environment
  std::chrono::seconds limit{60};  // a run still going then is killed: a hang fails, never waits
  bool unprivileged = false;       // as a user without root's rights (ProgramCall::unprivileged)
};

// The run's transcript, with what else the run left.
struct ScriptedRun : Transcript {
  int status = -1;
  std::string out;      // standard output
  std::string err;      // standard error
  int scriptSteps = 0;  // lines of the script that are steps

  // Every step of the script was taken.
  bool AllStepsTaken() const;
  // Standard output holds text (lines and all).
  bool Printed(std::string_view text) const { return out.find(text) != std::string::npos; }
};

// Runs call.program --drives DRIVES --script S --transcript T --fast --sound none ARGS.
ScriptedRun RunScripted(const ScriptedCall& call);

}  // namespace kolva::test
