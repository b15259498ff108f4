// RestoreBackup in process: the files it writes, the counter file, and what a failure, a cancel or
// a damaged set leaves on the drives and shows the user.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backup/progress.h"
#include "backup/restore.h"
#include "backup/setblock.h"
#include "backup/setchooser.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/own_files.h"
#include "restore_fixture.h"
#include "shared/globals.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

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

  RestoreBackup();

  // An empty data folder: the single set is taken without the viewer.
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
  EXPECT_EQ(OpenDescriptors(), descriptorsAtStart);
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
    std::filesystem::remove_all(drives.Host('c', "WKOLVAD/MIT"));
    std::filesystem::create_directories(drives.Host('c', "WKOLVAD/MIT"));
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

  // Data in the folder: the single set is shown before it is opened.
  EXPECT_FALSE(RunOk);
  EXPECT_EQ(shown, (std::vector<std::string>{"viewer", kCancelled}));
  EXPECT_EQ(DataFile("STAMM.DAT"), "old master");
  EXPECT_EQ(DataFile("MITDAT.DAT"), "old members");
  EXPECT_FALSE(DataFileExists("SMALL.DAT"));
  EXPECT_EQ(OpenDescriptors(), descriptorsAtStart);
  EXPECT_EQ(GetOpenMode(), 2);
}

TEST_F(Restore, FailureMidwayKeepsWhatWasRestoredAndDeletesTheMasterRecord) {
  SeedFiles seed;
  SetBytes set = WriteSet(seed.files);
  PutSet('C', 0, set, kMay1);
  // The set is read through once for its check (reads 1 to 5, one per block), then again.
  struct Case {
    const char* fault;
    bool mitdatWhole;  // MITDAT.DAT, the second file, was restored before the failure
  } cases[] = {
      {"create@*\\MIT\\SMALL.DAT:1:5", true},     // creating the third file
      {"write@*\\MIT\\MITDAT.DAT:3:101", false},  // a full disk at its third record
      {"read@*\\MIT00000.001:7:30", false},       // its block cannot be read
      {"read@*\\MIT00000.001:8:100", true},       // the third file's block is short
      // The master record cannot take its place: a rule by its own name matches the rename.
      {"rename@*\\MIT\\STAMM.DAT:1:32", true},
      // Nothing else is done under the name: the rename is its first operation.
      {"any@*\\MIT\\STAMM.DAT:1:5", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    ASSERT_TRUE(RestoreWithFaults({c.fault}));

    EXPECT_FALSE(RunOk);
    EXPECT_EQ(shown, std::vector<std::string>{kFailed});
    EXPECT_FALSE(DataFileExists("STAMM.DAT"));
    EXPECT_FALSE(DataFileExists("STAMM.$$$"));
    if (c.mitdatWhole)
      EXPECT_EQ(DataFile("MITDAT.DAT").size(), 4u * 507);
    else
      EXPECT_LT(DataFile("MITDAT.DAT").size(), 4u * 507);
    EXPECT_EQ(OpenDescriptors(), descriptorsAtStart);
    EXPECT_EQ(GetOpenMode(), 2);
    // The next case starts on an empty data folder again.
    std::filesystem::remove_all(drives.Host('c', "WKOLVAD/MIT"));
    std::filesystem::create_directories(drives.Host('c', "WKOLVAD/MIT"));
  }
}

// A program outside the system cuts the set data file while the restore reads it (at a progress
// step, through the host path): the restore fails as at any unreadable block, without a crash,
// and every record it wrote before is the set's own. A cut inside a page leaves zeros past it,
// which are not taken for records.
TEST_F(Restore, ASetFileCutByAnotherProgramMidwayFailsTheRestoreWithoutACrash) {
  SeedFiles seed;
  SetBytes set = WriteSet(seed.files);
  const std::string mitdat = Record(507, seed.header.substr(0, 14)) + seed.files[1].records[1] +
                             Record(507, "") + seed.files[1].records[3];
  struct Case {
    const char* what;
    std::int32_t step;          // cut after this many records were written
    std::size_t cutTo;          // bytes the set data file keeps
    std::size_t mitdatAtLeast;  // bytes of MITDAT.DAT restored before the failure
  } cases[] = {
      {"to nothing after the master record", 1, 0, 0},
      {"inside MITDAT.DAT's block, in its fourth record", 2, kBlockSize + 600, 3 * 507},
      {"at the last block's start", 8, 4 * kBlockSize, 4 * 507},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutSet('C', 0, set, kMay1);
    const std::string setFile = drives.Host('c', "WSICH-KOLVAD/MIT00000.001");
    std::int32_t steps = 0;
    ProgressDisplay before = SetProgressDisplay([&](std::int32_t, std::string_view) {
      if (++steps == c.step) {
        ASSERT_EQ(truncate(setFile.c_str(), c.cutTo), 0);
      }
    });
    shown.clear();

    RestoreBackup();
    SetProgressDisplay(std::move(before));

    EXPECT_FALSE(RunOk);
    EXPECT_EQ(shown, std::vector<std::string>{kFailed});
    EXPECT_FALSE(DataFileExists("STAMM.DAT"));
    EXPECT_FALSE(DataFileExists("STAMM.$$$"));
    std::string restored = DataFile("MITDAT.DAT");
    EXPECT_GE(restored.size(), c.mitdatAtLeast);
    EXPECT_EQ(restored, mitdat.substr(0, restored.size()));
    EXPECT_EQ(restored.size() % 507, 0u);
    EXPECT_EQ(OpenDescriptors(), descriptorsAtStart);
    std::filesystem::remove_all(drives.Host('c', "WKOLVAD/MIT"));
    std::filesystem::create_directories(drives.Host('c', "WKOLVAD/MIT"));
  }
}

// Every file of the data folder (name and bytes) and which \WKOLVAD\MITALT.nnn folders exist.
std::map<std::string, std::string> DataFolderOf(const TempDriveMap& drives) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(drives.Host('c', "WKOLVAD/MIT")))
    files[e.path().filename().string()] = ReadHostFile(e.path().string());
  for (const auto& e : std::filesystem::directory_iterator(drives.Host('c', "WKOLVAD")))
    if (e.path().filename().string().rfind("MITALT.", 0) == 0)
      files[e.path().filename().string() + "/"] = "";
  return files;
}

