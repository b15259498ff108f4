// The fault sweep: every file operation of a clean run made to fail in turn (--fault any:N:CODE),
// for a first installation and for an update over data of version 4.3, and the update again under
// lasting faults (--fault any:N+:CODE, and the bank files alone broken from their N-th operation
// on), as a disk that stays broken behaves. Each run must end by itself without a flood of
// reports, tell the user when it did not reach the clean run's result, never close with the
// success information over data unlike the clean run's unless it reported the fault and noted it
// in the master record, and leave the files of the steps it did not reach as they were. After a
// faulted update, a plain rerun must reach the clean run's data byte for byte. The restore over a
// club's data is judged by what it keeps: faults at every k-th operation and from every k-th on,
// and at each search, rename and folder creation with the codes a search, a rename or a creation
// ends with (once and lasting); after the faulted run and after a plain rerun every byte of each of
// the club's files is still on the drive, and no success message stands over data that are neither
// the club's nor the chosen set's.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>

#include "backup/backupset.h"
#include "backup/setaside.h"
#include "conversion/bankndb.h"
#include "conversion/data_files.h"
#include "conversion/masterrecord.h"
#include "installation_scenarios.h"
#include "setup_harness.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

namespace fs = std::filesystem;

constexpr int kCodes[] = {5, 32, 101};
// Reports one fault may give beyond the clean run's windows; more is a flood (one box per member
// or per bank), which a lasting fault on a club's data would make thousands of.
constexpr std::size_t kMaxReports = 10;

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
// (restored or converted; the bank files among them). The documents and the seed copy are
// optional: a copy that fails is not reported, leaves its partial target and does not stop the
// installation; a damaged or missing seed set is reported by the restore that needs it. The files
// the restore makes beside the data are optional too: the counter file (the product's backup asks
// for it and makes it again when it is missing or short), the drive probe's empty file "xxx", left
// when deleting it fails, and the list files bbb1..., which only the program's orderly end deletes.
// The bank files are derived data the conversion rebuilds from the bank list and the members'
// codes, but not optional: the product looks its members' banks up in them, and no later update
// rebuilds them.
enum Step { kMedium, kExtraction, kDocuments, kSeedCopy, kAside, kData, kSteps };
bool Optional(int step) {
  return step == kDocuments || step == kSeedCopy || step == kAside;
}
const char* const kStepNames[] = {"medium",    "extraction",    "documents",
                                  "seed copy", "restore aside", "data"};

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// The entry of the product's data files that the file at rel is, nullptr for any other file.
const ProductDataFile* DataFileAt(const std::string& rel) {
  fs::path p(rel);
  if (p.parent_path() != OnDriveC(kDataFolder)) return nullptr;
  for (const ProductDataFile& f : kProductDataFiles)
    if (SameName(f.name, p.filename().string())) return &f;
  return nullptr;
}

// The folder is `folder` or lies in it.
bool Within(const fs::path& p, const fs::path& folder) {
  auto [end, _] = std::mismatch(folder.begin(), folder.end(), p.begin(), p.end());
  return end == folder.end();
}

const std::string kMasterFile = OnDriveC(kMasterFilePath).string();
// The master record's name in DataOf's map.
const std::string kMasterName = OnDriveC(kMasterFilePath).filename().string();

std::string PathOf(const ProductDataFile& f) {
  return std::string(kDataFolder) + std::string(f.name);
}

Step StepOf(const std::string& rel) {
  fs::path p(rel);
  if (*p.begin() == "m") return kMedium;
  if (Within(p, OnDriveC(kBackupFolder))) return kSeedCopy;
  if (p == OnDriveC(kBackupCounterFile) || rel == "c/xxx" ||
      (p.parent_path() == OnDriveC(kProductFolder) && p.filename().string().starts_with("bbb")))
    return kAside;
  // The data folder holds the product's data files and whatever a step leaves beside them; the
  // restore keeps earlier data in folders of their own beside it.
  if (Within(p, OnDriveC(kDataFolder))) return kData;
  const fs::path kept = OnDriveC(kKeptDataFolderStem);
  fs::path top;  // the first parts of rel, as many as the kept folder's path has
  for (auto part = p.begin();
       part != p.end() && std::distance(p.begin(), part) < std::distance(kept.begin(), kept.end());
       ++part)
    top /= *part;
  if (top.parent_path() == kept.parent_path() &&
      top.filename().string().starts_with(kept.filename().string()))
    return kData;
  if (p.extension() == ".pdf") return kDocuments;
  return kExtraction;
}

