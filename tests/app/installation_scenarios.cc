// The fixtures are made once per test program: a seed set of 20 members and data of version 4.3
// of 20 members whose bank codes come from the medium's bank list, from kolva-tool; for the
// restore over a club's data, the club's 3,500 members of version 4.3 and its set 4 of 20 members.
#include "installation_scenarios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "backup/backupset.h"
#include "backup/setaside.h"
#include "conversion/data_files.h"
#include "conversion/masterrecord.h"
#include "support/host_files.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

namespace fs = std::filesystem;

// Handed to the tool as the set number; it also has to fit the file name MIT00004.001 that
// RestoreOverClubData dates.
constexpr int kClubSet = 4;
// Sizes both account files and goes to the tool as the record length: the club's file is 100 * 64
// = 6400 bytes, its set's 20 * 64 = 1280.
constexpr int kAccountRecord = 64;

// The data folder under a root that stands for a drive (kolva-tool's layout too).
fs::path DataFolderIn(const fs::path& root) {
  // OnDriveC gives "c/WKOLVAD/MIT"; taking it relative to "c" leaves "WKOLVAD/MIT", which fits
  // under any root that stands for a drive.
  return root / OnDriveC(kDataFolder).lexically_relative("c");
}
const std::string kMasterName = OnDriveC(kMasterFilePath).filename().string();

std::string Fixtures() {
  static TempDir dir("kolva-scenarios");
  static bool made = false;
  if (made) return dir.path();
  // Set before the tools run, so a failing step is reported once, by the first caller; later calls
  // get the same path without a second try.
  made = true;
  ProgramResult seed = RunTool({"mkdata", dir / "seed", "--version", "4.71", "--members", "20",
                                "--banks", "10", "--seed", "1"});
  EXPECT_EQ(seed.status, 0) << seed.err;
  fs::create_directories(dir / "set");
  ProgramResult set = RunTool({"backup", "create", DataFolderIn(dir / "seed"), dir / "set", "0"});
  EXPECT_EQ(set.status, 0) << set.err;
  ProgramResult old = RunTool({"mkdata", dir / "data43", "--version", "4.3", "--members", "20",
                               "--bank-list", SourcePath("media/banks.csv"), "--seed", "3"});
  EXPECT_EQ(old.status, 0) << old.err;
  ProgramResult club = RunTool({"mkdata", dir / "club", "--version", "4.3", "--members", "3500",
                                "--bank-list", SourcePath("media/banks.csv"), "--seed", "7"});
  EXPECT_EQ(club.status, 0) << club.err;
  // fs::remove does not fail when there is no such file, so the name must match the tool's
  // spelling, or the club would quietly keep its master record.
  fs::remove(DataFolderIn(dir / "club") / kMasterName);
  ProgramResult newer = RunTool({"mkdata", dir / "club-set", "--version", "4.71", "--members", "20",
                                 "--banks", "10", "--seed", "9"});
  EXPECT_EQ(newer.status, 0) << newer.err;
  // The club's account file, which its set holds and the seed set does not.
  std::string accounts, setAccounts;
  // Upper-case letters here and lower-case ones below make the two files differ at every byte. 64
  // is no multiple of 23, so neighbouring records differ too: record 0 starts with A, record 1
  // with S (64 % 23 = 18).
  for (int i = 0; i < 100 * kAccountRecord; ++i) accounts += static_cast<char>('A' + i % 23);
  for (int i = 0; i < 20 * kAccountRecord; ++i) setAccounts += static_cast<char>('a' + i % 19);
  WriteHostFile(DataFolderIn(dir / "club") / "KONTO.DAT", accounts);
  // Must be in the folder before the backup below, which is told to take KONTO.DAT into set 4.
  WriteHostFile(DataFolderIn(dir / "club-set") / "KONTO.DAT", setAccounts);
  fs::create_directories(dir / "sets");
  ProgramResult set4 = RunTool({"backup", "create", DataFolderIn(dir / "club-set"), dir / "sets",
                                std::to_string(kClubSet), "--file",
                                "KONTO.DAT:" + std::to_string(kAccountRecord) + ":0"});
  EXPECT_EQ(set4.status, 0) << set4.err;
  return dir.path();
}

std::string Upper(std::string name) {
  // The cast matters: std::toupper is undefined for a negative char, which a byte above 127 can
  // be.
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return name;
}

// The files of a folder by name in upper case (empty when it is none).
DataFiles FolderByUpperName(const fs::path& folder) {
  // Subfolders are left out, and two names that differ only in case would share one entry, the one
  // read last winning.
  DataFiles files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& e : fs::directory_iterator(folder))
    if (!e.is_directory()) files[Upper(e.path().filename().string())] = ReadHostFile(e.path());
  return files;
}