void EmptyDataFolder(const TempDriveMap& drives) {
  std::filesystem::remove_all(drives.Host('c', "WKOLVAD/MIT"));
  std::filesystem::create_directories(drives.Host('c', "WKOLVAD/MIT"));
}

// Sets damaged in one place each, the last block included. The whole set is checked, with the
// checker `kolva-tool backup verify` uses, before a file is written: each fails with I 9409 and
// leaves the data folder as it was, an old master record too, in a first installation's empty
// folder as over old data. The restore reads and writes only inside its buffers (the sanitizer
// build runs this too) and writes nothing outside the data folder.
TEST_F(Restore, DamagedSetsAreRefusedBeforeAnyFileIsWritten) {
  const std::string stammBlock = HandBlock({"master"});
  auto entries = [](const std::string& secondPath, std::uint16_t size, std::uint16_t blocks) {
    return std::vector<SetEntry>{Entry("\\WKOLVAD\\MIT\\STAMM.DAT", 3024, false, 1),
                                 Entry(secondPath, size, false, blocks)};
  };
  const std::string good = "\\WKOLVAD\\MIT\\SECOND.DAT";
  struct Case {
    std::string name;
    SetBytes set;
  };
  std::vector<Case> cases;
  for (const char* path : {"D:\\WKOLVAD\\MIT\\EVIL.DAT", "\\WKOLVAD\\MIT\\..\\..\\EVIL.DAT",
                           "\\WKOLVAD\\EVIL.DAT", "\\EVIL.DAT", "\\WKOLVAD\\MIT\\SUB\\EVIL.DAT",
                           "\\WKOLVAD\\MIT\\", "\\WKOLVAD\\MIT\\stamm.$$$"})
    cases.push_back({path, {HandHeader(entries(path, 16, 1), 1), stammBlock + HandBlock({"abc"})}});
  {
    SetBytes longPath{HandHeader(entries(good, 16, 1), 1), stammBlock + HandBlock({"abc"})};
    longPath.header[kSetHeaderFixedSize + kSetEntrySize + 1] = 41;  // length byte of entry 2
    cases.push_back({"path length 41", longPath});
  }
  cases.push_back({"file count 51",
                   {HandHeader(entries(good, 16, 1), 1, 51), stammBlock + HandBlock({"abc"})}});
  cases.push_back({"data file shorter than the header says",
                   {HandHeader(entries(good, 16, 2), 1), stammBlock + HandBlock({"abc"})}});
  cases.push_back({"record size no record buffer holds",
                   {HandHeader(entries(good, 12289, 1), 1), stammBlock + HandBlock({"abc"})}});
  cases.push_back(
      {"record size 0", {HandHeader(entries(good, 0, 1), 1), stammBlock + HandBlock({""})}});
  cases.push_back({"record count past the block",
                   {HandHeader(entries(good, 16, 1), 1), stammBlock + HandBlock({"abc"}, 65535)}});
  {
    std::string block = HandBlock({"abc", "def"});
    PutBe16(block, 2 + 5 + 5, 0xFFFF);
    block[1] = 3;
    cases.push_back({"stored length past the block",
                     {HandHeader(entries(good, 16, 1), 1), stammBlock + block}});
  }
  cases.push_back({"stored length above the record size",
                   {HandHeader(entries(good, 16, 1), 1),
                    stammBlock + HandBlock({"abc", std::string(17, 'x')})}});
  // A file of two blocks: the first full and sound, the last damaged.
  const std::string fullBlock = HandBlock({std::string(6000, 'x'), std::string(6000, 'y')});
  cases.push_back({"the last block's record count past the block",
                   {HandHeader(entries(good, 6000, 2), 1),
                    stammBlock + fullBlock + HandBlock({"abc"}, 65535)}});
  cases.push_back({"the last block zeroed (a bad sector)",
                   {HandHeader(entries(good, 6000, 2), 1),
                    stammBlock + fullBlock + std::string(kBlockSize, '\0')}});

  for (bool oldData : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + (oldData ? ", over old data" : ", into an empty data folder"));
      EmptyDataFolder(drives);
      if (oldData) {
        drives.Put('c', "WKOLVAD/MIT/STAMM.DAT", "old master");
        drives.Put('c', "WKOLVAD/MIT/SECOND.DAT", "old second");
      }
      const auto before = DataFolderOf(drives);
      PutSet('C', 0, c.set, kMay1);
      shown.clear();

      RestoreBackup();

      EXPECT_FALSE(RunOk);
      if (oldData)
        EXPECT_EQ(shown, (std::vector<std::string>{"viewer", kFailed}));
      else
        EXPECT_EQ(shown, std::vector<std::string>{kFailed});
      EXPECT_EQ(DataFolderOf(drives), before);
      for (char d : {'c', 'd'}) {
        EXPECT_FALSE(std::filesystem::exists(drives.Host(d, "EVIL.DAT")));
        EXPECT_FALSE(std::filesystem::exists(drives.Host(d, "WKOLVAD/EVIL.DAT")));
        EXPECT_FALSE(std::filesystem::exists(drives.Host(d, "WKOLVAD/MIT/EVIL.DAT")));
      }
      EXPECT_EQ(OpenDescriptors(), descriptorsAtStart);
      EXPECT_EQ(GetOpenMode(), 2);
    }
  }
}

