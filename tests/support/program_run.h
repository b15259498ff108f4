// Programs run as a user runs them: an argument vector (never a shell line), a working folder and
// environment of their own, standard output and error captured apart.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kolva::test {

struct ProgramCall {
  std::vector<std::string> args;                         // args[0]: the program's path
  std::string workDir;                                   // "" for the test's own
  std::vector<std::pair<std::string, std::string>> env;  // set on top of the test's environment
  std::chrono::seconds limit{60};  // a run still going then is killed (a hung run, not a slow one)
  bool unprivileged = false;       // run as a user without root's rights (RunUnprivileged)
};

struct ProgramResult {
  int status = -1;  // the exit status; 128 + the signal when killed; -1 when it could not start
  std::string out;  // standard output
  std::string err;  // standard error
};

ProgramResult RunProgram(const ProgramCall& call);

// A user without root's rights, for what root would do all the same (list a folder of mode 0311,
// open a file of mode 0000): the test's own user when it is not root, else "nobody" (uid and gid
// 65534), which a root test becomes in a child process (setgroups, setgid, setuid). Why such a
// user cannot be had here ("" when it can): a test that needs one skips with this reason.
std::string WhyNoUnprivilegedUser();
// Runs body in a child process as that user and returns body's result (0 to 255); -1 when the
// child could not become the user, 128 + the signal when it was killed.
int RunUnprivileged(const std::function<int()>& body);
// Makes a host file or folder tree the unprivileged user's own (chown when the tests run as root),
// so that a run with `unprivileged` can write its drive map, medium and transcript there. Modes
// stay as they are; set a folder's mode after this to take rights away again.
void GiveToUnprivilegedUser(const std::string& path);

// kolva-tool of this build with the arguments after the program name.
ProgramResult RunTool(std::vector<std::string> args);

// Paths of this build: kolva-tool, a file of the source tree or of the build tree (the tree's
// folder itself for "").
const std::string& ToolPath();
std::string SourcePath(const std::string& rel);
std::string BuildPath(const std::string& rel);

}  // namespace kolva::test
