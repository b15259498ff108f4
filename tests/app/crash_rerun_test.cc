// Crash and rerun: kolva-setup killed with SIGKILL between two of its file operations, at moments
// spread evenly over a clean run, for an update over data of version 4.3 (the conversion) and for a
// first installation (the restore of the seed set), then run again in the same drive map. Whatever
// the moment, the rerun must reach the product's data of an uninterrupted run, byte for byte: every
// file of \WKOLVAD\MIT (the master record, the member and bank files and their indexes), and it
// must end with the closing information.
//
// A moment is the N-th file operation as --fault any:N counts them (every open, create, read,
// write, seek, close, mkdir, delete and find of the platform layer): the fault layer's own kill
// (--fault any:N:kill) ends the run by SIGKILL on entry to that operation, so operations 1 to N-1
// are done and N has not started. The moments are the same in every run of the test, on every
// architecture and under the sanitizers; a kill before the first change of the data is as good a
// moment as one in the middle of a conversion pass, and only the rerun's result is judged.
//
// The restore over a club's data (its master record missing) is judged by what it keeps: after the
// kill and after the rerun, every byte of each of the club's files is still on the drive, in the
// data folder or in a folder a restore moved it into, and the rerun's success messages stand over
// the club's data or the chosen set's, never over others.
//
// The restore writes the master record last, under a name of its own that becomes STAMM.DAT when
// every other file is complete: the setup restores only when STAMM.DAT is missing, so a master
// record written first (as sets list it) made a rerun after a kill in the restore keep
// half-restored data as complete data.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "installation_scenarios.h"
#include "setup_harness.h"
#include "support/host_files.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

constexpr long long kMoments = KOLVA_CRASH_MOMENTS;  // moments killed in each scenario
// Each scenario's moments are cut into shards that ctest runs side by side: shard s of kShards
// takes the moments from kMoments * s / kShards on, up to the next shard's first; each shard makes
// the uninterrupted run again for its count of file operations.
constexpr int kShards = 4;

bool InShard(long long moment, int shard) {
  return moment >= kMoments * shard / kShards && moment < kMoments * (shard + 1) / kShards;
}

std::string ShardName(int shard) {
  return "_Shard" + std::to_string(shard);
}

// The operations a shard kills at: its moments, spread evenly over a clean run's `operations`.
std::vector<long long> MomentsOf(long long operations, int shard) {
  std::vector<long long> at;
  for (long long i = 0; i < kMoments; ++i)
    if (InShard(i, shard)) at.push_back(1 + i * (operations - 1) / (kMoments - 1));
  return at;
}
// A rule that never fires makes the run count its file operations (the exit event's "faults").
const char kCountingRule[] = "any:1000000000:5";
const char kKillNote[] = "kolva: fault kill at ";

// Runs the installation of the box as Sandbox::Run does, killed on entry to operation n. Its
// transcript is not read: a kill may end it in the middle of a line.
ProgramResult RunKilled(Sandbox& box, const std::vector<std::string>& windows, long long n,
                        const AnswerChoices& choices = {}) {
  WriteHostFile(box.Root() + "/killed.txt", ScriptAnswering(windows, choices));
  ProgramCall call;
  call.args = {KOLVA_SETUP_BIN,
               "--drives",
               box.Root() + "/drives",
               "--script",
               box.Root() + "/killed.txt",
               "--fast",
               "--sound",
               "none",
               "--mutex-dir",
               box.MutexDir(),
               "--fault",
               "any:" + std::to_string(n) + ":kill"};
  call.workDir = box.Medium();
  call.env = {{"QT_QPA_PLATFORM", "offscreen"}};
  return RunProgram(call);
}

// Where the fault layer killed the run (the rest of its note's line), or nothing when the run was
// not killed by it.
std::optional<std::string> KilledAt(const ProgramResult& killed) {
  auto note = killed.err.find(kKillNote);
  if (killed.status != 128 + 9 || note == std::string::npos) return std::nullopt;
  std::string at = killed.err.substr(note + sizeof kKillNote - 1);
  return at.substr(0, at.find('\n'));
}

// (scenario, shard)
class CrashRerun : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(CrashRerun, EveryMomentReachesTheDataOfAnUninterruptedRun) {
  const Scenario& scenario = kScenarios[std::get<0>(GetParam())];
  const int shard = std::get<1>(GetParam());

  // The uninterrupted run: its data, its file operations and the answers it needs.
  std::vector<std::string> windows = {"Tsetupfrm"};
  DataFiles clean;
  long long operations = 0;
  {
    Sandbox box;
    scenario.prepare(box);
    AnsweredRun r = RunInBox(box, windows, {"--fault", kCountingRule});
    ASSERT_TRUE(r.settled);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_TRUE(ShowedClosing(r.run));
    clean = DataOf(box.Root() + "/drives");
    // The master record and the member and bank files with their indexes.
    ASSERT_EQ(clean.size(), 7u);
    ASSERT_FALSE(r.run.Of("exit").empty());
    operations = r.run.Of("exit").back()["faults"].toArray()[0].toInteger();
  }
  ASSERT_GE(operations, kMoments);