// The setup restores to give the installation its master record: a sound set that holds none is
// refused before anything is written, instead of a success followed by a stop on the missing
// file. The product's own restore (RestoreFromSetup off) takes such a set.
TEST_F(Restore, ASetWithoutAMasterRecordIsRefusedWhenTheSetupRestores) {
  struct Case {
    const char* name;
    SetBytes set;
  } cases[] = {
      {"other files only",
       WriteSet({{"\\WKOLVAD\\MIT\\SECOND.DAT", 16, false, {Record(16, "A")}}})},
      {"no file at all", WriteSet({})},
  };
  drives.Put('c', "WKOLVAD/ss.dat", std::string(24, '\0'));
  for (const Case& c : cases) {
    for (bool fromSetup : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (fromSetup ? ", from the setup" : ""));
      EmptyDataFolder(drives);
      PutSet('C', 0, c.set, kMay1);
      RestoreFromSetup = fromSetup;
      shown.clear();

      RestoreBackup();

      EXPECT_EQ(RunOk, !fromSetup);
      EXPECT_EQ(shown, std::vector<std::string>{fromSetup ? kFailed : kRestored0C});
      if (fromSetup) {
        EXPECT_TRUE(DataFolderOf(drives).empty());
      }
      EXPECT_EQ(OpenDescriptors(), descriptorsAtStart);
    }
  }
}

