// ExitProcess with hooks.
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kolva {
namespace {

std::vector<std::function<void(int)>>& Hooks() {
  static std::vector<std::function<void(int)>> hooks;
  return hooks;
}

}  // namespace

void AddExitHook(std::function<void(int)> hook) {
  Hooks().push_back(std::move(hook));
}

void ExitProgram(int status) {
  auto hooks = std::move(Hooks());
  for (auto& h : hooks) h(status);
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace kolva
