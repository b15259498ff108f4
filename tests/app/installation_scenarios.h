// The two installations the fault sweep and the crash test run over and over: a first
// installation, which restores a small seed set, and an update over data of version 4.3, which
// converts them. The fixtures are small so that a run takes a few hundred file operations.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "setup_harness.h"
#include "support/answering_user.h"

namespace kolva::test {

inline constexpr char kClosingText[] = "Die Installation von KOLVA ist abgeschlossen.";

struct Scenario {
  const char* name;
  // Lays out the drives before a run (the medium is already on M).
  void (*prepare)(Sandbox& box);
};

// [0] the first installation, [1] the update from 4.3.
extern const Scenario kScenarios[2];

// True when the run showed the closing information.
bool ShowedClosing(const ScriptedRun& r);

// Runs the installation in the box over the drive map as it lies, answering every window as the
// answering user does; where the answers must be found anew, the drive map is laid back as it was
// before the run and the run repeated. Without a fault a run asks a few questions: more than
// `maxWindows` answers leave it unsettled.
AnsweredRun RunInBox(Sandbox& box, std::vector<std::string>& windows,
                     const std::vector<std::string>& args = {}, std::size_t maxWindows = 40);

// The product's data: every file under \WKOLVAD\MIT on drive C, by name.
using DataFiles = std::map<std::string, std::string>;
DataFiles DataOf(const std::string& drives);

// The first data file that is not as in `want` ("NAME missing", "NAME differs", "NAME left
// over"), "" when all are.
std::string DataDifference(const DataFiles& now, const DataFiles& want);

// What a run over the files a faulted or killed run left reached, "" when it reached the
// uninterrupted run's result: status 0, the closing information, and `clean`'s data byte for byte.
std::string RerunShortfall(const AnsweredRun& rerun, const DataFiles& now, const DataFiles& clean);

}  // namespace kolva::test