// Member files in the data folder and no master record: no first installation. The single set is
// shown; Schließen leaves everything as it was; a choice moves the files the set replaces into a
// folder of their own, one per restore, and leaves the others in place.
TEST_F(Restore, DataInTheFolderAreAskedForAndKept) {
  SeedFiles seed;
  PutSet('C', 0, WriteSet(seed.files), kMay1);
  drives.Put('c', "WKOLVAD/ss.dat", std::string(24, '\0'));
  drives.Put('c', "WKOLVAD/MIT/MITDAT.DAT", "club members");
  drives.Put('c', "WKOLVAD/MIT/KONTO.DAT", "club accounts");
  drives.Put('c', "WKOLVAD/MIT/NOTIZ.TXT", "note");
  const auto before = DataFolderOf(drives);

  answers = {"esc"};
  RestoreBackup();
  EXPECT_FALSE(RunOk);
  EXPECT_EQ(shown, (std::vector<std::string>{"viewer", kCancelled}));
  ASSERT_EQ(viewers.size(), 1u);
  EXPECT_EQ(viewers[0].keys, std::vector<std::int32_t>{0});
  EXPECT_TRUE(viewers[0].choose);
  EXPECT_EQ(viewers[0].currentRow, 1);
  EXPECT_EQ(DataFolderOf(drives), before);

  shown.clear();
  answers = {"enter"};
  RestoreBackup();
  EXPECT_TRUE(RunOk);
  EXPECT_EQ(shown, (std::vector<std::string>{"viewer", kRestored0C}));
  EXPECT_EQ(drives.Get('c', "WKOLVAD/MITALT.001/MITDAT.DAT"), "club members");
  EXPECT_EQ(drives.Get('c', "WKOLVAD/MITALT.001/KONTO.DAT"), "club accounts");
  EXPECT_EQ(DataFile("MITDAT.DAT").size(), 4u * 507);
  EXPECT_EQ(DataFile("STAMM.DAT"), seed.files[0].records[0]);
  EXPECT_EQ(DataFile("NOTIZ.TXT"), "note");
  EXPECT_FALSE(std::filesystem::exists(drives.Host('c', "WKOLVAD/MITALT.001/NOTIZ.TXT")));

  // Once more over what the last restore wrote, its master record included: the first folder
  // keeps the club's files.
  const std::string restoredMitdat = DataFile("MITDAT.DAT");
  shown.clear();
  answers = {"enter"};
  RestoreBackup();
  EXPECT_TRUE(RunOk);
  EXPECT_EQ(drives.Get('c', "WKOLVAD/MITALT.001/MITDAT.DAT"), "club members");
  EXPECT_EQ(drives.Get('c', "WKOLVAD/MITALT.002/MITDAT.DAT"), restoredMitdat);
  EXPECT_EQ(drives.Get('c', "WKOLVAD/MITALT.002/STAMM.DAT"), seed.files[0].records[0]);
}

// The files a restore cut short left beside its own STAMM.$$$ are asked for and kept like any
// other: that marker may stand beside a club's files (a crash after the set was chosen, or a file
// put there), so it never lets a restore write over them.
TEST_F(Restore, TheLeftoversOfARestoreCutShortAreAskedForAndKept) {
  PutSet('C', 0, WriteSet(SeedFiles().files), kMay1);
  drives.Put('c', "WKOLVAD/MIT/STAMM.$$$", "");
  drives.Put('c', "WKOLVAD/MIT/MITDAT.DAT", "club members");
  drives.Put('c', "WKOLVAD/MIT/NOTIZ.TXT", "note");
  answers = {"enter"};

  RestoreBackup();

  EXPECT_TRUE(RunOk);
  EXPECT_EQ(shown, (std::vector<std::string>{"viewer", kRestored0C}));
  EXPECT_EQ(DataFile("MITDAT.DAT").size(), 4u * 507);
  EXPECT_FALSE(DataFileExists("STAMM.$$$"));
  EXPECT_EQ(drives.Get('c', "WKOLVAD/MITALT.001/MITDAT.DAT"), "club members");
  EXPECT_EQ(drives.Get('c', "WKOLVAD/MITALT.001/STAMM.$$$"), "");
  // Not a name of the set: it stays where it is.
  EXPECT_EQ(DataFile("NOTIZ.TXT"), "note");
}

