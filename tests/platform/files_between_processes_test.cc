// Files shared between two processes of the program, as the original platform shares them: what
// one process's open handle refuses to another (32), what it leaves alone, and that another
// program's flock sees none of it. And a mapped record file cut by a program outside the system
// under a copy, and the bus-error guard of those copies.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/file_mapping.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "support/held_lock.h"
#include "support/temp_drive_map.h"

namespace kolva {
namespace {

using test::HeldLock;
using test::HoldingChild;
using test::LockKind;
using test::TempDriveMap;

constexpr std::uint32_t kRec = 512;
constexpr int kRecords = 1000;  // past one mapping's least capacity
const char kPath[] = "C:\\MIT\\BANKDAT.DAT";

std::string Records() {
  std::string bytes;
  for (int n = 0; n < kRecords; ++n) bytes += std::string(kRec, static_cast<char>('a' + n % 26));
  return bytes;
}

// Another process of the program with the file open through the file layer, held until the end.
HoldingChild OpenInAnotherProcess(int openMode) {
  return HoldingChild([openMode] {
    static File held;  // stays open in the child
    SetOpenMode(openMode);
    FileOpen(held, kPath, kRec);
    return IoResult() == 0;
  });
}

struct Attempt {
  const char* name;
  void (*run)();
};

// Each attempt leaves its result code pending and closes what it opened.
const Attempt kAttempts[] = {
    {"open for reading",
     [] {
       File f;
       FileOpenForReading(f, kPath, kRec);
       if (f.isOpen()) FileClose(f);
     }},
    {"open for writing",
     [] {
       File f;
       SetOpenMode(2);
       FileOpen(f, kPath, kRec);
       if (f.isOpen()) FileClose(f);
     }},
    {"create over",
     [] {
       File f;
       FileCreate(f, kPath, kRec);
       if (f.isOpen()) FileClose(f);
     }},
    {"overwrite",
     [] {
       File f;
       FileOverwrite(f, kPath, kRec);
       if (f.isOpen()) FileClose(f);
     }},
    {"truncate",
     [] {
       File f;
       SetOpenMode(1);  // write-only: this process's own handle is no mark against itself
       FileOpen(f, kPath, kRec);
       int opened = IoResult();
       FileSeek(f, 10);
       FileTruncate(f);
       int cut = IoResult();
       if (f.isOpen()) FileClose(f);
       ClearIoResult();
       if (opened || cut) SetIoFailure(opened ? opened : cut);
     }},
    {"delete", [] { EraseFile(kPath); }},
    {"rename", [] { RenameFile(kPath, "C:\\MIT\\BANKDAT.ALT"); }},
};

TEST(FilesBetweenProcesses, WhatAnotherProcesssHandleRefuses) {
  // Expected codes of the attempts in kAttempts' order, by how the other process has the file.
  struct Case {
    const char* other;
    int openMode;  // -1: the other process has it closed
    int codes[std::size(kAttempts)];
  };
  const Case kCases[] = {
      {"closed there", -1, {0, 0, 0, 0, 0, 0, 0}},
      {"open for reading there", 0, {0, 0, 32, 32, 32, 32, 0}},
      {"open for writing there", 2, {0, 32, 32, 32, 32, 32, 32}},
      {"open write-only there", 1, {0, 32, 32, 32, 32, 32, 32}},
  };
  for (const Case& c : kCases) {
    for (std::size_t i = 0; i < std::size(kAttempts); ++i) {
      SCOPED_TRACE(std::string(c.other) + ": " + kAttempts[i].name);
      TempDriveMap map;
      map.Put('c', "MIT/BANKDAT.DAT", Records());
      HoldingChild other =
          c.openMode < 0 ? HoldingChild([] { return true; }) : OpenInAnotherProcess(c.openMode);
      ASSERT_TRUE(other.holding());
      kAttempts[i].run();
      int code = IoResult();
      EXPECT_EQ(code, c.codes[i]);
      other.End();
      SetOpenMode(2);
      // A refused attempt left the file as it was.
      if (code != 0) {
        EXPECT_EQ(map.Get('c', "MIT/BANKDAT.DAT"), Records());
      }
    }
  }
}

TEST(FilesBetweenProcesses, OneProcesssOwnHandlesShareAsBefore) {
  TempDriveMap map;
  map.Put('c', "MIT/BANKDAT.DAT", Records());
  File reader, writer, creator;
  FileOpenForReading(reader, kPath, kRec);
  FileOpen(writer, kPath, kRec);
  FileCreate(creator, kPath, kRec);  // over the file this process has open twice
  EXPECT_EQ(IoResult(), 0);
  FileWrite(creator, Records().data());
  FileClose(creator);
  FileClose(writer);
  FileClose(reader);
  EraseFile(kPath);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_FALSE(map.Exists('c', "MIT/BANKDAT.DAT"));
}

TEST(FilesBetweenProcesses, MarksEndWithTheHandleAndWithTheProcess) {
  TempDriveMap map;
  map.Put('c', "MIT/BANKDAT.DAT", Records());
  {
    // Closed again in the other process: nothing is held any more.
    HoldingChild other([] {
      File f;
      FileOpen(f, kPath, kRec);
      FileClose(f);
      return IoResult() == 0;
    });
    ASSERT_TRUE(other.holding());
    EraseFile(kPath);
    EXPECT_EQ(IoResult(), 0);
  }
  map.Put('c', "MIT/BANKDAT.DAT", Records());
  HoldingChild writer = OpenInAnotherProcess(2);
  ASSERT_TRUE(writer.holding());
  File f;
  FileOpen(f, kPath, kRec);
  EXPECT_EQ(IoResult(), 32);
  writer.End();  // a killed holder releases its marks
  FileOpen(f, kPath, kRec);
  EXPECT_EQ(IoResult(), 0);
  FileClose(f);
}

TEST(FilesBetweenProcesses, AnotherProgramsFlockIsNotAffected) {
  TempDriveMap map;
  map.Put('c', "MIT/BANKDAT.DAT", Records());
  std::string host = map.Host('c', "MIT/BANKDAT.DAT");
  File f;
  FileOpen(f, kPath, kRec);  // open for writing here: another program may still lock the file
  for (LockKind kind : {LockKind::kShared, LockKind::kExclusive}) {
    HeldLock lock(host, kind);
    EXPECT_TRUE(lock.held());
  }
  FileClose(f);
  // And its lock still keeps this process's opens out as before.
  HeldLock viewer(host, LockKind::kShared);
  ASSERT_TRUE(viewer.held());
  FileOpen(f, kPath, kRec);
  EXPECT_EQ(IoResult(), 32);
  FileOpenForReading(f, kPath, kRec);
  EXPECT_EQ(IoResult(), 0);
  FileClose(f);
}

// Another program's lock of the whole file, held in a child process.
enum class OutsideLock {
  kFlockShared,
  kFlockExclusive,
  kFcntlRead,
  kFcntlWrite,
  kOfdRead,
  kOfdWrite
};

HoldingChild LockInAnotherProgram(const std::string& host, OutsideLock kind) {
  return HoldingChild([&host, kind] {
    int fd = open(host.c_str(), O_RDWR);
    if (fd < 0) return false;
    if (kind == OutsideLock::kFlockShared || kind == OutsideLock::kFlockExclusive)
      return flock(fd, (kind == OutsideLock::kFlockShared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
    struct flock l = {};  // from byte 0 to past any end: the whole file, as lockf takes it
    l.l_whence = SEEK_SET;
    l.l_type = kind == OutsideLock::kFcntlRead || kind == OutsideLock::kOfdRead ? F_RDLCK : F_WRLCK;
    bool ofd = kind == OutsideLock::kOfdRead || kind == OutsideLock::kOfdWrite;
    return fcntl(fd, ofd ? F_OFD_SETLK : F_SETLK, &l) == 0;
  });
}

// Another program's lock keeps the program out with 32 at once, whatever kind of lock it is: a
// shared one (flock -s, a read lock of the whole file) every open for writing, an exclusive one
// (flock, a write lock of the whole file) every open. A refused attempt changes nothing.
TEST(FilesBetweenProcesses, AnotherProgramsLockOfTheWholeFileRefusesWith32) {
  struct Case {
    const char* lock;
    OutsideLock kind;
    int codes[std::size(kAttempts)];
  };
  const Case kCases[] = {
      {"flock shared", OutsideLock::kFlockShared, {0, 32, 32, 32, 32, 32, 32}},
      {"flock exclusive", OutsideLock::kFlockExclusive, {32, 32, 32, 32, 32, 32, 32}},
      {"fcntl read lock", OutsideLock::kFcntlRead, {0, 32, 32, 32, 32, 32, 32}},
      {"fcntl write lock", OutsideLock::kFcntlWrite, {32, 32, 32, 32, 32, 32, 32}},
      {"open file description read lock", OutsideLock::kOfdRead, {0, 32, 32, 32, 32, 32, 32}},
      {"open file description write lock", OutsideLock::kOfdWrite, {32, 32, 32, 32, 32, 32, 32}},
  };
  for (const Case& c : kCases) {
    for (std::size_t i = 0; i < std::size(kAttempts); ++i) {
      SCOPED_TRACE(std::string(c.lock) + ": " + kAttempts[i].name);
      TempDriveMap map;
      map.Put('c', "MIT/BANKDAT.DAT", Records());
      HoldingChild other = LockInAnotherProgram(map.Host('c', "MIT/BANKDAT.DAT"), c.kind);
      ASSERT_TRUE(other.holding());
      kAttempts[i].run();
      int code = IoResult();
      EXPECT_EQ(code, c.codes[i]);
      other.End();
      SetOpenMode(2);
      EXPECT_TRUE(map.Get('c', "MIT/BANKDAT.DAT") == Records()) << "the file changed";
    }
  }
}

// The crash of a mapped reader: a program outside the system cuts the file (here: truncate(2)
// through the host path) while this process has it mapped. Reads past the new end give 100.
TEST(FilesBetweenProcesses, AMappedFileCutByAnOutsideProgramGivesAFileErrorNotACrash) {
  TempDriveMap map;
  map.Put('c', "MIT/BANKDAT.DAT", Records());
  File f;
  FileOpenForReading(f, kPath, kRec);
  std::string rec(kRec, '-');
  FileSeek(f, 900);
  FileRead(f, rec.data());  // mapped from here on
  ASSERT_EQ(IoResult(), 0);
  ASSERT_EQ(truncate(map.Host('c', "MIT/BANKDAT.DAT").c_str(), 0), 0);
  // A read that gives 100 leaves the record as it was (no zeros from the guard in it).
  const std::string before = rec;
  FileSeek(f, 800);
  FileRead(f, rec.data());
  EXPECT_EQ(IoResult(), 100);
  EXPECT_EQ(rec, before);
  // The cut is what the next read meets, not the zeros the guard read in its place.
  FileRead(f, rec.data());
  EXPECT_EQ(IoResult(), 100);
  std::string block(10 * kRec, '-');
  FileSeek(f, 0);
  FileBlockRead(f, block.data(), 10);
  EXPECT_EQ(IoResult(), 100);
  FileClose(f);

  // A handle open for writing, mapped by a first read (no block reserved yet) or a first write
  // (the file's blocks reserved): the write after the cut lands through pwrite, and the file is as
  // a plain write leaves it, not grown back to its old size.
  for (bool writeFirst : {false, true}) {
    SCOPED_TRACE(writeFirst ? "write first" : "read first");
    map.Put('c', "MIT/BANKDAT.DAT", Records());
    FileOpen(f, kPath, kRec);
    FileSeek(f, 900);
    if (writeFirst)
      FileWrite(f, rec.data());
    else
      FileRead(f, rec.data());
    ASSERT_EQ(IoResult(), 0);
    ASSERT_EQ(truncate(map.Host('c', "MIT/BANKDAT.DAT").c_str(), 0), 0);
    std::string mine(kRec, 'X');
    FileSeek(f, 3);
    FileWrite(f, mine.data());
    EXPECT_EQ(IoResult(), 0);
    FileClose(f);
    EXPECT_EQ(map.Get('c', "MIT/BANKDAT.DAT"), std::string(3 * kRec, '\0') + mine);
  }
}

// How a bus error outside every guard ends the process without the guard: killed by SIGBUS, or,
// in the sanitizer build, by the sanitizer's own report (exit status 1).
bool EndedByTheBusError(int status) {
#if defined(__SANITIZE_ADDRESS__)
  if (WIFEXITED(status)) return WEXITSTATUS(status) == 1;
#endif
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS;
}

// A guarded copy reports the cut page it meets and reads zeros there; a bus error outside every
// guard still ends the process as it would without the guard.
TEST(FilesBetweenProcessesDeathTest, ABusErrorOutsideTheGuardsEndsTheProcess) {
  EXPECT_EXIT(
      {
        alarm(30);  // a handler that takes itself for the one before it spins: end that, by SIGALRM
        char path[] = "/tmp/kolva-bus-XXXXXX";
        int fd = mkstemp(path);
        const long page = sysconf(_SC_PAGESIZE);
        std::string bytes(3 * page, 'x');
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != 3 * page) std::exit(4);
        auto* mapped =
            static_cast<const char*>(mmap(nullptr, 3 * page, PROT_READ, MAP_SHARED, fd, 0));
        unlink(path);
        char into[4];
        if (!GuardedCopy(into, mapped + page, 4) || into[0] != 'x') std::exit(5);
        if (ftruncate(fd, 0) != 0) std::exit(6);
        if (GuardedCopy(into, mapped + page, 4) || into[0] != 0) std::exit(7);
        volatile int sum = *static_cast<const volatile char*>(mapped + 2 * page);
        std::exit(sum == 0 ? 9 : 10);
      },
      EndedByTheBusError, "");
}

// A guard answers only for its own thread: a bus error on another thread while it runs still ends
// the process.
TEST(FilesBetweenProcessesDeathTest, ABusErrorOnAnotherThreadThanTheGuardsEndsTheProcess) {
  EXPECT_EXIT(
      {
        alarm(30);
        char path[] = "/tmp/kolva-bus-XXXXXX";
        int fd = mkstemp(path);
        const long page = sysconf(_SC_PAGESIZE);
        std::string bytes(page, 'x');
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != page) std::exit(4);
        auto* mapped = static_cast<const char*>(mmap(nullptr, page, PROT_READ, MAP_SHARED, fd, 0));
        unlink(path);
        if (ftruncate(fd, 0) != 0) std::exit(6);
        std::atomic<bool> guarding{false};
        std::atomic<bool> touched{false};
        volatile int sum = 0;
        std::thread other([&] {
          while (!guarding) {
          }
          sum = sum + mapped[0];
          touched = true;
        });
        CutGuard guard;
        guarding = true;
        while (!touched) {
        }
        guard.Cut();
        other.join();
        std::exit(sum == 0 ? 7 : 8);
      },
      EndedByTheBusError, "");
}

}  // namespace
}  // namespace kolva