// The data of the seed set (0) and of the club's set, by name as they are restored.
const DataFiles& SetFiles(int number) {
  // Both folders are read on the first call, whichever set is asked for; any number but 0 yields
  // the club's set.
  static const DataFiles seed = FolderByUpperName(DataFolderIn(Fixtures() + "/seed"));
  static const DataFiles club = FolderByUpperName(DataFolderIn(Fixtures() + "/club-set"));
  return number == 0 ? seed : club;
}

// The medium's seed set replaced by the small one.
void SmallSeedSet(Sandbox& box) {
  // Data file and index change together, so the medium never mixes files of two sets; the copies
  // take over the existing names.
  for (const char* name : {"MIT00000.W01", "MIT00000.001"})
    fs::copy_file(Fixtures() + "/set/" + name, box.Medium() + "/" + name,
                  fs::copy_options::overwrite_existing);
}

void FirstInstallation(Sandbox& box) {
  SmallSeedSet(box);
}

void UpdateFrom43(Sandbox& box) {
  SmallSeedSet(box);
  fs::copy(Fixtures() + "/data43", box.DriveRoot('C'), fs::copy_options::recursive);
}

void RestoreOverClubData(Sandbox& box) {
  SmallSeedSet(box);
  // Comes after SmallSeedSet, whose copy gives the file a fresh time. Set 4 is dated four days
  // later below, which makes it the newer one.
  SetHostTime(box.Medium() + "/MIT00000.001", LocalTime(2024, 5, 1, 9, 0, 0));
  fs::path product = OnDriveC(kProductFolder).lexically_relative("c");
  // Only the product folder is taken over, master record already missing; fs::copy makes the
  // target folder itself but not its parents.
  fs::copy(fs::path(Fixtures()) / "club" / product, box.DriveRoot('C') / product,
           fs::copy_options::recursive);
  std::string sets =
      (box.DriveRoot('C') / OnDriveC(kBackupFolder).lexically_relative("c")).string();
  fs::create_directories(sets);
  fs::copy(Fixtures() + "/sets", sets, fs::copy_options::recursive);
  SetHostTime(sets + "/MIT00004.001", LocalTime(2024, 5, 5, 9, 0, 0));
}

// How the data folder differs from `want` by names in any case: "" when alike; `others` may hold
// files beyond want's.
std::string FolderDiffers(const DataFiles& folder, const DataFiles& want, const DataFiles* others) {
  // Wanted files are checked first, so a missing or changed one is reported ahead of any extra
  // file.
  for (const auto& [name, bytes] : want) {
    auto it = folder.find(name);
    if (it == folder.end()) return name + " missing";
    if (it->second != bytes) return name + " differs";
  }
  for (const auto& [name, bytes] : folder)
    if (!want.count(name)) {
      // With no `others` the iterator stays unset; the test below looks at `others` first and so
      // never compares it.
      auto other = others ? others->find(name) : DataFiles::const_iterator{};
      // An extra file passes only with the bytes `others` has for it. Over the seed set the club's
      // KONTO.DAT may stay; over set 4, which has its own, it counts as differing.
      if (!others || other == others->end() || other->second != bytes) return name + " foreign";
    }
  return "";
}

}  // namespace

// The path must start with a backslash, as the letter c is put straight before it. The closing
// separator has to go, or filename() would be empty for the callers that take the last part.
fs::path OnDriveC(std::string_view path) {
  std::string rel = "c";
  for (char ch : path) rel += ch == '\\' ? '/' : ch;
  if (rel.back() == '/') rel.pop_back();
  return fs::path(rel).lexically_normal();
}

const Scenario kClubRestore = {"restore over a club's data", RestoreOverClubData};

const DataFiles& ClubFiles() {
  // Read from the fixture, not from a box, so the reference stays the same whatever a run does to
  // its drives.
  static const DataFiles files = FolderByUpperName(DataFolderIn(Fixtures() + "/club"));
  return files;
}

std::string ClubFileLost(const std::string& drives) {
  fs::path product = fs::path(drives) / OnDriveC(kProductFolder);
  const std::string data = Upper(OnDriveC(kDataFolder).filename().string());
  const std::string kept = Upper(OnDriveC(kKeptDataFolderStem).filename().string());
  std::vector<DataFiles> folders;
  if (fs::is_directory(product))
    for (const auto& e : fs::directory_iterator(product)) {
      std::string name = Upper(e.path().filename().string());
      // rfind from position 0 is a prefix test, so MITALT.001 and MITALT.002 both count as kept
      // folders.
      if (e.is_directory() && (name == data || name.rfind(kept, 0) == 0))
        folders.push_back(FolderByUpperName(e.path()));
    }
  for (const auto& [name, bytes] : ClubFiles()) {
    // One folder with the unchanged bytes is enough, and different files may be found in different
    // folders: a file changed in MIT is not lost while a MITALT folder still has it.
    bool kept = std::any_of(folders.begin(), folders.end(), [&](const DataFiles& f) {
      auto it = f.find(name);
      return it != f.end() && it->second == bytes;
    });
    if (!kept) return name + " lost";
  }
  return "";
}

