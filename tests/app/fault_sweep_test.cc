// The fault sweep: every file operation of a clean run made to fail in turn (--fault any:N:CODE),
// for a first installation and for an update over data of version 4.3. Each run must end by
// itself, tell the user when it did not reach the clean run's result, never close with the
// success information over incomplete files, and leave the files of the steps it did not reach as
// they were.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "conversion/masterrecord.h"
#include "installation_scenarios.h"
#include "setup_harness.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxAttempts = 16;   // runs of one fault while the answers are found
constexpr int kMaxAnswers = 1000;  // more dialogs than this in one run is a loop
constexpr int kCodes[] = {5, 32, 101};

// What the scripted user answers in each window a run may wait in: the way on towards the end
// of the run. A question is cancelled: its "no" may ask again (no set found: look on the same
// drive once more).
std::string Answer(const std::string& window) {
  static const std::map<std::string, std::string> kAnswers = {
      {"Tsetupfrm", "click k_ok"},
      {"Tinfofrm", "key Enter"},
      {"message", "key Enter"},
      {"Tfragefrm", "key Esc"},
      {"Thilfefrm", "key Enter"},
      {"Tdatensicherlwfrm", "click abbrechen"},
      {"Tinputzeiglwsfrm", "click button_ok"},
      {"Tsetupzeiglwsfrm", "click button_ok"},
      {"Tbtabfrm", "key Enter"}};
  auto it = kAnswers.find(window);
  return it == kAnswers.end() ? "" : window + " " + it->second + "\n";
}

// Every file and folder under the drive map, by path relative to it; folders map to "/".
using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const std::string& drives) {
  Snapshot s;
  for (const auto& e : fs::recursive_directory_iterator(drives)) {
    std::string rel = fs::relative(e.path(), drives).string();
    s[rel] = e.is_directory() ? "/" : ReadHostFile(e.path().string());
  }
  return s;
}

// The steps of an installation in the order they run, by the files they write: the archive's
// files, the documents, the seed set's copy, the backup counter file, the product's data
// (restored or converted). The documents and the seed copy are optional: a copy that fails is not
// reported, leaves its partial target and does not stop the installation; a damaged or missing
// seed set is reported by the restore that needs it. The files the restore makes beside the data
// are optional too: the counter file (the product's backup asks for it and makes it again when
// it is missing or short), the drive probe's empty file "xxx", left when deleting it fails, and
// the list files bbb1..., which only the program's orderly end deletes. The bank files are derived
// data the conversion rebuilds from the bank list and the members' codes: a bank list it cannot
// open or read leaves them without the list's entries and unreported, and a fault in the rebuild
// is reported, noted in the master record's error fields for the product, and the installation
// goes on to its end.
enum Step { kMedium, kExtraction, kDocuments, kSeedCopy, kAside, kBanks, kData, kSteps };
bool Optional(int step) {
  return step == kDocuments || step == kSeedCopy || step == kAside || step == kBanks;
}
const char* const kStepNames[] = {"medium",        "extraction", "documents", "seed copy",
                                  "restore aside", "bank files", "data"};

Step StepOf(const std::string& rel) {
  if (rel.rfind("m", 0) == 0) return kMedium;
  if (rel.rfind("c/WSICH-KOLVAD", 0) == 0) return kSeedCopy;
  if (rel == "c/WKOLVAD/ss.dat" || rel == "c/xxx" || rel.rfind("c/WKOLVAD/bbb", 0) == 0)
    return kAside;
  if (rel.rfind("c/WKOLVAD/MIT/bankdat.", 0) == 0) return kBanks;
  if (rel.rfind("c/WKOLVAD/MIT", 0) == 0) return kData;
  if (rel.size() > 4 && rel.substr(rel.size() - 4) == ".pdf") return kDocuments;
  return kExtraction;
}

