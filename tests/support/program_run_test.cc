// Programs run by the tests get their arguments word for word, as no shell would leave them.
#include "support/program_run.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// What root may do all the same, the unprivileged user may not: list a folder without read rights.
TEST(RunProgram, AnUnprivilegedRunHasNoRootRights) {
  if (std::string why = WhyNoUnprivilegedUser(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  WriteHostFile(dir / "shut/inside.txt", "x");
  GiveToUnprivilegedUser(dir.path());
  ASSERT_EQ(chmod((dir / "shut").c_str(), 0311), 0);
  const std::string shut = dir / "shut";
  EXPECT_EQ(RunUnprivileged([&shut] {
              if (getuid() == 0) return 1;
              DIR* d = opendir(shut.c_str());
              if (d) closedir(d);
              return d ? 2 : access((shut + "/inside.txt").c_str(), R_OK) == 0 ? 0 : 3;
            }),
            0);

  ProgramCall call;
  call.args = {"/bin/sh", "-c", "id -u; ls \"$0\" >/dev/null 2>&1 || echo refused", shut};
  call.unprivileged = true;
  ProgramResult r = RunProgram(call);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.substr(0, 2), "0\n");
  EXPECT_NE(r.out.find("refused"), std::string::npos) << r.out;
  // The folders given to the user are its own: it writes there.
  call.args = {"/bin/sh", "-c", "echo made > \"$0\"/made.txt", dir.path()};
  EXPECT_EQ(RunProgram(call).status, 0);
  EXPECT_EQ(ReadHostFile(dir / "made.txt"), "made\n");
}

}  // namespace
}  // namespace kolva::test