std::string SuccessOverForeignData(const ScriptedRun& r, const std::string& drives) {
  std::vector<int> chosen;
  bool success = ShowedClosing(r);
  // A negative number means that the window names no restored set.
  for (const auto& e : r.Of("window", "Tinfofrm"))
    if (int set = RestoredSetOf(TextOf(e, "Label1")); set >= 0) {
      success = true;
      chosen.push_back(set);
    }
  if (!success) return "";
  // The closing information alone does not say which set was restored, so either may match.
  if (chosen.empty()) chosen = {0, kClubSet};
  DataFiles folder = FolderByUpperName(DataFolderIn(fs::path(drives) / "c"));
  std::string club = FolderDiffers(folder, ClubFiles(), nullptr);
  if (club.empty()) return "";
  std::string why = "the data folder is not the club's (" + club + ")";
  for (int set : chosen) {
    // The first matching set settles it; otherwise each mismatch is added to the reason, which
    // ends up naming every comparison made.
    std::string differs = FolderDiffers(folder, SetFiles(set), &ClubFiles());
    if (differs.empty()) return "";
    why += ", nor set " + std::to_string(set) + "'s (" + differs + ")";
  }
  return why;
}

std::string ClubRerunShortfall(const AnsweredRun& rerun, const std::string& drives) {
  if (!rerun.settled) return "rerun still asking";
  // Looked at before status and closing text, so a lost club file is reported even when the rerun
  // failed as well.
  std::string lost = ClubFileLost(drives);
  if (!lost.empty()) return "the club's " + lost;
  std::string foreign = SuccessOverForeignData(rerun.run, drives);
  if (!foreign.empty()) return foreign;
  if (rerun.run.status != 0) return "rerun status " + std::to_string(rerun.run.status);
  if (!ShowedClosing(rerun.run)) return "rerun without the closing information";
  return "";
}

const Scenario kScenarios[2] = {{"first installation", FirstInstallation},
                                {"update from 4.3", UpdateFrom43}};

bool ShowedClosing(const ScriptedRun& r) {
  // The whole text must be equal; other information windows of the same class do not count.
  for (const auto& e : r.Of("window", "Tinfofrm"))
    if (TextOf(e, "Label1") == kClosingText) return true;
  return false;
}

AnsweredRun RunInBox(Sandbox& box, std::vector<std::string>& windows,
                     const std::vector<std::string>& args, std::size_t maxWindows,
                     const AnswerChoices& choices) {
  std::string drives = box.Root() + "/drives";
  std::string saved = box.Root() + "/drives-before";
  // A copy left by an earlier call in this box would make the fs::copy below fail on files that
  // already exist.
  RemoveTree(saved);
  fs::copy(drives, saved, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  bool first = true;
  return RunAnswering(
      windows, maxWindows,
      [&](const std::string& script) {
        // The first try uses the drives as they lie. Each later one starts the program afresh, so
        // the changes of the try before must be undone first.
        if (!first) {
          RemoveTree(drives);
          fs::copy(saved, drives, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        }
        first = false;
        return box.Run(script, args);
      },
      choices);
}

DataFiles DataOf(const std::string& drives) {
  DataFiles files;
  fs::path mit = DataFolderIn(fs::path(drives) / "c");
  if (!fs::is_directory(mit)) return files;
  // Unlike FolderByUpperName this goes into subfolders and keeps the host's spelling, so
  // DataDifference sees a change of case as a different file.
  for (const auto& e : fs::recursive_directory_iterator(mit))
    if (!e.is_directory())
      files[fs::relative(e.path(), mit).string()] = ReadHostFile(e.path().string());
  return files;
}

std::string DataDifference(const DataFiles& now, const DataFiles& want) {
  // Goes by name, with extra files last: wanting A and B but finding A and C gives "B missing",
  // not "C left over".
  for (const auto& [name, bytes] : want) {
    auto it = now.find(name);
    if (it == now.end()) return name + " missing";
    if (it->second != bytes) return name + " differs";
  }
  for (const auto& [name, bytes] : now)
    if (!want.count(name)) return name + " left over";
  return "";
}

std::string RerunShortfall(const AnsweredRun& rerun, const DataFiles& now, const DataFiles& clean) {
  if (!rerun.settled) return "rerun still asking";
  if (rerun.run.status != 0) return "rerun status " + std::to_string(rerun.run.status);
  if (!ShowedClosing(rerun.run)) return "rerun without the closing information";
  // `clean` should come from DataOf too, as names are compared with their case and subfolder.
  std::string difference = DataDifference(now, clean);
  return difference.empty() ? "" : "data: " + difference;
}

}  // namespace kolva::test