// The first file of the step that is not as in `want` ("" when all are); the product's folders
// are made before every step, so folders count for none.
std::string StepDiffers(const Snapshot& now, const Snapshot& want, Step step) {
  for (const auto& [rel, bytes] : want)
    if (StepOf(rel) == step && bytes != "/") {
      auto it = now.find(rel);
      if (it == now.end() || it->second != bytes) return rel;
    }
  for (const auto& [rel, bytes] : now)
    if (StepOf(rel) == step && bytes != "/" && !want.count(rel)) return rel;
  return "";
}

// The conversion notes a reported file error in the master record's error fields for the product
// and goes on. Such a run is judged by its files with the noted fields taken from the clean run:
// a noted error does not make complete data incomplete.
bool NotedFileError(Snapshot& after, const Snapshot& clean) {
  auto master = after.find("c/WKOLVAD/MIT/stamm.dat");
  auto cleanMaster = clean.find("c/WKOLVAD/MIT/stamm.dat");
  if (master == after.end() || cleanMaster == clean.end() ||
      master->second.size() != kMasterRecordSize ||
      master->second[kLastErrorKindOffset] == cleanMaster->second[kLastErrorKindOffset])
    return false;
  for (std::size_t at : {kLastErrorKindOffset, kLastErrorCodeOffset, kLastErrorCodeOffset + 1,
                         kLastErrorLocationOffset, kLastErrorLocationOffset + 1,
                         kLastErrorLocationOffset + 2, kLastErrorLocationOffset + 3})
    master->second[at] = cleanMaster->second[at];
  return true;
}

struct Outcome {
  ScriptedRun run;
  Snapshot before;
  Snapshot after;
  int answers = 0;      // windows the scripted user answered
  bool settled = true;  // false: the run kept asking past kMaxAnswers
};

// Runs the scenario with the fault, answering each window the run waits in. The windows of the
// previous run are tried first; where the run waits in another one, it is run again with the
// answers up to there and the window it waits in. A run that asks for more than it was given is
// given as many answers again for the window it waits in (reports of one fault per record come
// in long rows); answers left over at the end are no error here.
Outcome RunAnswering(const Scenario& scenario, const std::string& fault,
                     std::vector<std::string>& windows) {
  Outcome out;
  for (int attempt = 0;; ++attempt) {
    Sandbox box;
    scenario.prepare(box);
    std::string drives = box.Root() + "/drives";
    out.before = Take(drives);
    std::string script;
    for (const auto& w : windows) script += Answer(w);
    std::vector<std::string> args;
    if (!fault.empty()) args = {"--fault", fault};
    out.run = box.Run(script, args);
    out.after = Take(drives);
    out.answers = static_cast<int>(windows.size());

    auto errors = out.run.Of("script-error");
    if (errors.empty() || (out.run.status != 3 && out.run.status != 4)) return out;
    // "W waits and the script has no step left", "W is waiting, not V": W waits at that line.
    std::string reason = errors[0]["reason"].toString().toStdString();
    std::string waiting = reason.substr(0, reason.find(' '));
    int line = errors[0]["line"].toInt();
    bool exhausted = out.run.status == 4;
    bool mismatch = reason.find(" is waiting, not ") != std::string::npos;
    if ((!exhausted && !mismatch) || Answer(waiting).empty() || attempt >= kMaxAttempts ||
        windows.size() > kMaxAnswers) {
      out.settled = false;
      return out;
    }
    if (exhausted) {
      windows.insert(windows.end(), windows.size(), waiting);
    } else {
      windows.resize(static_cast<std::size_t>(line - 1));
      windows.push_back(waiting);
    }
  }
}

// What the user was told: message boxes and the first label of each information window.
std::vector<std::string> Told(const ScriptedRun& r) {
  std::vector<std::string> told = r.Messages();
  for (const auto& e : r.Of("window"))
    if (e["class"].toString() == "Tinfofrm" || e["class"].toString() == "Tfragefrm")
      for (const auto& c : e["controls"].toArray())
        if (c.toObject()["name"].toString() == "Label1")
          told.push_back(c.toObject()["text"].toString().toStdString());
  return told;
}

