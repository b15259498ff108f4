// The two ends of the process: the normal termination path runs the program's exit procedures,
// ExitProcessNow does not; the observers of the end see both.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace kolva {
namespace {

void Procedure() {
  std::fputs("procedure ", stderr);
}

void Prepare() {
  AddExitProcedure(Procedure);
  AddExitHook([](int status) { std::fprintf(stderr, "observer %d\n", status); });
}

TEST(ProcessEnd, ExitProceduresRunOnTheNormalPathOnly) {
  EXPECT_EXIT(
      {
        Prepare();
        ExitProgram(3);
      },
      ::testing::ExitedWithCode(3), "^procedure observer 3\n$");
  EXPECT_EXIT(
      {
        Prepare();
        ExitProcessNow(4);
      },
      ::testing::ExitedWithCode(4), "^observer 4\n$");
}

}  // namespace
}  // namespace kolva
