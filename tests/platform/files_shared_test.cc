// Record files changed beneath a handle: the same file through two handles, cut by another
// handle, extended by another process, and a full disk while a record file grows (the drive's
// `free` and a small host file system). Record reads and writes go through a mapping of the file
// where it holds them; every outcome here must be the one of a plain read or write at that offset.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/faults.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "support/temp_drive_map.h"

namespace kolva {
namespace {

using test::TempDriveMap;

constexpr std::uint32_t kRec = 512;  // records of 512 bytes: 512 of them pass one mapping's start

std::string Rec(int n) {
  std::string r(kRec, static_cast<char>('a' + n % 26));
  std::memcpy(r.data(), &n, sizeof n);
  return r;
}

std::string ReadRec(File& f, std::int64_t n) {
  std::string r(kRec, '-');
  FileSeek(f, n);
  FileRead(f, r.data());
  return r;
}

void WriteRec(File& f, std::int64_t n, const std::string& r) {
  FileSeek(f, n);
  FileWrite(f, r.data());
}

// Runs body in a child process and waits for it (another program working on the file).
template <typename Body>
void InAnotherProcess(Body body) {
  pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(FilesShared, TwoHandlesSeeEachOthersRecordsWhileOneGrowsTheFile) {
  TempDriveMap map;
  File writer, reader;
  FileCreate(writer, "C:\\zwei.dat", kRec);
  for (int n = 0; n < 4; ++n) WriteRec(writer, n, Rec(n));
  FileOpen(reader, "C:\\ZWEI.DAT", kRec);
  EXPECT_EQ(ReadRec(reader, 3), Rec(3));
  EXPECT_EQ(FileSize(reader), 4);

  // Growth well past what either handle had mapped, in single records and in blocks.
  for (int n = 4; n < 700; ++n) WriteRec(writer, n, Rec(n));
  std::string block;
  for (int n = 700; n < 1100; ++n) block += Rec(n);
  FileSeek(writer, 700);
  FileBlockWrite(writer, block.data(), 400);
  WriteRec(writer, 2, Rec(2000));  // overwrites inside both handles' known part
  EXPECT_EQ(IoResult(), 0);

  EXPECT_EQ(ReadRec(reader, 2), Rec(2000));
  EXPECT_EQ(ReadRec(reader, 699), Rec(699));  // past what the reader knew: still read
  EXPECT_EQ(ReadRec(reader, 1099), Rec(1099));
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(FileSize(reader), 4);  // each handle keeps the size it tracks
  ReadRec(reader, 1100);
  EXPECT_EQ(IoResult(), 100);

  // The reader writes too (it is open read and write): the writer reads it at once.
  WriteRec(reader, 1, Rec(3001));
  WriteRec(reader, 900, Rec(3002));
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(ReadRec(writer, 1), Rec(3001));
  EXPECT_EQ(ReadRec(writer, 900), Rec(3002));
  std::string blockRead(3 * kRec, '-');
  FileSeek(writer, 899);
  FileBlockRead(writer, blockRead.data(), 3);
  EXPECT_EQ(blockRead, Rec(899) + Rec(3002) + Rec(901));

  FileClose(reader);
  FileClose(writer);
  EXPECT_EQ(IoResult(), 0);
  std::string disk = map.Get('c', "zwei.dat");
  ASSERT_EQ(disk.size(), 1100 * kRec);
  EXPECT_EQ(disk.substr(2 * kRec, kRec), Rec(2000));
  EXPECT_EQ(disk.substr(1099 * kRec, kRec), Rec(1099));
}

TEST(FilesShared, FileCutByAnotherHandleReadsAndWritesAsThePlainFileWould) {
  TempDriveMap map;
  File old, fresh;
  FileCreate(old, "C:\\kurz.dat", kRec);
  for (int n = 0; n < 600; ++n) WriteRec(old, n, Rec(n));
  EXPECT_EQ(ReadRec(old, 599), Rec(599));

  // Created anew through another handle: the file is empty, then holds two records.
  FileCreate(fresh, "C:\\kurz.dat", kRec);
  WriteRec(fresh, 0, Rec(100));
  WriteRec(fresh, 1, Rec(101));
  EXPECT_EQ(IoResult(), 0);

  EXPECT_EQ(ReadRec(old, 1), Rec(101));
  std::string r = ReadRec(old, 300);  // gone with the cut: past the end, nothing transferred
  EXPECT_EQ(IoResult(), 100);
  EXPECT_EQ(r, std::string(kRec, '-'));
  // A write at the old handle's record 300 lands there, leaving a gap that reads as zeros.
  WriteRec(old, 300, Rec(300));
  WriteRec(old, 5, Rec(5));
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(ReadRec(fresh, 5), Rec(5));
  EXPECT_EQ(ReadRec(fresh, 4), std::string(kRec, '\0'));
  EXPECT_EQ(ReadRec(fresh, 300), Rec(300));

  // Cut again, by FileTruncate of the other handle, below records the old handle has read.
  FileSeek(fresh, 3);
  FileTruncate(fresh);
  EXPECT_EQ(IoResult(), 0);
  ReadRec(old, 5);
  EXPECT_EQ(IoResult(), 100);
  EXPECT_EQ(ReadRec(old, 2), std::string(kRec, '\0'));
  WriteRec(old, 2, Rec(2));
  EXPECT_EQ(IoResult(), 0);
  // And extended by it without a write: the new part reads as zeros and takes records.
  FileSeek(fresh, 50);
  FileTruncate(fresh);
  EXPECT_EQ(ReadRec(old, 40), std::string(kRec, '\0'));
  WriteRec(old, 40, Rec(40));
  EXPECT_EQ(IoResult(), 0);
  FileClose(old);
  FileClose(fresh);

  std::string disk = map.Get('c', "kurz.dat");
  ASSERT_EQ(disk.size(), 50 * kRec);
  EXPECT_EQ(disk.substr(0, 3 * kRec), Rec(100) + Rec(101) + Rec(2));
  EXPECT_EQ(disk.substr(40 * kRec, kRec), Rec(40));
}

TEST(FilesShared, RecordsOfAnotherProcessAreReadAtOnce) {
  TempDriveMap map;
  File f;
  FileCreate(f, "C:\\fremd.dat", kRec);
  for (int n = 0; n < 10; ++n) WriteRec(f, n, Rec(n));
  EXPECT_EQ(ReadRec(f, 9), Rec(9));
  std::string host = map.Host('c', "fremd.dat");
  InAnotherProcess([&] {
    int fd = open(host.c_str(), O_WRONLY | O_APPEND);
    int at = open(host.c_str(), O_WRONLY);  // pwrite on an O_APPEND descriptor appends
    std::string more = Rec(10) + Rec(11);
    bool ok = fd >= 0 && at >= 0 &&
              write(fd, more.data(), more.size()) == static_cast<ssize_t>(more.size()) &&
              pwrite(at, Rec(700).data(), kRec, 4 * kRec) == kRec;
    if (!ok) _exit(1);
  });
  EXPECT_EQ(ReadRec(f, 4), Rec(700));
  EXPECT_EQ(ReadRec(f, 11), Rec(11));
  EXPECT_EQ(FileSize(f), 10);
  WriteRec(f, 11, Rec(711));
  EXPECT_EQ(IoResult(), 0);
  InAnotherProcess([&] {
    char buf[kRec];
    int fd = open(host.c_str(), O_RDONLY);
    if (fd < 0 || pread(fd, buf, kRec, 11 * kRec) != kRec || Rec(711) != std::string(buf, kRec))
      _exit(1);
  });
  FileClose(f);
}

TEST(FilesShared, DrivesFreeSpaceStopsAGrowingRecordFileAtWholeRecords) {
  TempDriveMap map("c", "[c]\nfree = 5000\n");
  File f, other;
  FileCreate(f, "C:\\voll.dat", kRec);
  for (int n = 0; n < 8; ++n) WriteRec(f, n, Rec(n));
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(ReadRec(f, 0), Rec(0));
  WriteRec(f, 3, Rec(33));  // overwriting costs nothing
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(DiskFree(3), 5000 - 8 * 512);
  WriteRec(f, 9, Rec(9));  // 9 records fit in 5000 bytes, the tenth does not
  EXPECT_EQ(IoResult(), 101);
  std::string block = Rec(8) + Rec(9);
  std::int64_t done = -1;
  FileSeek(f, 8);
  FileBlockWrite(f, block.data(), 2, &done);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(DiskFree(3), 5000 - 9 * 512);
  FileOpen(other, "C:\\voll.dat", kRec);
  EXPECT_EQ(ReadRec(other, 3), Rec(33));
  EXPECT_EQ(ReadRec(other, 8), Rec(8));
  FileClose(other);
  FileClose(f);
  EXPECT_EQ(map.Get('c', "voll.dat").size(), 9u * kRec);
}

TEST(FilesShared, InjectedFaultsHitMappedRecordsAsAnyOther) {
  TempDriveMap map;
  std::string error;
  ASSERT_TRUE(AddFault("write@*\\FEHLER.DAT:12:29", &error)) << error;
  ASSERT_TRUE(AddFault("read@*\\FEHLER.DAT:3:30", &error)) << error;
  File f;
  FileCreate(f, "C:\\fehler.dat", kRec);
  for (int n = 0; n < 10; ++n) WriteRec(f, n, Rec(n));
  EXPECT_EQ(ReadRec(f, 0), Rec(0));  // maps the file
  EXPECT_EQ(ReadRec(f, 1), Rec(1));
  EXPECT_EQ(ReadRec(f, 2), std::string(kRec, '-'));  // the third read fails, untouched
  EXPECT_EQ(IoResult(), 30);
  WriteRec(f, 4, Rec(104));  // write 11
  WriteRec(f, 5, Rec(105));  // write 12 fails and leaves the record and the position as they were
  EXPECT_EQ(IoResult(), 29);
  EXPECT_EQ(FilePos(f), 5);
  WriteRec(f, 6, Rec(106));
  EXPECT_EQ(IoResult(), 0);
  FileClose(f);
  std::string disk = map.Get('c', "fehler.dat");
  EXPECT_EQ(disk.substr(4 * kRec, 3 * kRec), Rec(104) + Rec(5) + Rec(106));
}

// A small host file system below drive C (tmpfs of 64 KiB); skipped where mounting is not allowed.
class SmallHostDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    mnt_ = map_.Host('c', "klein");
    mkdir(mnt_.c_str(), 0755);
    if (mount("tmpfs", mnt_.c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount2(mnt_.c_str(), MNT_DETACH);
  }
  // Fills what is left of the small disk.
  void Fill() {
    File f;
    FileCreate(f, "C:\\klein\\fuell.bin", 1);
    std::string chunk(4096, 'f');
    std::int64_t done = 1;
    while (done > 0) FileBlockWrite(f, chunk.data(), 4096, &done);
    FileClose(f);
    IoResult();
  }

  TempDriveMap map_;
  std::string mnt_;
  bool mounted_ = false;
};

TEST_F(SmallHostDisk, FullHostDiskGives101AndKeepsTheRecordsWritten) {
  File f;
  FileCreate(f, "C:\\klein\\wachsend.dat", kRec);
  int written = 0;
  for (int n = 0; n < 200; ++n) {
    WriteRec(f, n, Rec(n));
    if (PeekIoResult() != 0) break;
    ++written;
    if (n == 3) {
      EXPECT_EQ(ReadRec(f, 1), Rec(1));  // from here on the file is mapped
    }
  }
  EXPECT_EQ(IoResult(), 101);
  EXPECT_GT(written, 8);
  EXPECT_LT(written, 200);
  WriteRec(f, 2, Rec(502));  // overwriting a record on the full disk
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(ReadRec(f, 2), Rec(502));
  EXPECT_EQ(ReadRec(f, written - 1), Rec(written - 1));
  FileClose(f);
  EXPECT_EQ(IoResult(), 0);
  std::string disk = map_.Get('c', "klein/wachsend.dat");
  ASSERT_GE(disk.size(), static_cast<std::size_t>(written) * kRec);
  EXPECT_EQ(disk.substr(2 * kRec, kRec), Rec(502));
}

TEST_F(SmallHostDisk, RecordIntoAGapOfTheFileOnAFullDiskGives101) {
  File f;
  FileCreate(f, "C:\\klein\\luecke.dat", kRec);
  WriteRec(f, 0, Rec(0));
  WriteRec(f, 100, Rec(100));  // records 1..99 are a gap without blocks
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(ReadRec(f, 0), Rec(0));  // maps the file (reading the gap would fill it on tmpfs)
  Fill();
  for (int n : {50, 51, 60}) {
    WriteRec(f, n, Rec(n));
    EXPECT_EQ(IoResult(), 101) << n;
  }
  WriteRec(f, 0, Rec(1000));  // a record that has its blocks is still written
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(ReadRec(f, 0), Rec(1000));
  EXPECT_EQ(ReadRec(f, 100), Rec(100));
  FileClose(f);
  EXPECT_EQ(map_.Get('c', "klein/luecke.dat").substr(0, kRec), Rec(1000));
}

}  // namespace
}  // namespace kolva
