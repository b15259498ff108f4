// RestoreBackup in process: the files it writes, the counter file, and what a failure, a cancel or
// a damaged set leaves on the drives and shows the user.
#include <filesystem>
#include <string>
#include <vector>

#include "backup/progress.h"
#include "backup/restore.h"
#include "backup/setblock.h"
#include "backup/setchooser.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "restore_fixture.h"
#include "shared/globals.h"

namespace kolva::backuptest {
namespace {

const std::string kRestored0C =
    "I 9415 Die Sicherung 0 von Laufwerk C wurde erfolgreich zurückgespielt.";
const std::string kCancelled =
    "I 9408 Die Rücksicherung wurde abgebrochen. Ihre Daten sind unverändert.";
const std::string kFailed =
    "I 9409 (help 942) Die Rücksicherung ist fehlgeschlagen. Bitte lesen Sie die Hilfe.";
const std::string kCounterMissingC =
    "I 9407 Die Zählerdatei der Sicherungen auf Laufwerk C: fehlt und wird neu angelegt.";

const std::time_t kMay1 = LocalTime(2024, 5, 1, 9, 30, 0);

std::string Joined(const std::vector<std::string>& records) {
  std::string all;
  for (const std::string& r : records) all += r;
  return all;
}

// The product's master record, a keyed record file whose header record carries bytes past its 14
// (a restore brings back only the 14), a file of 16-byte records one of which is stored as
// 41 00 00, a file of the largest records, and an empty file.
struct SeedFiles {
  std::string header = Record(507, std::string("\x2d\x01\0\0\x7f\0\0\0\0\0\0\0\0\0junk", 18));
  std::vector<FileRecords> files = {
      {"\\WKOLVAD\\MIT\\STAMM.DAT", 3024, false, {RandomRecord(3024, 1)}},
      {"\\WKOLVAD\\MIT\\MITDAT.DAT",
       507,
       true,
       {header, RandomRecord(507, 2), Record(507, ""), RandomRecord(507, 3)}},
      {"\\WKOLVAD\\MIT\\SMALL.DAT", 16, false, {Record(16, "A"), RandomRecord(16, 4)}},
      {"\\WKOLVAD\\MIT\\KONTO.DAT", 11007, false, {RandomRecord(11007, 5), Record(11007, "K")}},
      {"\\WKOLVAD\\MIT\\EMPTY.DAT", 40, false, {}},
  };
};

class Restore : public RestoreRun {};

TEST_F(Restore, SeedSetRecreatesEveryFileByteForByte) {
  SeedFiles seed;
  SetBytes set = WriteSet(seed.files);
  PutSet('C', 0, set, kMay1);
  // Older data in the folder: restored files replace them whole.
  drives.Put('c', "WKOLVAD/MIT/MITDAT.DAT", std::string(507 * 9, '\x77'));

  RestoreBackup();

  EXPECT_TRUE(RunOk);
  EXPECT_EQ(shown, std::vector<std::string>{kRestored0C});
  EXPECT_EQ(DataFile("STAMM.DAT"), seed.files[0].records[0]);
  EXPECT_FALSE(DataFileExists("STAMM.$$$"));
  std::string mitdat = DataFile("MITDAT.DAT");
  ASSERT_EQ(mitdat.size(), 4u * 507);
  EXPECT_EQ(mitdat.substr(0, 507), Record(507, seed.header.substr(0, 14)));
  EXPECT_EQ(mitdat.substr(507),
            seed.files[1].records[1] + Record(507, "") + seed.files[1].records[3]);
  // 41 00 00 stored, 41 and fifteen zero bytes restored.
  EXPECT_EQ(set.data.substr(kBlockSize * 2 + 2, 5), std::string("\0\x03\x41\0\0", 5));
  EXPECT_EQ(DataFile("SMALL.DAT"), Joined(seed.files[2].records));
  EXPECT_EQ(DataFile("KONTO.DAT"), Joined(seed.files[3].records));
  EXPECT_TRUE(DataFileExists("EMPTY.DAT"));
  EXPECT_EQ(DataFile("EMPTY.DAT"), "");
  // The counter file was missing: recreated without a word, since the setup opened the restore.
  EXPECT_EQ(drives.Get('c', "WKOLVAD/ss.dat"), std::string(24, '\0'));
  EXPECT_EQ(ProgressPercent, 100);
  EXPECT_EQ(GetOpenMode(), 2);
  EXPECT_FALSE(SetDataFile.isOpen());
  // The set was only read.
  EXPECT_EQ(drives.Get('c', "WSICH-KOLVAD/MIT00000.001"), set.data);
}

TEST_F(Restore, CounterFileIsRecreatedOnlyWhenMissingOrUnreadable) {
  std::string counter;
  for (int i = 1; i <= 24; ++i) counter += static_cast<char>(i);
  struct Case {
    const char* name;
    bool fromSetup;
    const char* present;  // nullptr: no counter file
    std::size_t presentSize;
    std::vector<std::string> answers;
    std::vector<std::string> shown;
    std::string after;  // "" with restored false: no file
    bool restored;
  } cases[] = {
      {"missing, from the setup", true, nullptr, 0, {}, {kRestored0C}, std::string(24, '\0'), true},
      {"missing",
       false,
       nullptr,
       0,
       {"ok"},
       {kCounterMissingC, kRestored0C},
       std::string(24, '\0'),
       true},
      {"missing, cancelled",
       false,
       nullptr,
       0,
       {"cancel"},
       {kCounterMissingC, kCancelled},
       "",
       false},
      {"present", false, counter.c_str(), 24, {}, {kRestored0C}, counter, true},
      {"short",
       false,
       counter.c_str(),
       10,
       {"ok"},
       {kCounterMissingC, kRestored0C},
       std::string(24, '\0'),
       true},
  };
  SetBytes set = WriteSet(SeedFiles().files);
  PutSet('C', 0, set, kMay1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(drives.Host('c', "WKOLVAD/ss.dat"));
    std::filesystem::remove(drives.Host('c', "WKOLVAD/MIT/STAMM.DAT"));
    if (c.present) drives.Put('c', "WKOLVAD/ss.dat", std::string(c.present, c.presentSize));
    RestoreFromSetup = c.fromSetup;
    answers.assign(c.answers.begin(), c.answers.end());
    shown.clear();

    RestoreBackup();

    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(RunOk, c.restored);
    EXPECT_EQ(drives.Get('c', "WKOLVAD/ss.dat"), c.after);
    EXPECT_EQ(DataFileExists("STAMM.DAT"), c.restored);
  }
}

TEST_F(Restore, MissingHeaderFileCancelsAndLeavesTheDataAlone) {
  SetBytes set = WriteSet(SeedFiles().files);
  PutBackupFile('C', "MIT00004.001", set.data, kMay1);
  drives.Put('c', "WKOLVAD/MIT/STAMM.DAT", "old master");
  drives.Put('c', "WKOLVAD/MIT/MITDAT.DAT", "old members");

  RestoreBackup();

  EXPECT_FALSE(RunOk);
  EXPECT_EQ(shown, std::vector<std::string>{kCancelled});
  EXPECT_EQ(DataFile("STAMM.DAT"), "old master");
  EXPECT_EQ(DataFile("MITDAT.DAT"), "old members");
  EXPECT_FALSE(DataFileExists("SMALL.DAT"));
  EXPECT_FALSE(SetDataFile.isOpen());
  EXPECT_EQ(GetOpenMode(), 2);
}

TEST_F(Restore, FailureMidwayKeepsWhatWasRestoredAndDeletesTheMasterRecord) {
  SeedFiles seed;
  SetBytes set = WriteSet(seed.files);
  PutSet('C', 0, set, kMay1);
  struct Case {
    const char* fault;
    bool mitdatWhole;  // MITDAT.DAT, the second file, was restored before the failure
  } cases[] = {
      {"create@*\\MIT\\SMALL.DAT:1:5", true},     // creating the third file
      {"write@*\\MIT\\MITDAT.DAT:3:101", false},  // a full disk at its third record
      {"read@*\\MIT00000.001:2:30", false},       // its block cannot be read
      {"read@*\\MIT00000.001:3:100", true},       // the third file's block is short
      {"delete@*\\MIT\\STAMM.$$$:1:32", true},    // the master record cannot take its place
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    ClearFaults();
    ASSERT_TRUE(AddFault(c.fault, nullptr));
    shown.clear();

    RestoreBackup();

    EXPECT_FALSE(RunOk);
    EXPECT_EQ(shown, std::vector<std::string>{kFailed});
    EXPECT_FALSE(DataFileExists("STAMM.DAT"));
    EXPECT_FALSE(DataFileExists("STAMM.$$$"));
    if (c.mitdatWhole)
      EXPECT_EQ(DataFile("MITDAT.DAT").size(), 4u * 507);
    else
      EXPECT_LT(DataFile("MITDAT.DAT").size(), 4u * 507);
    EXPECT_FALSE(SetDataFile.isOpen());
    EXPECT_EQ(GetOpenMode(), 2);
    // Nothing is left open: the files can be deleted at once.
    std::error_code ec;
    for (const char* name : {"MITDAT.DAT", "SMALL.DAT"})
      std::filesystem::remove(drives.Host('c', std::string("WKOLVAD/MIT/") + name), ec);
  }
  ClearFaults();
}

// Sets damaged in one place each. The set has STAMM.DAT first and a second file; whatever the
// damage, the restore reads and writes only inside its buffers (the sanitizer build runs this
// too), writes nothing outside the data folder and no record from bytes the set does not hold.
TEST_F(Restore, DamagedSetsFailAsAFailedRestore) {
  const std::string stamm = Record(3024, "master");
  const std::string stammBlock = HandBlock({"master"});
  auto entries = [](const std::string& secondPath, std::uint16_t size, std::uint16_t blocks) {
    return std::vector<SetEntry>{Entry("\\WKOLVAD\\MIT\\STAMM.DAT", 3024, false, 1),
                                 Entry(secondPath, size, false, blocks)};
  };
  const std::string good = "\\WKOLVAD\\MIT\\SECOND.DAT";
  struct Case {
    const char* name;
    SetBytes set;
    bool beforeAnyWrite;  // found before the first file is written; else in SECOND.DAT's block
  };
  std::vector<Case> cases;
  for (const char* path : {"D:\\WKOLVAD\\MIT\\EVIL.DAT", "\\WKOLVAD\\MIT\\..\\..\\EVIL.DAT",
                           "\\WKOLVAD\\EVIL.DAT", "\\EVIL.DAT", "\\WKOLVAD\\MIT\\SUB\\EVIL.DAT",
                           "\\WKOLVAD\\MIT\\", "\\WKOLVAD\\MIT\\stamm.$$$"})
    cases.push_back(
        {path, {HandHeader(entries(path, 16, 1), 1), stammBlock + HandBlock({"abc"})}, true});
  {
    SetBytes longPath{HandHeader(entries(good, 16, 1), 1), stammBlock + HandBlock({"abc"})};
    longPath.header[kSetHeaderFixedSize + kSetEntrySize + 1] = 41;  // length byte of entry 2
    cases.push_back({"path length 41", longPath, true});
  }
  cases.push_back({"file count 51",
                   {HandHeader(entries(good, 16, 1), 1, 51), stammBlock + HandBlock({"abc"})},
                   true});
  cases.push_back({"data file shorter than the header says",
                   {HandHeader(entries(good, 16, 2), 1), stammBlock + HandBlock({"abc"})},
                   true});
  cases.push_back({"record size no block holds",
                   {HandHeader(entries(good, 12284, 1), 1), stammBlock + HandBlock({"abc"})},
                   true});
  cases.push_back({"record size below 3",
                   {HandHeader(entries(good, 2, 1), 1), stammBlock + HandBlock({"ab"})},
                   true});
  cases.push_back({"record count past the block",
                   {HandHeader(entries(good, 16, 1), 1), stammBlock + HandBlock({"abc"}, 65535)},
                   false});
  {
    std::string block = HandBlock({"abc", "def"});
    PutBe16(block, 2 + 5 + 5, 0xFFFF);
    block[1] = 3;
    cases.push_back({"stored length past the block",
                     {HandHeader(entries(good, 16, 1), 1), stammBlock + block},
                     false});
  }
  cases.push_back(
      {"stored length above the record size",
       {HandHeader(entries(good, 16, 1), 1), stammBlock + HandBlock({"abc", std::string(17, 'x')})},
       false});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(drives.Host('c', "WKOLVAD/MIT"));
    drives.Put('c', "WKOLVAD/MIT/STAMM.DAT", "old master");
    drives.Put('c', "WKOLVAD/MIT/SECOND.DAT", "old second");
    PutSet('C', 0, c.set, kMay1);
    shown.clear();

    RestoreBackup();

    EXPECT_FALSE(RunOk);
    EXPECT_EQ(shown, std::vector<std::string>{kFailed});
    EXPECT_FALSE(DataFileExists("STAMM.DAT"));
    EXPECT_FALSE(DataFileExists("STAMM.$$$"));
    if (c.beforeAnyWrite) {
      EXPECT_EQ(DataFile("SECOND.DAT"), "old second");
    } else {
      // Created anew, and not one record of its damaged block written.
      EXPECT_TRUE(DataFileExists("SECOND.DAT"));
      EXPECT_EQ(DataFile("SECOND.DAT"), "");
    }
    for (char d : {'c', 'd'}) {
      EXPECT_FALSE(std::filesystem::exists(drives.Host(d, "EVIL.DAT")));
      EXPECT_FALSE(std::filesystem::exists(drives.Host(d, "WKOLVAD/EVIL.DAT")));
      EXPECT_FALSE(std::filesystem::exists(drives.Host(d, "WKOLVAD/MIT/EVIL.DAT")));
    }
    EXPECT_FALSE(std::filesystem::exists(drives.Host('c', "WKOLVAD/MIT/SUB")));
    EXPECT_FALSE(SetDataFile.isOpen());
    EXPECT_EQ(GetOpenMode(), 2);
  }
}

}  // namespace
}  // namespace kolva::backuptest
