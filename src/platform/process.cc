// The normal termination path and ExitProcess.
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kolva {
namespace {

std::vector<void (*)()>& Procedures() {
  static std::vector<void (*)()> procedures;
  return procedures;
}

std::vector<std::function<void(int)>>& Hooks() {
  static std::vector<std::function<void(int)>> hooks;
  return hooks;
}

// Each list is taken before it runs, so that an end started from within runs nothing twice.
[[noreturn]] void End(int status) {
  auto hooks = std::move(Hooks());
  for (auto& h : hooks) h(status);
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

void AddExitProcedure(void (*procedure)()) {
  Procedures().push_back(procedure);
}

void AddExitHook(std::function<void(int)> hook) {
  Hooks().push_back(std::move(hook));
}

void ExitProgram(int status) {
  auto procedures = std::move(Procedures());
  for (auto* p : procedures) p();
  End(status);
}

void ExitProcessNow(int status) {
  End(status);
}

}  // namespace kolva