long long OperationsOf(const ScriptedRun& r) {
  auto exits = r.Of("exit");
  if (exits.empty()) return -1;
  QJsonArray counts = exits.back()["faults"].toArray();
  return counts.isEmpty() ? -1 : counts[0].toInteger();
}

class FaultSweep : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(FaultSweep, EveryOperationFailsInTurn) {
  const Scenario& scenario = kScenarios[std::get<0>(GetParam())];
  const int code = std::get<1>(GetParam());

  // The clean run, with a rule that never fires, counts the operations.
  std::vector<std::string> windows = {"Tsetupfrm"};
  Outcome clean = RunAnswering(scenario, "any:1000000000:5", windows);
  ASSERT_EQ(clean.run.status, 0) << clean.run.err;
  ASSERT_TRUE(ShowedClosing(clean.run));
  const long long operations = OperationsOf(clean.run);
  ASSERT_GT(operations, 50);
  const std::vector<std::string> cleanTold = Told(clean.run);
  // A stride keeps the sweep short where each run is slow (sanitizers).
  const long long stride = KOLVA_SWEEP_STRIDE;

  for (long long n = 1; n <= operations; n += stride) {
    std::string fault = "any:" + std::to_string(n) + ":" + std::to_string(code);
    SCOPED_TRACE(std::string(scenario.name) + " --fault " + fault);
    Outcome o = RunAnswering(scenario, fault, windows);
    const ScriptedRun& r = o.run;

    // It ends by itself: no hang ended by the harness, no crash, no sanitizer report.
    ASSERT_TRUE(o.settled) << "still asking after " << o.answers
                           << " answers: " << ::testing::PrintToString(windows);
    ASSERT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status << "\n" << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    EXPECT_GE(OperationsOf(r), n) << "the faulted operation was not reached";

    // The medium is read, never written.
    for (const auto& [rel, bytes] : o.before)
      if (StepOf(rel) == kMedium) {
        EXPECT_TRUE(o.after.count(rel) && o.after.at(rel) == bytes) << rel;
      }
    for (const auto& [rel, bytes] : o.after)
      if (StepOf(rel) == kMedium) {
        EXPECT_TRUE(o.before.count(rel)) << rel;
      }

    // The steps before the one that failed are complete, the steps after it untouched.
    Snapshot judged = o.after;
    bool noted = NotedFileError(judged, clean.after);
    int failing = kSteps;
    for (int s = kExtraction; s < kSteps; ++s)
      if (!Optional(s) && !StepDiffers(judged, clean.after, static_cast<Step>(s)).empty()) {
        failing = s;
        break;
      }
    for (int s = failing + 1; s < kSteps; ++s)
      EXPECT_EQ(StepDiffers(o.after, o.before, static_cast<Step>(s)), "")
          << kStepNames[s] << " changed after " << kStepNames[failing] << " failed";

    // Short of the clean run's result, the user is told; the closing information only comes
    // over complete files.
    bool complete = failing == kSteps && r.status == 0 && !noted;
    if (!complete) {
      std::vector<std::string> told = Told(r);
      bool news = std::any_of(told.begin(), told.end(), [&](const std::string& t) {
        return std::find(cleanTold.begin(), cleanTold.end(), t) == cleanTold.end();
      });
      EXPECT_TRUE(news) << kStepNames[failing] << " incomplete, status " << r.status
                        << ", nothing told";
    }
    if (ShowedClosing(r)) {
      EXPECT_EQ(failing, kSteps) << "closing information over incomplete " << kStepNames[failing];
    }
    if (::testing::Test::HasFailure()) break;  // one failing N shows the fault; the rest repeat it
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  return std::string(std::get<0>(info.param) == 0 ? "FirstInstallation" : "UpdateFrom43") +
         "_Code" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultSweep,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::ValuesIn(kCodes)),
                         CaseName);

}  // namespace
}  // namespace kolva::test
