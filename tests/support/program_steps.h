// The test programs (dialogs_program, list_program, backup_program) take what they do from an
// environment variable: steps separated by ';', leading blanks dropped, empty steps skipped.
#pragma once

#include <cstdlib>
#include <string>

namespace kolva::test {

template <typename Run>
void RunStepsOf(const char* variable, Run run) {
  const char* steps = std::getenv(variable);
  std::string all = steps ? steps : "";
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    std::string step = all.substr(start, end - start);
    while (!step.empty() && step.front() == ' ') step.erase(0, 1);
    if (!step.empty()) run(step);
    start = end + 1;
  }
}

}  // namespace kolva::test
