/*
 * Runs the calls on files, folders, faults and the drive map against temporary host folders and
 * checks result codes, positions, sizes, free space and the bytes on the host. The usual path is
 * that a TempDriveMap sets up the drives, map.Put lays down host files, the calls work on drive
 * paths such as C:\rec.dat, and map.Get reads back what reached the host. The pending result code
 * is shared by the calls and is cleared when IoResult takes it, so the order of calls and checks
 * matters. The open mode is shared too: SetOpenMode applies to the FileOpen calls after it,
 * whatever the handle.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/faults.h"
#include "platform/io_result.h"
#include "platform/search.h"
#include "support/held_lock.h"
#include "support/temp_drive_map.h"

namespace kolva {
namespace {

using test::HeldLock;
using test::LockKind;
using test::TempDriveMap;

// The default of 8 is the record length most tests here open their files with. FileWrite takes no
// length, so its buffer must hold at least one record of the handle's length; a temporary from
// here lives until the end of the statement, which is long enough for the call.
std::string Record(char fill, std::size_t n = 8) {
  return std::string(n, fill);
}

// Each row makes one open or create on a new handle. A missing last name gives 2 but a missing
// folder or drive gives 3, and the read-only file and the protected drive refuse writers alone.
// The two refused creates run with mode 0, which shows that creating asks for write access
// whatever the mode.
TEST(Files, ResultCodesOfRealSituations) {
  TempDriveMap map("cefg", "[e]\nready = no\n[f]\nprotected = yes\n");
  map.Put('c', "ro.dat", "abcdefgh");
  chmod(map.Host('c', "ro.dat").c_str(), 0444);
  map.Put('f', "doc.dat", "abcdefgh");
  // Placing a file below it is what makes the folder dir, which a later row opens as if it were a
  // file.
  map.Put('c', "dir/x", "");
  struct Case {
    const char* what;
    int mode;     // open mode
    bool create;  // FileCreate instead of FileOpen
    const char* path;
    // The code expected; 0 also means that the handle must be open afterwards.
    int want;
  } cases[] = {
      {"missing file", 2, false, "C:\\none.dat", 2},
      {"missing folder", 2, false, "C:\\nodir\\none.dat", 3},
      {"create in missing folder", 2, true, "C:\\nodir\\new.dat", 3},
      {"read-only file for writing", 2, false, "C:\\ro.dat", 5},
      {"read-only file for reading", 0, false, "C:\\ro.dat", 0},
      {"create over read-only file", 0, true, "C:\\ro.dat", 5},
      {"folder opened as file", 0, false, "C:\\dir", 5},
      {"drive not ready", 0, false, "E:\\x.dat", 21},
      {"write-protected for writing", 2, false, "F:\\doc.dat", 19},
      {"write-protected for reading", 0, false, "F:\\doc.dat", 0},
      {"create on write-protected drive", 0, true, "F:\\new.dat", 19},
      {"no such drive", 0, false, "Q:\\x.dat", 3},
  };
  for (const auto& c : cases) {
    SetOpenMode(c.mode);
    File f;
    if (c.create) {
      FileCreate(f, c.path, 8);
    } else {
      FileOpen(f, c.path, 8);
    }
    EXPECT_EQ(IoResult(), c.want) << c.what;
    EXPECT_EQ(f.isOpen(), c.want == 0) << c.what;
    // Closing a handle that is not open gives 103, which would stay pending and spoil the next
    // row's check.
    if (f.isOpen()) FileClose(f);
  }
  EXPECT_EQ(map.Get('c', "ro.dat"), "abcdefgh");
}

TEST(Files, WriteProtectedAndNotReadyDrivesRefuseFolderWork) {
  TempDriveMap map("ef", "[e]\nready = no\n[f]\nprotected = yes\n");
  map.Put('f', "a.txt", "x");
  MakeDir("F:\\NEU");
  EXPECT_EQ(IoResult(), 19);
  EraseFile("F:\\a.txt");
  EXPECT_EQ(IoResult(), 19);
  EXPECT_EQ(map.Get('f', "a.txt"), "x");
  MakeDir("E:\\NEU");
  EXPECT_EQ(IoResult(), 21);
  EraseFile("E:\\a.txt");
  EXPECT_EQ(IoResult(), 21);
  ChangeDir("E:\\");
  EXPECT_EQ(IoResult(), 21);
  SearchRec rec;
  // FindFirst reports its code twice, as its return value and as the pending code, so the pending
  // one has to be taken too.
  EXPECT_EQ(FindFirst("E:\\*.*", kFaAnyFile, rec), 21);
  EXPECT_EQ(IoResult(), 21);
  // Drives are numbered from 1 for A, so 5 is E. Neither this -1 nor the failed FileExists below
  // leaves a code pending, as the last check shows.
  EXPECT_EQ(DiskFree(5), -1);
  EXPECT_FALSE(FileExists("E:\\a.txt"));
  EXPECT_EQ(IoResult(), 0);
}

TEST(Files, RecordsRoundTripWithPositionsAndEnd) {
  TempDriveMap map;
  File f;
  FileCreate(f, "C:\\rec.dat", 8);
  for (char c : std::string("ABC")) FileWrite(f, Record(c).data());
  EXPECT_EQ(FileSize(f), 3);
  EXPECT_TRUE(FileEof(f));
  FileSeek(f, 1);
  // One byte more than a record: the ninth stays zero and ends the string for EXPECT_STREQ.
  char buf[9] = {};
  FileRead(f, buf);
  EXPECT_STREQ(buf, "BBBBBBBB");
  EXPECT_EQ(FilePos(f), 2);
  FileSeek(f, 5);  // past the end: no error
  EXPECT_EQ(IoResult(), 0);
  // Filled anew so that a read wholly past the end can be seen to leave the buffer alone.
  std::memset(buf, '-', 8);
  FileRead(f, buf);
  EXPECT_EQ(IoResult(), 100);
  EXPECT_STREQ(buf, "--------");
  FileSeek(f, -1);
  EXPECT_EQ(IoResult(), 131);
  FileSeek(f, 1);
  // The cut is made at the current position, so the seek to record 1 must come first: 24 bytes
  // become 8.
  FileTruncate(f);
  FileClose(f);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(map.Get('c', "rec.dat"), "AAAAAAAA");
  FileClose(f);
  EXPECT_EQ(IoResult(), 103);
}

TEST(Files, ShortReadKeepsTheBytesThatWereThere) {
  TempDriveMap map;
  map.Put('c', "short.dat", "ABCDEFGHIJ");  // one record and two bytes
  File f;
  FileOpen(f, "C:\\short.dat", 8);
  // The size counts whole records: 10 bytes / 8 gives 1.
  EXPECT_EQ(FileSize(f), 1);
  char buf[9] = "--------";
  FileRead(f, buf);
  FileRead(f, buf);
  EXPECT_EQ(IoResult(), 100);
  EXPECT_STREQ(buf, "IJCDEFGH");
  FileSeek(f, 0);
  char block[40] = {};
  std::int64_t done = -1;
  FileBlockRead(f, block, 5, &done);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(IoResult(), 0);  // with a count given a short block is no error
  FileSeek(f, 0);
  // The same short read as before, but with no count to report the shortfall it becomes code 100.
  FileBlockRead(f, block, 5);
  EXPECT_EQ(IoResult(), 100);
  FileClose(f);
}

// Bytes past the last whole record (a 0x1A end-of-file mark, a copy padded to its block) are past
// the end of a file of records: they count neither in its size nor for its end, a read there gives
// 100 without a step, and a record written there replaces them. A byte stream keeps every byte.
TEST(Files, AFileOfRecordsEndsAfterItsLastWholeRecord) {
  // Tails of one and of seven bytes are the shortest and the longest that can follow the last
  // whole record of 8.
  for (const std::string& tail : {std::string("\x1a"), std::string(7, '\0')}) {
    SCOPED_TRACE(tail.size());
    TempDriveMap map;
    map.Put('c', "tail.dat", Record('A') + Record('B') + Record('C') + tail);
    File f;
    FileOpen(f, "C:\\tail.dat", 8);
    EXPECT_EQ(FileSize(f), 3);
    std::string read;
    char rec[8];
    int reads = 0;
    // The limit of 10 turns an end that is never found into a failed check instead of an endless
    // loop.
    while (!FileEof(f) && reads < 10) {
      FileRead(f, rec);
      EXPECT_EQ(IoResult(), 0);
      read.append(rec, 8);
      ++reads;
    }
    EXPECT_EQ(read, Record('A') + Record('B') + Record('C'));
    EXPECT_EQ(FilePos(f), 3);
    FileRead(f, rec);
    EXPECT_EQ(IoResult(), 100);
    EXPECT_EQ(FilePos(f), 3);
    EXPECT_TRUE(FileEof(f));
    // A block read counts and steps over the whole records only.
    FileSeek(f, 1);
    char block[40];
    std::int64_t done = -1;
    FileBlockRead(f, block, 5, &done);
    // From record 1, five are asked for and two whole ones are there; the tail adds nothing to the
    // count or the position.
    EXPECT_EQ(done, 2);
    EXPECT_EQ(FilePos(f), 3);
    // The next record lands after the last whole one, over the tail.
    FileWrite(f, Record('D').data());
    // Record D covers bytes 24 to 31, more than either tail reaches, so the file comes out at
    // exactly 32 bytes.
    EXPECT_EQ(FileSize(f), 4);
    FileClose(f);
    EXPECT_EQ(IoResult(), 0);
    EXPECT_EQ(map.Get('c', "tail.dat"), Record('A') + Record('B') + Record('C') + Record('D'));

    // Read as a byte stream, the same file holds every byte.
    map.Put('c', "tail.bin", "xyz" + tail);
    FileOpen(f, "C:\\tail.bin", 1);
    // With a record length of 1 every byte is a record, so the sizes are 4 and 10 for the two
    // tails.
    EXPECT_EQ(FileSize(f), static_cast<std::int64_t>(3 + tail.size()));
    int bytes = 0;
    while (!FileEof(f) && bytes < 20) {
      FileRead(f, rec);
      ++bytes;
    }
    EXPECT_EQ(bytes, static_cast<int>(3 + tail.size()));
    FileClose(f);
    EXPECT_EQ(IoResult(), 0);
  }
}

TEST(Files, OpenModeDecidesWhatTheFileAllows) {
  TempDriveMap map;
  map.Put('c', "m.dat", "12345678");
  File f;
  char buf[8];
  SetOpenMode(0);
  FileOpen(f, "C:\\m.dat", 8);
  // A handle opened for reading refuses a write with 5, while one opened for writing refuses a
  // read with 103 further down.
  FileWrite(f, "abcdefgh");
  EXPECT_EQ(IoResult(), 5);
  FileRead(f, buf);
  EXPECT_EQ(IoResult(), 0);
  SetOpenMode(1);
  FileOpen(f, "C:\\m.dat", 8);  // reopening closes first
  FileRead(f, buf);
  EXPECT_EQ(IoResult(), 103);
  // The refused read did not move the position, so this lands at record 0 and replaces the whole
  // content.
  FileWrite(f, "abcdefgh");
  FileClose(f);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(map.Get('c', "m.dat"), "abcdefgh");
  // Creating ignores the mode and opens read and write.
  SetOpenMode(0);
  FileCreate(f, "C:\\m.dat", 8);
  FileWrite(f, "zzzzzzzz");
  FileSeek(f, 0);
  FileRead(f, buf);
  FileClose(f);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(std::string(buf, 8), "zzzzzzzz");
}

TEST(Files, PendingCodeStaysUntilTakenAndNothingIsSkipped) {
  TempDriveMap map;
  File f;
  FileOpen(f, "C:\\missing.dat", 4);
  // Peeking leaves the code pending; taking it with IoResult resets it to 0. The three successful
  // calls that follow do not overwrite the 2.
  EXPECT_EQ(PeekIoResult(), 2);
  FileCreate(f, "C:\\new.dat", 4);  // runs although a code is pending, and keeps it
  FileWrite(f, "abcd");
  FileClose(f);
  EXPECT_EQ(map.Get('c', "new.dat"), "abcd");
  EXPECT_EQ(IoResult(), 2);
  EXPECT_EQ(IoResult(), 0);
}

TEST(Files, LockOfAnotherProcessGives32) {
  TempDriveMap map;
  map.Put('c', "doc.pdf", "content");
  {
    // The inner block ends this lock before the exclusive one is asked for below; the two could
    // not be held together.
    HeldLock viewer(map.Host('c', "doc.pdf"), LockKind::kShared);
    ASSERT_TRUE(viewer.held());
    File f;
    SetOpenMode(2);
    FileOpen(f, "C:\\doc.pdf", 1);
    EXPECT_EQ(IoResult(), 32);
    // The lock must be noticed before the file is emptied: the content is checked after the block.
    FileCreate(f, "C:\\doc.pdf", 1);
    EXPECT_EQ(IoResult(), 32);
    EraseFile("C:\\doc.pdf");
    EXPECT_EQ(IoResult(), 32);
    SetOpenMode(0);
    FileOpen(f, "C:\\doc.pdf", 1);  // a shared lock lets readers in
    EXPECT_EQ(IoResult(), 0);
    FileClose(f);
  }
  EXPECT_EQ(map.Get('c', "doc.pdf"), "content");
  {
    HeldLock holder(map.Host('c', "doc.pdf"), LockKind::kExclusive);
    ASSERT_TRUE(holder.held());
    File f;
    SetOpenMode(0);
    FileOpen(f, "C:\\doc.pdf", 1);
    EXPECT_EQ(IoResult(), 32);
    holder.Release();
    FileOpen(f, "C:\\doc.pdf", 1);
    EXPECT_EQ(IoResult(), 0);
    FileClose(f);
  }
  // The program itself locks nobody out: another process can lock while it has the file open.
  File f;
  SetOpenMode(2);
  FileOpen(f, "C:\\doc.pdf", 1);
  HeldLock other(map.Host('c', "doc.pdf"), LockKind::kExclusive);
  EXPECT_TRUE(other.held());
  FileClose(f);
}

// The drive starts with 20 free bytes. Two records of 8 leave 4, the third needs 8 and is refused
// whole, so 4 stay free for the byte stream that follows.
TEST(Files, FullDriveWritesWhatFitsAndGives101) {
  TempDriveMap map("c", "[c]\nfree = 20\n");
  File f;
  FileCreate(f, "C:\\full.dat", 8);
  FileWrite(f, Record('A').data());
  FileWrite(f, Record('B').data());
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(DiskFree(3), 4);
  FileWrite(f, Record('C').data());  // a record that does not fit is not written at all
  EXPECT_EQ(IoResult(), 101);
  EXPECT_EQ(DiskFree(3), 4);
  FileSeek(f, 1);
  FileWrite(f, Record('b').data());  // overwriting costs nothing
  EXPECT_EQ(IoResult(), 0);
  FileClose(f);
  EXPECT_EQ(map.Get('c', "full.dat"), Record('A') + Record('b'));

  // A byte stream writes every byte that fits.
  FileCreate(f, "C:\\stream.bin", 1);
  FileBlockWrite(f, std::string(30, 'x').data(), 30);
  // 4 of the 30 bytes fit and are written, and the shortfall is reported as 101 because no count
  // was asked for.
  EXPECT_EQ(IoResult(), 101);
  FileClose(f);
  EXPECT_EQ(map.Get('c', "stream.bin"), "xxxx");
  EXPECT_EQ(DiskFree(3), 0);
  // With a count asked for, the caller sees the shortfall instead of a code.
  EraseFile("C:\\full.dat");
  EXPECT_EQ(DiskFree(3), 16);
  FileCreate(f, "C:\\counted.dat", 8);
  std::int64_t done = -1;
  // The 16 bytes given back hold two of the three records, so done is 2 and no code is set.
  FileBlockWrite(f, std::string(24, 'y').data(), 3, &done);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(IoResult(), 0);
  FileClose(f);
}

TEST(Files, FreeSpaceAccountingGoesDownAndUp) {
  TempDriveMap map("cd", "[d]\nfree = 1000\n");
  File f;
  FileCreate(f, "D:\\a.bin", 1);
  FileBlockWrite(f, std::string(300, 'a').data(), 300);
  EXPECT_EQ(DiskFree(4), 700);
  FileSeek(f, 100);
  FileTruncate(f);
  // Cutting 300 bytes to 100 gives 200 back: 700 becomes 900. Creating the file anew returns the
  // other 100.
  EXPECT_EQ(DiskFree(4), 900);
  FileClose(f);
  FileCreate(f, "D:\\a.bin", 1);  // truncating an existing file gives its bytes back
  EXPECT_EQ(DiskFree(4), 1000);
  FileBlockWrite(f, std::string(250, 'a').data(), 250);
  FileClose(f);
  EXPECT_EQ(DiskFree(4), 750);
  MakeDir("D:\\Ordner");  // folders cost nothing
  EXPECT_EQ(DiskFree(4), 750);
  EraseFile("D:\\A.BIN");
  EXPECT_EQ(DiskFree(4), 1000);
  EXPECT_EQ(IoResult(), 0);
  // Placing a file this way is not charged to the drive, so the count is still 1000 here and the
  // deletion lifts it to 1050, above where it started.
  map.Put('d', "host.bin", std::string(50, 'h'));  // written by someone else: deleting it frees
  EraseFile("D:\\host.bin");
  EXPECT_EQ(DiskFree(4), 1050);
  EXPECT_GT(DiskFree(3), 0);  // C: reports the host's free space
  // Drive 0 is the current drive (on D:, whose space does not move with the host's).
  ChangeDir("D:\\");
  EXPECT_EQ(DiskFree(0), 1050);
  EXPECT_EQ(DiskFree(7), -1);  // G: is not there
}

TEST(Files, OverwriteEndsTheFileWhereItsNewContentEnds) {
  struct Case {
    const char* what;
    std::size_t oldSize;
    std::size_t newSize;
  } cases[] = {
      {"longer content", 100, 250},         {"content of the same length", 200, 200},
      {"shorter content", 300, 120},        {"no content", 80, 0},
      {"a file that was not there", 0, 60},
  };
  // Each row gets a drive with 1000 free bytes and an old file that was not charged to it. For 300
  // old and 120 new bytes, free space goes to 1300 when the file is opened and to 1180 once the
  // content is written.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDriveMap map("cd", "[d]\nfree = 1000\n");
    if (c.oldSize > 0) map.Put('d', "t.bin", std::string(c.oldSize, 'o'));
    const std::string content(c.newSize, 'n');
    File f;
    FileOverwrite(f, "D:\\t.bin", 1);
    ASSERT_EQ(IoResult(), 0);
    EXPECT_EQ(DiskFree(4), 1000 + static_cast<std::int64_t>(c.oldSize));  // given back at once
    FileBlockWrite(f, content.data(), static_cast<std::int64_t>(content.size()));
    EXPECT_EQ(FileSize(f), static_cast<std::int64_t>(c.newSize));
    EXPECT_TRUE(FileEof(f));
    // The handle reads its own content and nothing of the old bytes behind it.
    FileSeek(f, 0);
    // Ten bytes more than the content are asked for, so old bytes that were still readable would
    // raise done and spoil the comparison. With 120 new bytes, 130 are asked for and 120 must come
    // back.
    std::string back(c.newSize + 10, 'x');
    std::int64_t done = 0;
    FileBlockRead(f, back.data(), static_cast<std::int64_t>(back.size()), &done);
    EXPECT_EQ(back.substr(0, static_cast<std::size_t>(done)), content);
    FileClose(f);
    EXPECT_EQ(IoResult(), 0);
    EXPECT_EQ(map.Get('d', "t.bin"), content);
    EXPECT_EQ(DiskFree(4),
              1000 + static_cast<std::int64_t>(c.oldSize) - static_cast<std::int64_t>(c.newSize));
  }
}

TEST(Files, OverwriteIsCutWhenTheHandleIsTakenOrTruncated) {
  TempDriveMap map("c");
  File f;
  map.Put('c', "a.bin", std::string(500, 'o'));
  FileOverwrite(f, "C:\\a.bin", 1);
  FileBlockWrite(f, "new", 3);
  FileOpen(f, "C:\\b.bin", 1);  // not there: a's handle is closed all the same
  EXPECT_EQ(IoResult(), 2);
  // The failed open had already closed the old handle, and that close cut the 500 old bytes down
  // to the 3 written.
  EXPECT_EQ(map.Get('c', "a.bin"), "new");

  map.Put('c', "a.bin", std::string(500, 'o'));
  FileOverwrite(f, "C:\\a.bin", 1);
  FileBlockWrite(f, "abcdef", 6);
  FileSeek(f, 4);
  FileTruncate(f);
  // The handle is still open, so the cut by FileTruncate must reach the host at once. The position
  // stays at 4, and XY is therefore appended.
  EXPECT_EQ(map.Get('c', "a.bin"), "abcd");
  FileBlockWrite(f, "XY", 2);
  FileClose(f);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(map.Get('c', "a.bin"), "abcdXY");

  // Records of a longer length, read back through the handle before the close.
  map.Put('c', "r.dat", std::string(40, 'o'));
  FileOverwrite(f, "C:\\r.dat", 8);
  FileWrite(f, "12345678");
  FileSeek(f, 1);
  char rec[8] = {};
  FileRead(f, rec);
  EXPECT_EQ(IoResult(), 100);  // record 1 is past the end of the new content
  FileClose(f);
  EXPECT_EQ(map.Get('c', "r.dat"), "12345678");
}

// Names are matched without regard to case throughout. The codes tell the obstacles apart: 183 for
// a name already taken, 3 for a missing parent folder, 145 for a folder that is not empty, 2 for a
// missing file and 5 for a read-only one.
TEST(Files, FoldersExistenceAndDeletion) {
  TempDriveMap map;
  MakeDir("C:\\WKOLVAD");
  MakeDir("C:\\wkolvad\\MIT");
  EXPECT_EQ(IoResult(), 0);
  EXPECT_TRUE(DirectoryExists("c:\\WKOLVAD\\mit"));
  MakeDir("C:\\WKOLVAD");
  EXPECT_EQ(IoResult(), 183);
  MakeDir("C:\\nix\\da");
  EXPECT_EQ(IoResult(), 3);
  map.Put('c', "WKOLVAD/MIT/stamm.dat", "x");
  EXPECT_TRUE(FileExists("C:\\WKOLVAD\\MIT\\STAMM.DAT"));
  EXPECT_FALSE(FileExists("C:\\WKOLVAD\\MIT"));
  EXPECT_FALSE(DirectoryExists("C:\\WKOLVAD\\MIT\\stamm.dat"));
  // The folder still holds stamm.dat; the same call succeeds at the end, after that file is
  // deleted.
  RemoveDir("C:\\WKOLVAD\\MIT");
  EXPECT_EQ(IoResult(), 145);
  EraseFile("C:\\WKOLVAD\\MIT\\stamm.dat");
  EXPECT_EQ(IoResult(), 0);
  EXPECT_FALSE(FileExists("C:\\WKOLVAD\\MIT\\stamm.dat"));
  EraseFile("C:\\WKOLVAD\\MIT\\stamm.dat");
  EXPECT_EQ(IoResult(), 2);
  EraseFile("C:\\WKOLVAD\\NIX\\stamm.dat");
  EXPECT_EQ(IoResult(), 3);
  map.Put('c', "ro.txt", "x");
  chmod(map.Host('c', "ro.txt").c_str(), 0444);
  EraseFile("C:\\ro.txt");
  EXPECT_EQ(IoResult(), 5);
  EXPECT_EQ(map.Get('c', "ro.txt"), "x");
  RemoveDir("C:\\WKOLVAD\\MIT");
  EXPECT_EQ(IoResult(), 0);
  EXPECT_FALSE(DirectoryExists("C:\\WKOLVAD\\MIT"));
}

TEST(Files, RenameKeepsTheDriveAndRefusesClashes) {
  TempDriveMap map("cd");
  map.Put('c', "a.txt", "A");
  map.Put('c', "b.txt", "B");
  RenameFile("C:\\a.txt", "C:\\b.txt");
  EXPECT_EQ(IoResult(), 183);
  RenameFile("C:\\a.txt", "D:\\a.txt");
  EXPECT_EQ(IoResult(), 17);
  // Both refused renames left a.txt in place, or this one would find nothing to rename.
  RenameFile("C:\\A.TXT", "C:\\c.txt");
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(map.Get('c', "c.txt"), "A");
  // The new name matches the file being renamed itself, which must not count as a clash and give
  // 183.
  RenameFile("C:\\c.txt", "C:\\C.TXT");  // only the case changes
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(map.Get('c', "C.TXT"), "A");
}

TEST(Faults, HitExactlyTheNthMatchingOperation) {
  TempDriveMap map;
  std::string error;
  // A rule reads kind@pattern:number:code, so this one fails the third matching write with 101.
  // The pattern matches the drive path in either case, as the file is created in lower case.
  ASSERT_TRUE(AddFault("write@*\\MIT\\MITDAT.DAT:3:101", &error)) << error;
  MakeDir("C:\\MIT");
  File other, f;
  FileCreate(other, "C:\\MIT\\other.dat", 4);
  FileCreate(f, "C:\\MIT\\mitdat.dat", 4);
  for (int i = 0; i < 5; ++i) {
    FileWrite(other, "oooo");  // not matching: never counted
    FileWrite(f, std::string(4, static_cast<char>('1' + i)).data());
    // Write 3 fails at i = 2 without moving the position, so the 4s take record 2 and the file
    // ends up with four records.
    EXPECT_EQ(IoResult(), i == 2 ? 101 : 0) << i;
  }
  FileClose(f);
  FileClose(other);
  // The failing write touched nothing, not even the position.
  EXPECT_EQ(map.Get('c', "MIT/mitdat.dat"), "1111222244445555");
}

TEST(Faults, OnwardRuleFailsTheNthAndEveryLaterMatch) {
  TempDriveMap map;
  std::string error;
  ASSERT_TRUE(AddFault("write@*\\B.DAT:2+:101", &error)) << error;
  File f;
  FileCreate(f, "C:\\b.dat", 1);
  std::string results;
  for (int i = 0; i < 5; ++i) {
    FileWrite(f, "x");
    results += std::to_string(IoResult()) + " ";
  }
  FileClose(f);
  EXPECT_EQ(results, "0 101 101 101 101 ");
  EXPECT_EQ(map.Get('c', "b.dat"), "x");
  // Matches that the rule made fail are counted as well, hence 5 and not 2.
  EXPECT_EQ(FaultMatchCounts(), std::vector<long long>{5});
}

TEST(FaultsDeathTest, KillEndsTheProcessOnEntryToTheNthMatch) {
  TempDriveMap map;
  // Runs in the child process of the death test, so the rule and the kill do not touch the test
  // program itself. Exit code 3 sets a rejected rule apart from the kill, and std::_Exit leaves
  // without running exit handlers.
  auto run = [] {
    std::string error;
    if (!AddFault("create@*\\K*:2:kill", &error)) std::_Exit(3);
    File f;
    FileCreate(f, "C:\\k1.dat", 1);
    FileClose(f);
    FileCreate(f, "C:\\k2.dat", 1);  // never reached: the process ends on entry
    std::_Exit(0);
  };
  // The text is a regular expression, so the path's backslash is escaped once for it and once more
  // for the C++ literal.
  EXPECT_EXIT(run(), ::testing::KilledBySignal(SIGKILL), "fault kill at create C:\\\\k2\\.dat");
  EXPECT_TRUE(map.Exists('c', "k1.dat"));
  EXPECT_FALSE(map.Exists('c', "k2.dat"));
}

TEST(Faults, KindsAndMalformedRules) {
  TempDriveMap map;
  std::string error;
  // Refused in turn: an unknown kind, a count of zero, a missing code, a code that is no number, a
  // plus without a number, a doubled plus and letters after kill.
  EXPECT_FALSE(AddFault("wirte:1:5", &error));
  EXPECT_FALSE(AddFault("open:0:5", &error));
  EXPECT_FALSE(AddFault("open:1", &error));
  EXPECT_FALSE(AddFault("open:1:x", &error));
  EXPECT_FALSE(AddFault("open:+:5", &error));
  EXPECT_FALSE(AddFault("open:1++:5", &error));
  EXPECT_FALSE(AddFault("open:1:killer", &error));
  ASSERT_TRUE(AddFault("any@C:\\x*:2:32", &error)) << error;
  ASSERT_TRUE(AddFault("mkdir:1:5", &error)) << error;
  // One operation counts for every rule it matches: the any rule waits for its second match, while
  // the mkdir rule fires now. The DirectoryExists check below is not counted, or the create would
  // be the third match and succeed.
  MakeDir("C:\\xdir");  // any #1, mkdir #1
  EXPECT_EQ(IoResult(), 5);
  EXPECT_FALSE(DirectoryExists("C:\\xdir"));
  File f;
  FileCreate(f, "C:\\x.dat", 1);  // any #2
  EXPECT_EQ(IoResult(), 32);
  EXPECT_FALSE(FileExists("C:\\x.dat"));
  FileCreate(f, "C:\\x.dat", 1);
  FileClose(f);
  EXPECT_EQ(IoResult(), 0);
}

}  // namespace
}  // namespace kolva

namespace kolva {
namespace {

TEST(Faults, EachKindCountsItsOwnOperations) {
  struct Case {
    const char* rule;
    int want;
    // Plain function pointers, so the operations capture nothing and name the file a.dat by its
    // fixed path.
    void (*op)();
  } cases[] = {
      {"open:1:21", 21,
       [] {
         File f;
         FileOpen(f, "C:\\a.dat", 1);
       }},
      {"create:1:19", 19,
       [] {
         File f;
         FileCreate(f, "C:\\n.dat", 1);
       }},
      {"read:1:30", 30,
       [] {
         File f;
         char c;
         FileOpen(f, "C:\\a.dat", 1);
         // The open before it is of another kind and does not use up the rule; the close after it
         // succeeds and leaves the 30 pending.
         FileRead(f, &c);
         FileClose(f);
       }},
      {"write:1:29", 29,
       [] {
         File f;
         FileOpen(f, "C:\\a.dat", 1);
         FileBlockWrite(f, "x", 1);
         FileClose(f);
       }},
      {"seek:1:131", 131,
       [] {
         File f;
         FileOpen(f, "C:\\a.dat", 1);
         FileSeek(f, 0);
         FileClose(f);
       }},
      {"close:1:6", 6,
       [] {
         File f;
         FileOpen(f, "C:\\a.dat", 1);
         FileClose(f);
         // A close that reports a failure still gives up the handle.
         EXPECT_FALSE(f.isOpen());
       }},
      {"mkdir:1:5", 5, [] { MakeDir("C:\\neu"); }},
      {"delete:1:32", 32, [] { EraseFile("C:\\a.dat"); }},
      {"find:1:18", 18,
       [] {
         SearchRec r;
         FindFirst("C:\\*.*", kFaAnyFile, r);
       }},
  };
  for (const auto& c : cases) {
    // A new map for each row puts a.dat back, so no row depends on the one before.
    test::TempDriveMap map;
    map.Put('c', "a.dat", "a");
    std::string error;
    ASSERT_TRUE(AddFault(c.rule, &error)) << error;
    c.op();
    EXPECT_EQ(IoResult(), c.want) << c.rule;
    EXPECT_EQ(map.Get('c', "a.dat"), "a") << c.rule;  // the failing operation touched nothing
  }
}

TEST(DriveMap, DefaultFolderIsMadeOnFirstUse) {
  test::TempDriveMap map;
  // KOLVA_DRIVES takes precedence over XDG_DATA_HOME, as the end of the test shows, so it has to
  // be out of the way first. XDG_DATA_HOME then points into the temporary folder, which keeps the
  // new drives out of the user's own data.
  unsetenv("KOLVA_DRIVES");
  setenv("XDG_DATA_HOME", (map.dir() + "/xdg").c_str(), 1);
  std::string dir = DefaultDriveMapDir();
  EXPECT_EQ(dir, map.dir() + "/xdg/kolva-setup/drives");
  struct stat st;
  EXPECT_EQ(stat((dir + "/c").c_str(), &st), 0);
  char target[8] = {};
  // readlink writes no terminating zero: the zeroed array and the size less one provide it. The
  // result 1 is the length of the link's target, the host's root.
  EXPECT_EQ(readlink((dir + "/z").c_str(), target, sizeof target - 1), 1);
  EXPECT_STREQ(target, "/");
  std::string error;
  // The folder just made must load as it is, with c and z as its drives; Drive takes the letter in
  // either case.
  ASSERT_TRUE(LoadDriveMap(dir, &error)) << error;
  EXPECT_TRUE(Drive('z').exists);
  EXPECT_TRUE(Drive('C').exists);
  EXPECT_FALSE(Drive('D').exists);
  setenv("KOLVA_DRIVES", "/elsewhere", 1);
  EXPECT_EQ(DefaultDriveMapDir(), "/elsewhere");
  unsetenv("KOLVA_DRIVES");
}

}  // namespace
}  // namespace kolva
