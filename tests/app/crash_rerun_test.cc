// Crash and rerun: kolva-setup killed with SIGKILL between two of its file operations, at moments
// spread evenly over a clean run, for an update over data of version 4.3 (the conversion) and for a
// first installation (the restore of the seed set), then run again in the same drive map. Whatever
// the moment, the rerun must reach the product's data of an uninterrupted run, byte for byte: every
// file of \WKOLVAD\MIT (the master record, the member and bank files and their indexes), and it
// must end with the closing information.
//
// A moment is the N-th file operation as --fault any:N counts them (every open, create, read,
// write, seek, close, mkdir, delete and find of the platform layer): the run is stopped on entry to
// the platform's fault counter by a breakpoint and killed there, so operations 1 to N-1 are done
// and N has not started. The moments are the same in every run of the test; a kill before the
// first change of the data is as good a moment as one in the middle of a conversion pass, and only
// the rerun's result is judged.
//
// The restore writes the master record last, under a name of its own that becomes STAMM.DAT when
// every other file is complete: the setup restores only when STAMM.DAT is missing, so a master
// record written first (as sets list it) made a rerun after a kill in the restore keep
// half-restored data as complete data.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "installation_scenarios.h"
#include "killed_run.h"
#include "setup_harness.h"
#include "support/host_files.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxAttempts = 8;  // reruns of one moment while the answers are found
constexpr long long kMoments = KOLVA_CRASH_MOMENTS;  // moments killed in each scenario
// A rule that never fires makes the run count its file operations (the exit event's "faults").
const char kCountingRule[] = "any:1000000000:5";
// The platform's fault counter, called on entry to every file operation while a rule is set:
// kolva::faults_detail::Count(FileOp, std::string_view, std::string_view).
const char kOperationCounter[] =
    "_ZN5kolva13faults_detail5CountENS_6FileOpESt17basic_string_viewIcSt11char_traitsIcEES5_";
const char* const kOperationNames[] = {"open",  "create", "read",   "write", "seek",
                                       "close", "mkdir",  "delete", "find"};

// What the scripted user answers in each window a run may wait in: the way on to the end of the
// installation.
std::string Answer(const std::string& window) {
  static const std::map<std::string, std::string> kAnswers = {
      {"Tsetupfrm", "click k_ok"},
      {"Tinfofrm", "key Enter"},
      {"message", "key Enter"},
      {"Tfragefrm", "key Enter"},
      {"Thilfefrm", "key Enter"},
      {"Tinputzeiglwsfrm", "click button_ok"},
      {"Tsetupzeiglwsfrm", "click button_ok"},
      {"Tbtabfrm", "key Enter"}};
  auto it = kAnswers.find(window);
  return it == kAnswers.end() ? "" : window + " " + it->second + "\n";
}

// The product's data: every file under \WKOLVAD\MIT on drive C, by name.
using DataFiles = std::map<std::string, std::string>;

DataFiles DataOf(const std::string& drives) {
  DataFiles files;
  fs::path mit = fs::path(drives) / "c/WKOLVAD/MIT";
  if (!fs::is_directory(mit)) return files;
  for (const auto& e : fs::recursive_directory_iterator(mit))
    if (!e.is_directory())
      files[fs::relative(e.path(), mit).string()] = ReadHostFile(e.path().string());
  return files;
}

// The first data file that is not as in `want`, "" when all are.
std::string FirstDifference(const DataFiles& now, const DataFiles& want) {
  for (const auto& [name, bytes] : want) {
    auto it = now.find(name);
    if (it == now.end()) return name + " missing";
    if (it->second != bytes) return name + " differs";
  }
  for (const auto& [name, bytes] : now)
    if (!want.count(name)) return name + " left over";
  return "";
}

std::string ScriptOf(const std::vector<std::string>& windows) {
  std::string script;
  for (const auto& w : windows) script += Answer(w);
  return script;
}

