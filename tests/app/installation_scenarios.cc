// The fixtures are made once per test program: a seed set of 20 members and data of version 4.3
// of 20 members whose bank codes come from the medium's bank list, from kolva-tool.
#include "installation_scenarios.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/host_files.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

namespace fs = std::filesystem;

// Built on the first call; later calls return the same directory, which lives until the program
// ends. The flag is set before the tools run, so a failing tool is reported once and not run
// again. The seed data are first made as plain files and then packed as set 0, the number in the
// names SmallSeedSet copies.
std::string Fixtures() {
  static TempDir dir("kolva-scenarios");
  static bool made = false;
  if (made) return dir.path();
  made = true;
  ProgramResult seed = RunTool({"mkdata", dir / "seed", "--version", "4.71", "--members", "20",
                                "--banks", "10", "--seed", "1"});
  EXPECT_EQ(seed.status, 0) << seed.err;
  fs::create_directories(dir / "set");
  ProgramResult set = RunTool({"backup", "create", dir / "seed/WKOLVAD/MIT", dir / "set", "0"});
  EXPECT_EQ(set.status, 0) << set.err;
  ProgramResult old = RunTool({"mkdata", dir / "data43", "--version", "4.3", "--members", "20",
                               "--bank-list", SourcePath("media/banks.csv"), "--seed", "3"});
  EXPECT_EQ(old.status, 0) << old.err;
  return dir.path();
}

// The medium's seed set replaced by the small one.
void SmallSeedSet(Sandbox& box) {
  // Header and data file belong to one set and are replaced together. Without overwrite_existing
  // the copy would throw on a file already there.
  for (const char* name : {"MIT00000.W01", "MIT00000.001"})
    fs::copy_file(Fixtures() + "/set/" + name, box.Medium() + "/" + name,
                  fs::copy_options::overwrite_existing);
}

void FirstInstallation(Sandbox& box) {
  SmallSeedSet(box);
}

// Copies the contents of data43 into the root of drive C. Existing folders are merged, but a file
// already there makes fs::copy throw, so the drive must not hold these data yet.
void UpdateFrom43(Sandbox& box) {
  SmallSeedSet(box);
  fs::copy(Fixtures() + "/data43", box.DriveRoot('C'), fs::copy_options::recursive);
}

}  // namespace

const Scenario kScenarios[2] = {{"first installation", FirstInstallation},
                                {"update from 4.3", UpdateFrom43}};

bool ShowedClosing(const ScriptedRun& r) {
  for (const auto& e : r.Of("window", "Tinfofrm"))
    if (TextOf(e, "Label1") == kClosingText) return true;
  return false;
}

// The drives are left as the last run made them, so the caller can read its result there.
AnsweredRun RunInBox(Sandbox& box, std::vector<std::string>& windows,
                     const std::vector<std::string>& args, std::size_t maxWindows) {
  std::string drives = box.Root() + "/drives";
  std::string saved = box.Root() + "/drives-before";
  // A copy left by an earlier call would make the next fs::copy throw.
  RemoveTree(saved);
  // copy_symlinks keeps a link in the drive map a link, instead of copying what it points to.
  fs::copy(drives, saved, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  bool first = true;
  return RunAnswering(windows, maxWindows, [&](const std::string& script) {
    // The first run finds the drives as the caller laid them out; each repeat must not see what
    // the run before it wrote.
    if (!first) {
      RemoveTree(drives);
      fs::copy(saved, drives, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    first = false;
    return box.Run(script, args);
  });
}

DataFiles DataOf(const std::string& drives) {
  DataFiles files;
  fs::path mit = fs::path(drives) / "c/WKOLVAD/MIT";
  // A run may end before the folder exists: that gives an empty map, where the iterator would
  // throw.
  if (!fs::is_directory(mit)) return files;
  for (const auto& e : fs::recursive_directory_iterator(mit))
    if (!e.is_directory())
      files[fs::relative(e.path(), mit).string()] = ReadHostFile(e.path().string());
  return files;
}

// Wanted files are checked first, in name order, so a leftover is named only when they all match:
// with A and B wanted and A and C present, the answer is "B missing".
std::string DataDifference(const DataFiles& now, const DataFiles& want) {
  for (const auto& [name, bytes] : want) {
    auto it = now.find(name);
    if (it == now.end()) return name + " missing";
    if (it->second != bytes) return name + " differs";
  }
  for (const auto& [name, bytes] : now)
    if (!want.count(name)) return name + " left over";
  return "";
}

// The checks go from the run to its data, so the first shortfall names the earliest stage that
// failed; files are compared only after a run that finished properly.
std::string RerunShortfall(const AnsweredRun& rerun, const DataFiles& now, const DataFiles& clean) {
  if (!rerun.settled) return "rerun still asking";
  if (rerun.run.status != 0) return "rerun status " + std::to_string(rerun.run.status);
  if (!ShowedClosing(rerun.run)) return "rerun without the closing information";
  std::string difference = DataDifference(now, clean);
  return difference.empty() ? "" : "data: " + difference;
}

}  // namespace kolva::test
