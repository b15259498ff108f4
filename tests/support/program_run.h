// Runs kolva-tool as a user would and captures what it printed.
#pragma once

#include <string>
#include <vector>

namespace kolva::test {

struct ToolResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the kolva-tool of this build with the arguments (each passed as one word).
ToolResult RunTool(const std::vector<std::string>& args);

}  // namespace kolva::test