// The bank records and their index, as the product's data files name them.
bool IsBankFile(const std::string& rel) {
  const ProductDataFile* f = DataFileAt(rel);
  return f && (SameName(PathOf(*f), kBankDataPath) || SameName(PathOf(*f), kBankIndexPath));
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

// The master record's error fields, where the conversion notes a reported file error for the
// product (kind, code, location); kind 8 is a bank file.
constexpr std::size_t kErrorFields[] = {kLastErrorKindOffset,         kLastErrorCodeOffset,
                                        kLastErrorCodeOffset + 1,     kLastErrorLocationOffset,
                                        kLastErrorLocationOffset + 1, kLastErrorLocationOffset + 2,
                                        kLastErrorLocationOffset + 3};
constexpr char kBankFileKind = 8;

// The error kind the run noted in the master record of `after`, 0 when it noted none (the kind is
// the clean run's).
char NotedKind(const Snapshot& after, const Snapshot& clean) {
  auto master = after.find(kMasterFile);
  auto cleanMaster = clean.find(kMasterFile);
  if (master == after.end() || cleanMaster == clean.end() ||
      master->second.size() != kMasterRecordSize ||
      cleanMaster->second.size() != kMasterRecordSize ||
      master->second[kLastErrorKindOffset] == cleanMaster->second[kLastErrorKindOffset])
    return 0;
  return master->second[kLastErrorKindOffset];
}

// A run that reported a file error goes on and notes it in the master record for the product.
// Its files are judged with the noted fields taken from the clean run: a noted error does not make
// complete data incomplete. A noted bank file error also answers for bank files unlike the clean
// run's: the product was told which file is damaged.
void TakeNotedAsClean(Snapshot& after, const Snapshot& clean, char kind) {
  std::string& master = after.at(kMasterFile);
  for (std::size_t at : kErrorFields) master[at] = clean.at(kMasterFile)[at];
  if (kind != kBankFileKind) return;
  for (auto it = after.begin(); it != after.end();)
    it = IsBankFile(it->first) ? after.erase(it) : std::next(it);
  for (const auto& [rel, bytes] : clean)
    if (IsBankFile(rel)) after[rel] = bytes;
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

// The operations each rule of the run matched, from its exit event (none when it has none).
std::vector<long long> MatchedOf(const ScriptedRun& r) {
  std::vector<long long> matched;
  auto exits = r.Of("exit");
  if (!exits.empty())
    for (const auto& c : exits.back()["faults"].toArray()) matched.push_back(c.toInteger());
  return matched;
}

// The clean run of a scenario: its files, what it told, the answers it needed, and how many file
// operations it made (all, and those on the bank files).
struct Clean {
  Snapshot after;
  DataFiles data;
  std::vector<std::string> told;
  std::vector<std::string> windows;
  long long operations = 0;
  long long bankOperations = 0;
};

// A faulted run in a sandbox of its own, kept for the rerun.
struct Outcome {
  std::unique_ptr<Sandbox> box;
  AnsweredRun answered;
  Snapshot before;
  Snapshot after;
};

Outcome RunFaulted(const Scenario& scenario, const std::vector<std::string>& faults,
                   std::vector<std::string>& windows, std::size_t maxWindows) {
  Outcome o;
  std::vector<std::string> args;
  for (const auto& f : faults) args.insert(args.end(), {"--fault", f});
  o.answered = RunAnswering(windows, maxWindows, [&](const std::string& script) {
    o.box = std::make_unique<Sandbox>();
    scenario.prepare(*o.box);
    o.before = Take(o.box->Root() + "/drives");
    return o.box->Run(script, args);
  });
  o.after = Take(o.box->Root() + "/drives");
  return o;
}

const char kBankFiles[] = "any@*\\MIT\\BANKDAT.*";

Clean RunClean(const Scenario& scenario) {
  Clean c;
  c.windows = {"Tsetupfrm"};
  // Rules that never fire count the operations: all, and those on the bank files.
  Outcome o = RunFaulted(scenario, {"any:1000000000:5", std::string(kBankFiles) + ":1000000000:5"},
                         c.windows, kMaxReports);
  EXPECT_TRUE(o.answered.settled);
  EXPECT_EQ(o.answered.run.status, 0) << o.answered.run.err;
  EXPECT_TRUE(ShowedClosing(o.answered.run));
  c.after = o.after;
  // The clean run leaves every one of the product's data files, the master record first.
  for (const ProductDataFile& f : kProductDataFiles) {
    std::string name(f.name);
    auto found = std::find_if(c.after.begin(), c.after.end(),
                              [&](const auto& entry) { return DataFileAt(entry.first) == &f; });
    EXPECT_TRUE(found != c.after.end() && found->second.size() % f.recordSize == 0)
        << scenario.name << ": " << name;
  }
  c.data = DataOf(o.box->Root() + "/drives");
  c.told = Told(o.answered.run);
  std::vector<long long> matched = MatchedOf(o.answered.run);
  if (matched.size() == 2) {
    c.operations = matched[0];
    c.bankOperations = matched[1];
  }
  std::cout << scenario.name << ": " << c.operations << " file operations, " << c.bankOperations
            << " on the bank files\n";
  return c;
}

// Judges one faulted run against the clean run; `n` is the operation the first failure was meant
// for. Returns the error kind the run noted in the master record (0: none).
char Judge(const Outcome& o, const Clean& clean, long long n) {
  const ScriptedRun& r = o.answered.run;

  // It ends by itself without a flood of reports: no hang ended by the harness, no crash, no
  // sanitizer report.
  if (!o.answered.settled) {
    std::vector<std::string> told;  // what it told that the clean run did not, each text once
    for (const auto& t : Told(r))
      if (std::find(clean.told.begin(), clean.told.end(), t) == clean.told.end() &&
          std::find(told.begin(), told.end(), t) == told.end() && told.size() < 8)
        told.push_back(t);
    ADD_FAILURE() << "still waiting after " << r.Of("step").size() << " answers (more than "
                  << kMaxReports
                  << " reports beyond the clean run's, or a window without an answer); told "
                  << ::testing::PrintToString(told) << "\n"
                  << r.err;
    return 0;
  }
  EXPECT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status << "\n" << r.err;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  std::vector<long long> matched = MatchedOf(r);
  EXPECT_TRUE(!matched.empty() && matched[0] >= n) << "the faulted operation was not reached";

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
  char noted = NotedKind(judged, clean.after);
  if (noted) TakeNotedAsClean(judged, clean.after, noted);
  int failing = kSteps;
  std::string firstDifference;
  for (int s = kExtraction; s < kSteps; ++s)
    if (!Optional(s)) {
      firstDifference = StepDiffers(judged, clean.after, static_cast<Step>(s));
      if (!firstDifference.empty()) {
        failing = s;
        break;
      }
    }
  for (int s = failing + 1; s < kSteps; ++s)
    EXPECT_EQ(StepDiffers(o.after, o.before, static_cast<Step>(s)), "")
        << kStepNames[s] << " changed after " << kStepNames[failing] << " failed";

  // Short of the clean run's result, the user is told; the closing information only comes over
  // the clean run's data, or over a fault the run reported and noted.
  bool complete = failing == kSteps && r.status == 0 && !noted;
  if (!complete) {
    std::vector<std::string> told = Told(r);
    bool news = std::any_of(told.begin(), told.end(), [&](const std::string& t) {
      return std::find(clean.told.begin(), clean.told.end(), t) == clean.told.end();
    });
    EXPECT_TRUE(news) << kStepNames[failing] << " incomplete (" << firstDifference << "), status "
                      << r.status << ", nothing told";
  }
  if (ShowedClosing(r)) {
    EXPECT_EQ(failing, kSteps) << "closing information over incomplete " << kStepNames[failing]
                               << ": " << firstDifference;
  }
  return noted;
}

// After a faulted run, the installation again without faults in the same drive map: it must reach
// the clean run's data byte for byte. A fault the run noted in the master record stays noted there
// for the product: the error fields are not compared then.
void JudgeRerun(Outcome& o, const Clean& clean, char noted) {
  std::vector<std::string> windows = clean.windows;
  AnsweredRun rerun = RunInBox(*o.box, windows, {}, clean.windows.size() + kMaxReports);
  DataFiles now = DataOf(o.box->Root() + "/drives");
  if (noted && now.count(kMasterName) && now[kMasterName].size() == kMasterRecordSize &&
      clean.data.count(kMasterName))
    for (std::size_t at : kErrorFields) now[kMasterName][at] = clean.data.at(kMasterName)[at];
  EXPECT_EQ(RerunShortfall(rerun, now, clean.data), "") << "then run again without faults\n"
                                                        << rerun.run.err;
}

// A stride keeps the sweep short where each run is slow (sanitizers).
constexpr long long kStride = KOLVA_SWEEP_STRIDE;

// A long case of a sweep is cut into shards that run side by side as tests of their own: of the
// `total` N the case takes in order (from the clean run's count, the same in every shard), shard s
// of k takes the s-th of k runs of neighbouring ones, so that the answering user still meets, run
// after run, the windows of the run before. The shards of a case take every N of it once; each
// makes the clean run again and stops at its own first failing N. A shard costs its clean run and
// the answers it finds anew, so a case is cut into as many shards as make each about ten seconds,
// and short cases stay whole.
struct Shard {
  int index = 0;
  int count = 1;
};
bool InShard(long long taken, long long total, Shard shard) {
  return taken >= total * shard.index / shard.count &&
         taken < total * (shard.index + 1) / shard.count;
}
// How many N a loop from 1 to last in steps of stride takes.
long long Taken(long long last, long long stride) {
  return last < 1 ? 0 : (last - 1) / stride + 1;
}
std::string ShardName(Shard shard) {
  return shard.count == 1 ? "" : "_Shard" + std::to_string(shard.index);
}
void PrintTo(const Shard& shard, std::ostream* os) {
  *os << "shard " << shard.index << " of " << shard.count;
}
// Each of the cases, `count` shards of each.
template <typename Case>
std::vector<std::tuple<Case, Shard>> Sharded(const std::vector<std::pair<Case, int>>& cases) {
  std::vector<std::tuple<Case, Shard>> all;
  for (const auto& [c, count] : cases)
    for (int i = 0; i < count; ++i) all.emplace_back(c, Shard{i, count});
  return all;
}
// Every third faulted update is run again, the three codes taking turns: code k (of kCodes) reruns
// the N taken (9i + 3k)-th.
constexpr long long kRerunEvery = 3;
long long CodeIndex(int code) {
  return std::find(std::begin(kCodes), std::end(kCodes), code) - std::begin(kCodes);
}

// A case of the sweep: the scenario (0 the first installation, 1 the update) and the code.
using SweepCase = std::pair<int, int>;

class FaultSweep : public ::testing::TestWithParam<std::tuple<SweepCase, Shard>> {};

TEST_P(FaultSweep, EveryOperationFailsInTurn) {
  const auto& [which, code] = std::get<0>(GetParam());
  const Scenario& scenario = kScenarios[which];
  const bool update = which == 1;
  const Shard shard = std::get<1>(GetParam());

  Clean clean = RunClean(scenario);
  ASSERT_FALSE(::testing::Test::HasFailure());
  ASSERT_GT(clean.operations, 50);
  const std::size_t maxWindows = clean.windows.size() + kMaxReports;

  std::vector<std::string> windows = clean.windows;
  long long taken = 0;
  for (long long n = 1; n <= clean.operations; n += kStride, ++taken) {
    if (!InShard(taken, Taken(clean.operations, kStride), shard)) continue;
    std::string fault = "any:" + std::to_string(n) + ":" + std::to_string(code);
    SCOPED_TRACE(std::string(scenario.name) + " --fault " + fault);
    Outcome o = RunFaulted(scenario, {fault}, windows, maxWindows);
    char noted = Judge(o, clean, n);
    bool rerun =
        update && taken % (kRerunEvery * std::ssize(kCodes)) == kRerunEvery * CodeIndex(code);
    if (rerun && !::testing::Test::HasFailure()) JudgeRerun(o, clean, noted);
    if (::testing::Test::HasFailure()) break;  // one failing N shows the fault; the rest repeat it
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<SweepCase, Shard>>& info) {
  const auto& [which, code] = std::get<0>(info.param);
  return std::string(which == 0 ? "FirstInstallation" : "UpdateFrom43") + "_Code" +
         std::to_string(code) + ShardName(std::get<1>(info.param));
}

// The update takes about 900 runs a code, the first installation about 350.
std::vector<std::tuple<SweepCase, Shard>> SweepCases() {
  std::vector<std::pair<SweepCase, int>> cases;
  for (int which : {0, 1})
    for (int code : kCodes) cases.push_back({{which, code}, which == 1 ? 4 : 2});
  return Sharded(cases);
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultSweep, ::testing::ValuesIn(SweepCases()), CaseName);

// Faults that once ended an update with the closing information over bank files unlike a clean
// run's, or flooded the user: each judged as in the sweep, and run again without faults.
struct KnownFault {
  const char* rule;
  long long n;  // the rule's N: the run must reach that operation
  const char* what;
};
// The bank index of the update's data takes 9 writes when step 1 closes it.
const KnownFault kKnownFaults[] = {
    {"write@*\\BANKDAT.IX1:7:101", 7, "a page write lost when step 1 closes the bank index"},
    {"write@*\\BANKDAT.IX1:8:101", 8, "a page write lost when step 1 closes the bank index"},
    {"write@*\\BANKDAT.IX1:9:101", 9, "the last write lost when step 1 closes the bank index"},
    {"read@*\\BIC.TXT:1:30", 1, "the bank list's first entry unreadable once"},
    {"read@*\\BIC.TXT:1+:30", 1, "the bank list unreadable from its first entry on"},
    {"open@*\\MIT\\*:5:30", 5, "one failed open of a data file"},
    {"any@*\\MIT\\BANKDAT.IX1:1+:5", 1, "the bank index read-only"},
    {"any@*\\MIT\\BANKDAT.IX1:1+:32", 1, "the bank index locked by another program"},
    {"any@*\\MIT\\BANKDAT.DAT:1+:5", 1, "the bank records read-only"},
};

void PrintTo(const KnownFault& f, std::ostream* os) {
  *os << f.rule;
}

class KnownFaults : public ::testing::TestWithParam<KnownFault> {};

TEST_P(KnownFaults, AreReportedAndHealedByARerun) {
  const Scenario& scenario = kScenarios[1];
  Clean clean = RunClean(scenario);
  ASSERT_FALSE(::testing::Test::HasFailure());
  std::vector<std::string> windows = clean.windows;
  SCOPED_TRACE(std::string("--fault ") + GetParam().rule + ": " + GetParam().what);
  Outcome o = RunFaulted(scenario, {GetParam().rule}, windows, windows.size() + kMaxReports);
  char noted = Judge(o, clean, GetParam().n);
  if (!::testing::Test::HasFailure()) JudgeRerun(o, clean, noted);
}

INSTANTIATE_TEST_SUITE_P(UpdateFrom43, KnownFaults, ::testing::ValuesIn(kKnownFaults),
                         [](const ::testing::TestParamInfo<KnownFault>& info) {
                           return "Rule" + std::to_string(info.index);
                         });

// Lasting faults over the update: from the N-th matching operation on, every one fails, over the
// whole run (every KOLVA_LASTING_STRIDE-th N) and on the bank files alone (every
// KOLVA_BANK_LASTING_STRIDE-th N of theirs, the member files working on). Every run is also run
// again without faults.
constexpr long long kLastingStride = KOLVA_LASTING_STRIDE;
constexpr long long kBankLastingStride = KOLVA_BANK_LASTING_STRIDE;

class LastingFaultSweep : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(LastingFaultSweep, FromTheNthOperationOnEveryOneFails) {
  const Scenario& scenario = kScenarios[1];
  const bool banksOnly = std::get<0>(GetParam()) == 1;
  const int code = std::get<1>(GetParam());

  Clean clean = RunClean(scenario);
  ASSERT_FALSE(::testing::Test::HasFailure());
  ASSERT_GT(clean.bankOperations, 20);
  const std::size_t maxWindows = clean.windows.size() + kMaxReports;
  const long long last = banksOnly ? clean.bankOperations : clean.operations;
  const long long stride = banksOnly ? kBankLastingStride : kLastingStride;

  std::vector<std::string> windows = clean.windows;
  for (long long n = 1; n <= last; n += stride) {
    std::string fault = std::string(banksOnly ? kBankFiles : "any") + ":" + std::to_string(n) +
                        "+:" + std::to_string(code);
    SCOPED_TRACE(std::string(scenario.name) + " --fault " + fault);
    Outcome o = RunFaulted(scenario, {fault}, windows, maxWindows);
    char noted = Judge(o, clean, n);
    if (!::testing::Test::HasFailure()) JudgeRerun(o, clean, noted);
    if (::testing::Test::HasFailure()) break;
  }
}

std::string LastingCaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  return std::string(std::get<0>(info.param) == 0 ? "Everything" : "BankFiles") + "_Code" +
         std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(UpdateFrom43, LastingFaultSweep,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::ValuesIn(kCodes)),
                         LastingCaseName);

// The restore over a club's data. Its clean run and every faulted one choose the club's newer set
// (the preselected one) in the viewer.
struct ClubClean {
  std::vector<std::string> windows;
  std::map<std::string, long long> operations;  // by kind: any, find, rename, mkdir
};

constexpr const char* kClubKinds[] = {"any", "find", "rename", "mkdir"};

ClubClean RunClubClean() {
  ClubClean c;
  c.windows = {"Tsetupfrm"};
  std::vector<std::string> counting;
  for (const char* kind : kClubKinds) counting.push_back(std::string(kind) + ":1000000000:5");
  Outcome o = RunFaulted(kClubRestore, counting, c.windows, kMaxReports);
  const ScriptedRun& r = o.answered.run;
  EXPECT_TRUE(o.answered.settled);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ShowedClosing(r));
  EXPECT_FALSE(r.Of("window", "Tbtabfrm").empty());
  const std::string drives = o.box->Root() + "/drives";
  EXPECT_EQ(ClubFileLost(drives), "");
  EXPECT_EQ(SuccessOverForeignData(r, drives), "");
  std::vector<long long> matched = MatchedOf(r);
  EXPECT_EQ(matched.size(), std::size(kClubKinds));
  for (std::size_t i = 0; i < matched.size() && i < std::size(kClubKinds); ++i)
    c.operations[kClubKinds[i]] = matched[i];
  std::cout << kClubRestore.name << ":";
  for (const auto& [kind, count] : c.operations) std::cout << " " << count << " " << kind;
  std::cout << "\n";
  return c;
}

// What a faulted run over the club's data did wrong, "" when nothing: it ends by itself, keeps
// every club file, and shows no success over foreign data.
std::string ClubShortfall(const AnsweredRun& answered, const std::string& drives) {
  const ScriptedRun& r = answered.run;
  if (!answered.settled) {
    std::vector<std::string> told = Told(r);
    if (told.size() > 6) told.resize(6);
    return "still waiting after " + std::to_string(r.Of("step").size()) + " answers; told " +
           ::testing::PrintToString(told);
  }
  if (r.status != 0 && r.status != 1) return "status " + std::to_string(r.status);
  if (r.err.find("Sanitizer") != std::string::npos ||
      r.err.find("runtime error") != std::string::npos)
    return "sanitizer report";
  std::string lost = ClubFileLost(drives);
  if (!lost.empty()) return "the club's " + lost;
  return SuccessOverForeignData(r, drives);
}

// A faulted run over the club's data, then a plain rerun.
void JudgeClub(Outcome& o, const ClubClean& clean, long long n) {
  const std::string drives = o.box->Root() + "/drives";
  std::vector<long long> matched = MatchedOf(o.answered.run);
  EXPECT_TRUE(!matched.empty() && matched[0] >= n) << "the faulted operation was not reached";
  EXPECT_EQ(ClubShortfall(o.answered, drives), "")
      << "after the faulted run (told " << ::testing::PrintToString(Told(o.answered.run)) << ")\n"
      << o.answered.run.err;
  if (::testing::Test::HasFailure()) return;
  std::vector<std::string> windows = clean.windows;
  AnsweredRun rerun = RunInBox(*o.box, windows, {}, clean.windows.size() + kMaxReports);
  EXPECT_EQ(ClubRerunShortfall(rerun, drives), "")
      << "then run again without faults (told " << ::testing::PrintToString(Told(rerun.run))
      << ")\n"
      << rerun.run.err;
}

// The faults over the club's data: a kind of operation (any: every one), the code it ends with,
// lasting or not, which N are taken (every stride-th, from the first), and the shards the case is
// cut into.
struct ClubFaults {
  const char* name;
  const char* kind;
  int code;
  bool lasting;
  long long stride;
  int shards;
};

constexpr long long kClubStride = KOLVA_CLUB_STRIDE;
constexpr long long kClubLastingStride = KOLVA_CLUB_LASTING_STRIDE;
// A search ends with 2 (no such file), 3 (no such path) or 18 (no more files) where it finds
// nothing; a rename refused, a folder not made.
const ClubFaults kClubFaults[] = {
    {"Any_Code5", "any", 5, false, kClubStride, 4},
    {"Any_Code32", "any", 32, false, kClubStride, 4},
    {"Any_Code101", "any", 101, false, kClubStride, 4},
    {"AnyLasting_Code5", "any", 5, true, kClubLastingStride, 2},
    {"AnyLasting_Code32", "any", 32, true, kClubLastingStride, 2},
    {"Find_Code2", "find", 2, false, 1, 1},
    {"Find_Code3", "find", 3, false, 1, 1},
    {"Find_Code18", "find", 18, false, 1, 1},
    {"FindLasting_Code2", "find", 2, true, 1, 1},
    {"FindLasting_Code3", "find", 3, true, 1, 1},
    {"FindLasting_Code18", "find", 18, true, 1, 1},
    {"Rename_Code5", "rename", 5, false, 1, 1},
    {"Rename_Code32", "rename", 32, false, 1, 1},
    {"RenameLasting_Code5", "rename", 5, true, 1, 1},
    {"RenameLasting_Code32", "rename", 32, true, 1, 1},
    {"Mkdir_Code5", "mkdir", 5, false, 1, 1},
    {"MkdirLasting_Code5", "mkdir", 5, true, 1, 1},
};

void PrintTo(const ClubFaults& f, std::ostream* os) {
  *os << f.name;
}

class ClubDataSweep : public ::testing::TestWithParam<std::tuple<ClubFaults, Shard>> {};

TEST_P(ClubDataSweep, EveryByteOfTheClubsFilesIsKept) {
  const ClubFaults& f = std::get<0>(GetParam());
  const Shard shard = std::get<1>(GetParam());
  ClubClean clean = RunClubClean();
  ASSERT_FALSE(::testing::Test::HasFailure());
  const long long last = clean.operations[f.kind];
  ASSERT_GT(last, 0);
  const std::size_t maxWindows = clean.windows.size() + kMaxReports;
  std::vector<std::string> windows = clean.windows;
  long long taken = 0;
  for (long long n = 1; n <= last; n += f.stride, ++taken) {
    if (!InShard(taken, Taken(last, f.stride), shard)) continue;
    std::string fault = std::string(f.kind) + ":" + std::to_string(n) + (f.lasting ? "+:" : ":") +
                        std::to_string(f.code);
    SCOPED_TRACE(std::string(kClubRestore.name) + " --fault " + fault);
    Outcome o = RunFaulted(kClubRestore, {fault}, windows, maxWindows);
    JudgeClub(o, clean, n);
    if (::testing::Test::HasFailure()) break;  // one failing N shows the fault
  }
}

std::vector<std::tuple<ClubFaults, Shard>> ClubCases() {
  std::vector<std::pair<ClubFaults, int>> cases;
  for (const ClubFaults& f : kClubFaults) cases.push_back({f, f.shards});
  return Sharded(cases);
}

INSTANTIATE_TEST_SUITE_P(RestoreOverClubData, ClubDataSweep, ::testing::ValuesIn(ClubCases()),
                         [](const ::testing::TestParamInfo<std::tuple<ClubFaults, Shard>>& info) {
                           return std::get<0>(info.param).name + ShardName(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace kolva::test
