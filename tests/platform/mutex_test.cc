/*
 * Exercises named mutexes that rest on file locks in a folder. One process holds a name while
 * another asks for it; the asker gets a handle either way and learns from LastError whether the
 * name was taken. The fixture gives each of its tests a fresh temporary folder.
 */
#include "platform/mutex.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/held_lock.h"
#include "support/host_files.h"

namespace kolva {
namespace {

using test::HeldLock;
using test::HoldingChild;
using test::LockKind;

class NamedMutex : public ::testing::Test {
 protected:
  void SetUp() override { SetMutexDir(dir_ / "m"); }  // created on first use

  test::TempDir dir_{"kolva-mutex-test"};
};

TEST_F(NamedMutex, HeldByAChildUntilTheChildIsKilled) {
  HoldingChild child([] { return CreateNamedMutex("KOLVA.EXE") > 0 && LastError() == 0; });
  ASSERT_TRUE(child.holding());
  int h = CreateNamedMutex("KOLVA.EXE");
  EXPECT_GT(h, 0);
  EXPECT_EQ(LastError(), 183);
  CloseNamedMutex(h);
  int other = CreateNamedMutex("SELDRIN.EXE");  // another name is free
  EXPECT_EQ(LastError(), 0u);
  child.End();
  h = CreateNamedMutex("KOLVA.EXE");
  EXPECT_GT(h, 0);
  EXPECT_EQ(LastError(), 0u);
  EXPECT_EQ(access((dir_ / "m/KOLVA.EXE").c_str(), F_OK), 0);  // never deleted
  // The handle is the descriptor plus one, so even descriptor 0 gives a handle above zero.
  // Close-on-exec keeps a program started by exec from inheriting the lock with the descriptor.
  EXPECT_NE(fcntl(h - 1, F_GETFD) & FD_CLOEXEC, 0);
  CloseNamedMutex(h);
  CloseNamedMutex(other);
}

TEST_F(NamedMutex, AnyFlockOfAnotherProgramCounts) {
  test::WriteHostFile(dir_ / "m/PAXUM.EXE", "");
  // A shared lock is enough, as it already rules out an exclusive one.
  HeldLock lock(dir_ / "m/PAXUM.EXE", LockKind::kShared);
  ASSERT_TRUE(lock.held());
  int h = CreateNamedMutex("PAXUM.EXE");
  EXPECT_EQ(LastError(), 183);
  CloseNamedMutex(h);
}

TEST(NamedMutexDir, DefaultFolderFollowsTheEnvironment) {
  setenv("KOLVA_MUTEX_DIR", "/x/y", 1);
  EXPECT_EQ(MutexDir(), "/x/y");
  unsetenv("KOLVA_MUTEX_DIR");
  setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  EXPECT_EQ(MutexDir(), "/run/user/7/kolva-mutex-" + std::to_string(getuid()));
}

}  // namespace
}  // namespace kolva
