// A name that holds something other than a plain file (a named pipe, a device, a socket): every
// open and create of it fails at once with 5, as for a folder, and nothing waits; deleting and
// renaming the name still work. Each case runs in a child process with an alarm, so an open that
// would wait for good fails the case instead of holding the tests.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/io_result.h"
#include "support/temp_drive_map.h"

namespace kolva {
namespace {

using test::TempDriveMap;

constexpr unsigned kAlarmSeconds = 10;  // far beyond any open that does not wait

// body's result from a child process; 128 + SIGALRM when it was still waiting at the alarm.
int InChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    alarm(kAlarmSeconds);
    _exit(body() & 0xff);
  }
  int wstatus = 0;
  if (pid < 0 || waitpid(pid, &wstatus, 0) != pid) return -1;
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return WEXITSTATUS(wstatus);
}

enum class Kind { kPipe, kDevice, kSocket };

// Makes the entry `odd` of that kind in drive C's root; false when the host cannot.
bool MakeOdd(const TempDriveMap& map, Kind kind) {
  const std::string host = map.Host('c', "odd");
  switch (kind) {
    case Kind::kPipe:
      return mkfifo(host.c_str(), 0666) == 0;
    case Kind::kDevice:
      return symlink("/dev/null", host.c_str()) == 0;
    case Kind::kSocket: {
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr = {};
      addr.sun_family = AF_UNIX;
      if (fd < 0 || host.size() >= sizeof addr.sun_path) return false;
      std::memcpy(addr.sun_path, host.c_str(), host.size() + 1);
      bool made = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      close(fd);
      return made;
    }
  }
  return false;
}

bool StillOdd(const TempDriveMap& map, Kind kind) {
  struct stat st;
  if (lstat(map.Host('c', "odd").c_str(), &st) != 0) return false;
  return kind == Kind::kPipe     ? S_ISFIFO(st.st_mode)
         : kind == Kind::kDevice ? S_ISLNK(st.st_mode)
                                 : S_ISSOCK(st.st_mode);
}

TEST(NotPlainFiles, EveryOpenAndCreateFailsAtOnceWith5) {
  struct Op {
    const char* what;
    std::function<int()> run;
  } ops[] = {
      {"open for reading",
       [] {
         SetOpenMode(0);
         File f;
         FileOpen(f, "C:\\odd", 128);
         return f.isOpen() ? 250 : IoResult();
       }},
      {"open for reading and writing",
       [] {
         SetOpenMode(2);
         File f;
         FileOpen(f, "C:\\odd", 1);
         return f.isOpen() ? 250 : IoResult();
       }},
      {"open for writing only",
       [] {
         SetOpenMode(1);
         File f;
         FileOpen(f, "C:\\ODD", 1);
         return f.isOpen() ? 250 : IoResult();
       }},
      {"create over it",
       [] {
         File f;
         FileCreate(f, "C:\\odd", 8);
         return f.isOpen() ? 250 : IoResult();
       }},
      {"overwrite it",
       [] {
         File f;
         FileOverwrite(f, "C:\\odd", 1);
         return f.isOpen() ? 250 : IoResult();
       }},
  };
  for (Kind kind : {Kind::kPipe, Kind::kDevice, Kind::kSocket}) {
    for (const Op& op : ops) {
      SCOPED_TRACE(testing::Message() << op.what << " of kind " << static_cast<int>(kind));
      TempDriveMap map;
      ASSERT_TRUE(MakeOdd(map, kind));
      EXPECT_EQ(InChild(op.run), 5);
      EXPECT_TRUE(StillOdd(map, kind));  // not replaced by a plain file
    }
  }
}

TEST(NotPlainFiles, TheNameIsStillDeletedAndRenamedWithoutWaiting) {
  for (Kind kind : {Kind::kPipe, Kind::kDevice, Kind::kSocket}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TempDriveMap map;
    ASSERT_TRUE(MakeOdd(map, kind));
    EXPECT_EQ(InChild([] {
                RenameFile("C:\\odd", "C:\\ODD.OLD");
                return IoResult();
              }),
              0);
    EXPECT_TRUE(std::filesystem::is_symlink(map.Host('c', "ODD.OLD")) ||
                std::filesystem::exists(map.Host('c', "ODD.OLD")));
    EXPECT_EQ(InChild([] {
                EraseFile("C:\\odd.old");
                return IoResult();
              }),
              0);
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(map.Host('c', "ODD.OLD"))));
  }
}

}  // namespace
}  // namespace kolva