// Whether the data folder holds data, and which files a restore replaces, is told by looking up
// each name, whatever the folder search says; a host that keeps two spellings of one name has both
// kept.
TEST_F(Restore, EveryFileTheSetWouldReplaceIsKeptWhateverTheSearchSays) {
  SeedFiles seed;
  PutSet('C', 0, WriteSet(seed.files), kMay1);
  drives.Put('c', "WKOLVAD/ss.dat", std::string(24, '\0'));
  struct Case {
    const char* name;
    const char* fault;  // "" none
    std::vector<std::pair<std::string, std::string>> club;
  } cases[] = {
      {"a search that finds nothing", "find@*\\MIT\\*:1+:2", {{"MITDAT.DAT", "club members"}}},
      {"a search that runs out", "find@*\\MIT\\*:1+:18", {{"mitdat.dat", "club members"}}},
      {"a search that finds no folder", "find@*\\MIT\\*:1+:3", {{"KONTO.DAT", "accounts"}}},
      {"two spellings of one name",
       "",
       {{"mitdat.dat", "all the club's members"}, {"MITDAT.DAT", "an older copy"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyDataFolder(drives);
    std::filesystem::remove_all(drives.Host('c', "WKOLVAD/MITALT.001"));
    std::filesystem::remove_all(drives.Host('c', "WKOLVAD/MITALT.002"));
    for (const auto& [name, bytes] : c.club) drives.Put('c', "WKOLVAD/MIT/" + name, bytes);
    // Files this process wrote and the test removed may come back under the same identity.
    ForgetOwnFiles();
    answers = {"enter"};
    ASSERT_TRUE(RestoreWithFaults({c.fault}));

    EXPECT_TRUE(RunOk);
    // The single set was asked for: the search alone would have found an empty folder.
    EXPECT_EQ(shown, (std::vector<std::string>{"viewer", kRestored0C}));
    std::multiset<std::string> kept, club;
    for (const char* folder : {"WKOLVAD/MITALT.001", "WKOLVAD/MITALT.002"}) {
      if (!std::filesystem::exists(drives.Host('c', folder))) continue;
      for (const auto& e : std::filesystem::directory_iterator(drives.Host('c', folder)))
        kept.insert(e.path().filename().string() + "=" + ReadHostFile(e.path().string()));
    }
    for (const auto& [name, bytes] : c.club) club.insert(name + "=" + bytes);
    EXPECT_EQ(kept, club);
    EXPECT_EQ(DataFile("MITDAT.DAT").size(), 4u * 507);
  }
}

// A restore that fails after the club's files were moved aside takes away what it wrote and puts
// them back; only when that fails too do they stay aside, and the user is told where.
TEST_F(Restore, AFailureOverTheClubsDataPutsItBack) {
  SeedFiles seed;
  PutSet('C', 0, WriteSet(seed.files), kMay1);
  drives.Put('c', "WKOLVAD/ss.dat", std::string(24, '\0'));
  drives.Put('c', "WKOLVAD/MIT/mitdat.dat", "club members");
  drives.Put('c', "WKOLVAD/MIT/KONTO.DAT", "club accounts");
  drives.Put('c', "WKOLVAD/MIT/NOTIZ.TXT", "note");
  const auto before = DataFolderOf(drives);
  for (const char* fault : {"create@*\\MIT\\SMALL.DAT:1:5", "write@*\\MIT\\KONTO.DAT:2:101",
                            "rename@*\\MIT\\STAMM.DAT:1:32"}) {
    SCOPED_TRACE(fault);
    answers = {"enter"};
    ASSERT_TRUE(RestoreWithFaults({fault}));

    EXPECT_FALSE(RunOk);
    EXPECT_EQ(shown, (std::vector<std::string>{"viewer", kFailed}));
    EXPECT_EQ(DataFolderOf(drives), before);
  }

  // The club's members cannot be moved back: they stay aside, and the folder is named.
  answers = {"enter"};
  ASSERT_TRUE(
      RestoreWithFaults({"create@*\\MIT\\SMALL.DAT:1:5", "rename@*\\MITALT.001\\mitdat.dat:2:5"}));
  EXPECT_FALSE(RunOk);
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "viewer", kFailed,
                       "box Ihre bisherigen Daten liegen im Ordner C:\\WKOLVAD\\MITALT.001."}));
  EXPECT_EQ(drives.Get('c', "WKOLVAD/MITALT.001/mitdat.dat"), "club members");
  EXPECT_FALSE(DataFileExists("MITDAT.DAT"));
  EXPECT_EQ(DataFile("KONTO.DAT"), "club accounts");
  EXPECT_EQ(DataFile("NOTIZ.TXT"), "note");
}