// Runs the installation in the box, answering each window it waits in: the windows of `windows`
// first; where the run waits in another one, the drive map is laid back as it was before the run
// and the run repeated with the answers up to there and that window. `windows` keeps the answers
// that were needed.
ScriptedRun RunAnswering(Sandbox& box, std::vector<std::string>& windows,
                         const std::vector<std::string>& args = {}) {
  std::string drives = box.Root() + "/drives";
  std::string saved = box.Root() + "/drives-before";
  RemoveTree(saved);
  fs::copy(drives, saved, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0) {
      RemoveTree(drives);
      fs::copy(saved, drives, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    ScriptedRun r = box.Run(ScriptOf(windows), args);
    auto errors = r.Of("script-error");
    if (errors.empty() || (r.status != 3 && r.status != 4) || attempt >= kMaxAttempts) return r;
    // "W waits and the script has no step left", "W is waiting, not V": W waits at that line.
    std::string reason = errors[0]["reason"].toString().toStdString();
    std::string waiting = reason.substr(0, reason.find(' '));
    if (Answer(waiting).empty()) return r;
    if (r.status == 3) windows.resize(static_cast<std::size_t>(errors[0]["line"].toInt() - 1));
    windows.push_back(waiting);
  }
}

// The call that runs the installation of the box as Sandbox::Run does, for a killed run.
ProgramCall InstallationCall(Sandbox& box, const std::vector<std::string>& windows,
                             const std::string& name) {
  WriteHostFile(box.Root() + "/" + name + ".txt", ScriptOf(windows));
  ProgramCall call;
  call.args = {KOLVA_SETUP_BIN,
               "--drives",
               box.Root() + "/drives",
               "--script",
               box.Root() + "/" + name + ".txt",
               "--transcript",
               box.Root() + "/" + name + ".jsonl",
               "--fast",
               "--sound",
               "none",
               "--mutex-dir",
               box.MutexDir(),
               "--fault",
               kCountingRule};
  call.workDir = box.Medium();
  call.env = {{"QT_QPA_PLATFORM", "offscreen"}};
  return call;
}

class CrashRerun : public ::testing::TestWithParam<int> {};

TEST_P(CrashRerun, EveryMomentReachesTheDataOfAnUninterruptedRun) {
  const Scenario& scenario = kScenarios[GetParam()];

  // The uninterrupted run: its data, its file operations and the answers it needs.
  std::vector<std::string> windows = {"Tsetupfrm"};
  DataFiles clean;
  long long operations = 0;
  {
    Sandbox box;
    scenario.prepare(box);
    ScriptedRun r = RunAnswering(box, windows, {"--fault", kCountingRule});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(ShowedClosing(r));
    clean = DataOf(box.Root() + "/drives");
    // The master record and the member and bank files with their indexes.
    ASSERT_EQ(clean.size(), 7u);
    ASSERT_FALSE(r.Of("exit").empty());
    operations = r.Of("exit").back()["faults"].toArray()[0].toInteger();
  }
  ASSERT_GE(operations, kMoments);

  // Each moment: killed there, then the installation again over what it left.
  std::map<std::string, int> outcomes;  // what the reruns reached, with how many moments
  for (long long i = 0; i < kMoments; ++i) {
    const long long n = 1 + i * (operations - 1) / (kMoments - 1);
    Sandbox box;
    scenario.prepare(box);
    KilledRun killed =
        RunKilledAtCall(InstallationCall(box, windows, "killed"), kOperationCounter, n);
    if (!killed.supported) GTEST_SKIP() << "runs cannot be traced here";
    ASSERT_TRUE(killed.killed) << scenario.name << ": the run ended before operation " << n
                               << " with status " << killed.status;
    std::string moment = std::string(scenario.name) + ": killed before operation " +
                         std::to_string(n) + " of " + std::to_string(operations) + " (" +
                         kOperationNames[killed.firstArgument % 9] + " " + killed.text + ")";

    std::vector<std::string> rerunWindows = windows;
    ScriptedRun rerun = RunAnswering(box, rerunWindows);
    std::string difference = FirstDifference(DataOf(box.Root() + "/drives"), clean);
    std::string outcome = rerun.status != 0       ? "rerun status " + std::to_string(rerun.status)
                          : !ShowedClosing(rerun) ? "rerun without the closing information"
                          : !difference.empty()   ? "data: " + difference
                                                  : "";
    EXPECT_EQ(outcome, "") << moment << ", then run again\n" << rerun.err;
    ++outcomes[outcome.empty() ? "the clean run's data" : outcome];
  }

  std::cout << scenario.name << ": " << operations << " file operations, " << kMoments
            << " moments killed\n";
  for (const auto& [outcome, count] : outcomes)
    std::cout << "  " << count << "  " << outcome << "\n";
}

std::string CaseName(const ::testing::TestParamInfo<int>& info) {
  return info.param == 0 ? "FirstInstallation" : "UpdateFrom43";
}

INSTANTIATE_TEST_SUITE_P(Runs, CrashRerun, ::testing::Values(0, 1), CaseName);

}  // namespace
}  // namespace kolva::test
