// Runs kolva-tool as a user would and captures what it printed.
#include "tool_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kolva::test {
namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

ToolResult RunTool(const std::vector<std::string>& args) {
  char dir[] = "/tmp/kolva-tool-run-XXXXXX";
  ToolResult r;
  if (mkdtemp(dir) == nullptr) return r;
  std::string out = std::string(dir) + "/out";
  std::string err = std::string(dir) + "/err";
  std::string command = Quote(KOLVA_TOOL);
  for (const std::string& a : args) command += " " + Quote(a);
  command += " >" + Quote(out) + " 2>" + Quote(err);
  int raw = std::system(command.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  rmdir(dir);
  return r;
}

}  // namespace kolva::test
