// Programs run as a user runs them: an argument vector (never a shell line), a working folder and
// environment of their own, standard output and error captured apart.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace kolva::test {

struct ProgramCall {
  std::vector<std::string> args;                         // args[0]: the program's path
  std::string workDir;                                   // "" for the test's own
  std::vector<std::pair<std::string, std::string>> env;  // set on top of the test's environment
  std::chrono::seconds limit{60};  // a run still going then is killed (a hung run, not a slow one)
};

struct ProgramResult {
  int status = -1;  // the exit status; 128 + the signal when killed; -1 when it could not start
  std::string out;  // standard output
  std::string err;  // standard error
};

ProgramResult RunProgram(const ProgramCall& call);

// kolva-tool of this build with the arguments after the program name.
ProgramResult RunTool(std::vector<std::string> args);

// Paths of this build: kolva-tool, a file of the source tree or of the build tree (the tree's
// folder itself for "").
const std::string& ToolPath();
std::string SourcePath(const std::string& rel);
std::string BuildPath(const std::string& rel);

}  // namespace kolva::test