// A data folder that can be entered but not listed, where the club's files have other spellings
// than the set's names: the restore cannot tell whether the names are free, and refuses with
// every file as it was (before, it took them for missing and wrote the set's files beside them).
TEST_F(Restore, ADataFolderThatCannotBeListedIsNeverWrittenTo) {
  if (std::string why = WhyNoUnprivilegedUser(); !why.empty()) GTEST_SKIP() << why;
  PutSet('C', 0, WriteSet(SeedFiles().files), kMay1);
  drives.Put('c', "WKOLVAD/ss.dat", std::string(24, '\0'));
  drives.Put('c', "WKOLVAD/MIT/mitdat.dat", "club members");
  drives.Put('c', "WKOLVAD/MIT/konto.dat", "club accounts");
  const std::string mit = drives.Host('c', "WKOLVAD/MIT");
  const auto before = DataFolderOf(drives);
  GiveToUnprivilegedUser(std::filesystem::path(drives.Host('c')).parent_path().string());
  std::filesystem::permissions(mit, std::filesystem::perms(0311));

  const int seen = RunUnprivileged([&] {
    answers = {"enter"};
    RestoreBackup();
    return (RunOk ? 1 : 0) | (shown == std::vector<std::string>{"viewer", kFailed} ? 2 : 0);
  });

  std::filesystem::permissions(mit, std::filesystem::perms(0755));
  EXPECT_EQ(seen, 2);  // not restored; the single set asked for, then I 9409
  EXPECT_EQ(DataFolderOf(drives), before);
}

// Another program changes the set data file in place after the whole set was checked: what the
// restore writes is what the check judged, or the restore fails.
TEST_F(Restore, ASetChangedUnderTheRestoreIsNeverReportedAsRestored) {
  SeedFiles seed;
  const SetBytes set = WriteSet(seed.files);
  ASSERT_EQ(set.data.size(), 5 * kBlockSize);
  struct Case {
    const char* name;
    std::size_t at;     // offset in the set data file
    std::string bytes;  // written there once the first record is written
    bool over;          // over the club's data (else a first installation)
  } cases[] = {
      {"the last block zeroed", 4 * kBlockSize, std::string(kBlockSize, '\0'), false},
      {"the tail of a block zeroed", 2 * kBlockSize + 10, std::string(kBlockSize - 10, '\0'), true},
      {"a record count lowered", 1 * kBlockSize + 1, std::string(1, '\1'), false},
      {"a stored byte changed", 3 * kBlockSize + 9, std::string(1, '\x55'), true},
  };
  static std::function<void()> change;
  SetMessageProcessor([] {
    if (change) std::exchange(change, nullptr)();
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyDataFolder(drives);
    ForgetOwnFiles();
    if (c.over) drives.Put('c', "WKOLVAD/MIT/mitdat.dat", "club members");
    const auto before = DataFolderOf(drives);
    PutSet('C', 0, set, kMay1);
    change = [&] { PatchHostFile(drives.Host('c', "WSICH-KOLVAD/MIT00000.001"), c.at, c.bytes); };
    shown.clear();
    answers = {"enter"};

    RestoreBackup();

    EXPECT_EQ(change, nullptr);  // the set was changed
    EXPECT_FALSE(RunOk);
    EXPECT_EQ(shown.back(), kFailed);
    if (c.over) {
      EXPECT_EQ(DataFolderOf(drives), before);
    } else {
      EXPECT_FALSE(DataFileExists("STAMM.DAT"));
    }
  }
  SetMessageProcessor(nullptr);
}

// A file that cannot be moved aside fails the restore before it writes; the ones already moved
// go back.
TEST_F(Restore, DataThatCannotBeKeptStayWhereTheyWere) {
  PutSet('C', 0, WriteSet(SeedFiles().files), kMay1);
  drives.Put('c', "WKOLVAD/MIT/MITDAT.DAT", "club members");
  drives.Put('c', "WKOLVAD/MIT/SMALL.DAT", "club small");
  const auto before = DataFolderOf(drives);
  ASSERT_TRUE(RestoreWithFaults({"rename@*\\MITALT.001\\SMALL.DAT:1:5"}));

  EXPECT_FALSE(RunOk);
  EXPECT_EQ(shown, (std::vector<std::string>{"viewer", kFailed}));
  EXPECT_EQ(DataFolderOf(drives), before);
}

}  // namespace
}  // namespace kolva::test