  // Each moment: killed there, then the installation again over what it left.
  std::map<std::string, int> outcomes;  // what the reruns reached, with how many moments
  for (long long n : MomentsOf(operations, shard)) {
    Sandbox box;
    scenario.prepare(box);
    // Up to the moment the run is the uninterrupted one: the same answers take it there.
    ProgramResult killed = RunKilled(box, windows, n);
    std::optional<std::string> at = KilledAt(killed);
    ASSERT_TRUE(at) << scenario.name << ": the run ended before operation " << n << " with status "
                    << killed.status << "\n"
                    << killed.err;
    std::string moment = std::string(scenario.name) + ": killed before operation " +
                         std::to_string(n) + " of " + std::to_string(operations) + " (" + *at + ")";

    std::vector<std::string> rerunWindows = windows;
    AnsweredRun rerun = RunInBox(box, rerunWindows);
    std::string outcome = RerunShortfall(rerun, DataOf(box.Root() + "/drives"), clean);
    EXPECT_EQ(outcome, "") << moment << ", then run again\n" << rerun.run.err;
    ++outcomes[outcome.empty() ? "the clean run's data" : outcome];
  }

  std::cout << scenario.name << ": " << operations << " file operations, moments of shard " << shard
            << " of " << kMoments << " killed\n";
  for (const auto& [outcome, count] : outcomes)
    std::cout << "  " << count << "  " << outcome << "\n";
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  return (std::get<0>(info.param) == 0 ? "FirstInstallation" : "UpdateFrom43") +
         ShardName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Runs, CrashRerun,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Range(0, kShards)),
                         CaseName);

// The killed run takes the preselected set, the club's, or the seed set in the first row, which
// lacks one of the club's files; the rerun always takes the preselected one.
struct ClubCrashCase {
  const char* name;
  AnswerChoices choices;  // of the killed run
};

// (case, shard)
class CrashRerunOverClubData : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(CrashRerunOverClubData, EveryMomentKeepsEveryByteOfTheClubsFiles) {
  const ClubCrashCase kCases[] = {
      {"the club's set", {}},
      {"the seed set, then the club's", {{"Tbtabfrm", "Tbtabfrm row 1\nTbtabfrm key Enter\n"}}},
  };
  const ClubCrashCase& c = kCases[std::get<0>(GetParam())];
  const int shard = std::get<1>(GetParam());
  const Scenario& scenario = kClubRestore;
  std::vector<std::string> windows = {"Tsetupfrm"};
  long long operations = 0;
  {
    Sandbox box;
    scenario.prepare(box);
    AnsweredRun r = RunInBox(box, windows, {"--fault", kCountingRule}, 40, c.choices);
    ASSERT_EQ(ClubRerunShortfall(r, box.Root() + "/drives"), "") << r.run.err;
    ASSERT_FALSE(r.run.Of("window", "Tbtabfrm").empty());
    ASSERT_FALSE(r.run.Of("exit").empty());
    operations = r.run.Of("exit").back()["faults"].toArray()[0].toInteger();
  }
  ASSERT_GE(operations, kMoments);

  std::map<std::string, int> outcomes;
  for (long long n : MomentsOf(operations, shard)) {
    Sandbox box;
    scenario.prepare(box);
    ProgramResult killed = RunKilled(box, windows, n, c.choices);
    std::optional<std::string> at = KilledAt(killed);
    ASSERT_TRUE(at) << scenario.name << ": the run ended before operation " << n << " with status "
                    << killed.status << "\n"
                    << killed.err;
    std::string moment = std::string(scenario.name) + ", " + c.name + ": killed before operation " +
                         std::to_string(n) + " of " + std::to_string(operations) + " (" + *at + ")";
    const std::string drives = box.Root() + "/drives";
    std::string lost = ClubFileLost(drives);
    EXPECT_EQ(lost, "") << moment;

    std::vector<std::string> rerunWindows = {"Tsetupfrm"};
    AnsweredRun rerun = RunInBox(box, rerunWindows);
    std::string outcome = ClubRerunShortfall(rerun, drives);
    EXPECT_EQ(outcome, "") << moment << ", then run again\n" << rerun.run.err;
    ++outcomes[!lost.empty()     ? "killed: the club's " + lost
               : outcome.empty() ? "every club file kept"
                                 : outcome];
  }
  std::cout << scenario.name << ", " << c.name << ": " << operations
            << " file operations, moments of shard " << shard << " of " << kMoments << " killed\n";
  for (const auto& [outcome, count] : outcomes)
    std::cout << "  " << count << "  " << outcome << "\n";
}

INSTANTIATE_TEST_SUITE_P(Runs, CrashRerunOverClubData,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Range(0, kShards)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return std::string(std::get<0>(info.param) == 0 ? "ClubsSet"
                                                                           : "SeedSetThenClubs") +
                                  ShardName(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace kolva::test
