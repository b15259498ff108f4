#include "platform/mutex.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kolva {
namespace {

class NamedMutex : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kolva-mutex-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    SetMutexDir(dir_ + "/m");  // created on first use
  }
  void TearDown() override {
    std::system(("rm -rf '" + dir_ + "'").c_str());
    SetMutexDir("");
  }
  // A child that creates the mutex and holds it until killed.
  pid_t StartHolder(const char* name) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
      int h = CreateNamedMutex(name);
      char ok = h > 0 && LastError() == 0 ? 1 : 0;
      (void)!write(ready[1], &ok, 1);
      for (;;) pause();
    }
    close(ready[1]);
    char ok = 0;
    bool started = read(ready[0], &ok, 1) == 1 && ok == 1;
    close(ready[0]);
    return started ? pid : -1;
  }
  std::string dir_;
};

TEST_F(NamedMutex, HeldByAChildUntilTheChildIsKilled) {
  pid_t child = StartHolder("KOLVA.EXE");
  ASSERT_GT(child, 0);
  int h = CreateNamedMutex("KOLVA.EXE");
  EXPECT_GT(h, 0);
  EXPECT_EQ(LastError(), kErrorAlreadyExists);
  CloseNamedMutex(h);
  int other = CreateNamedMutex("SELDRIN.EXE");  // another name is free
  EXPECT_EQ(LastError(), 0u);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  h = CreateNamedMutex("KOLVA.EXE");
  EXPECT_GT(h, 0);
  EXPECT_EQ(LastError(), 0u);
  EXPECT_EQ(access((dir_ + "/m/KOLVA.EXE").c_str(), F_OK), 0);  // never deleted
  EXPECT_NE(fcntl(h - 1, F_GETFD) & FD_CLOEXEC, 0);
  CloseNamedMutex(h);
  CloseNamedMutex(other);
}

TEST_F(NamedMutex, AnyFlockOfAnotherProgramCounts) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  std::string file = dir_ + "/m/PAXUM.EXE";
  ASSERT_EQ(system(("mkdir -p '" + dir_ + "/m' && touch '" + file + "'").c_str()), 0);
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(file.c_str(), O_RDONLY);
    char ok = fd >= 0 && flock(fd, LOCK_SH) == 0 ? 1 : 0;
    (void)!write(ready[1], &ok, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  int h = CreateNamedMutex("PAXUM.EXE");
  EXPECT_EQ(LastError(), kErrorAlreadyExists);
  CloseNamedMutex(h);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST(NamedMutexDir, DefaultFolderFollowsTheEnvironment) {
  SetMutexDir("");
  setenv("KOLVA_MUTEX_DIR", "/x/y", 1);
  EXPECT_EQ(MutexDir(), "/x/y");
  unsetenv("KOLVA_MUTEX_DIR");
  setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  EXPECT_EQ(MutexDir(), "/run/user/7/kolva-mutex-" + std::to_string(getuid()));
}

}  // namespace
}  // namespace kolva
