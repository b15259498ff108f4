// Scripted runs of programs on the window layer.
#include "support/scripted_run.h"

#include <atomic>
#include <sstream>

#include "support/host_files.h"

namespace kolva::test {
namespace {

int StepLines(const std::string& script) {
  int steps = 0;
  std::istringstream in(script);
  std::string line;
  while (std::getline(in, line)) {
    auto first = line.find_first_not_of(" \t\r");
    // Blank lines and lines whose first visible character is # are no steps: "a", "", "  # b"
    // count as 1.
    if (first != std::string::npos && line[first] != '#') ++steps;
  }
  return steps;
}

}  // namespace

bool ScriptedRun::AllStepsTaken() const {
  // Compares the transcript's "step" entries with the count taken from the script text, so a run
  // that stopped early gives false.
  return static_cast<int>(Of("step").size()) == scriptSteps;
}

ScriptedRun RunScripted(const ScriptedCall& call) {
  static std::atomic<int> runNumber = 0;  // runs may be started from several threads at once
  // The increment and the read are one atomic operation, so parallel runs in one folder get
  // different numbers and never share a script or transcript.
  std::string n = std::to_string(++runNumber);
  std::string script = call.dir + "/script" + n + ".txt";
  std::string transcript = call.dir + "/transcript" + n + ".jsonl";
  WriteHostFile(script, call.script);

  ProgramCall program;
  program.args = {call.program,   "--drives", call.drives, "--script", script,
                  "--transcript", transcript, "--fast",    "--sound",  "none"};
  program.args.insert(program.args.end(), call.args.begin(), call.args.end());
  program.workDir = call.workDir.empty() ? call.dir : call.workDir;
  program.env = call.env;
  program.limit = call.limit;
  program.unprivileged = call.unprivileged;
  ProgramResult result = RunProgram(program);

  ScriptedRun run;
  // Assigns only the Transcript part of run; the fields ScriptedRun adds are filled in below.
  static_cast<Transcript&>(run) = Transcript::Read(transcript);
  run.status = result.status;
  run.out = std::move(result.out);
  run.err = std::move(result.err);
  run.scriptSteps = StepLines(call.script);
  return run;
}

}  // namespace kolva::test
