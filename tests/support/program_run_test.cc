// Programs run by the tests get their arguments word for word, as no shell would leave them.
#include "support/program_run.h"

#include <gtest/gtest.h>

#include "support/host_files.h"

namespace kolva::test {
namespace {

TEST(RunProgram, ArgumentsWorkingFolderEnvironmentAndStreamsAreTheCallers) {
  TempDir dir;
  ProgramCall call;
  // sh is the program under test here: it prints its words, its folder and X, and exits with 3.
  call.args = {"/bin/sh",
               "-c",
               "printf '[%s]' \"$@\"; pwd; printf '%s' \"$X\" >&2; exit 3",
               "sh",
               "a b",
               "'q'",
               "$HOME;rm -rf x",
               ""};
  call.workDir = dir.path();
  call.env = {{"X", "x y"}};
  ProgramResult r = RunProgram(call);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "[a b]['q'][$HOME;rm -rf x][]" + dir.path() + "\n");
  EXPECT_EQ(r.err, "x y");
}

TEST(RunProgram, AMissingProgramAndAKilledOneHaveTheirOwnStatus) {
  ProgramCall missing;
  missing.args = {"/nonexistent/program"};
  EXPECT_EQ(RunProgram(missing).status, 127);
  ProgramCall killed;
  killed.args = {"/bin/sh", "-c", "kill -9 $$"};
  EXPECT_EQ(RunProgram(killed).status, 128 + 9);
}

}  // namespace
}  // namespace kolva::test
