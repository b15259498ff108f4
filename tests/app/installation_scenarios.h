// The installations the fault sweep and the crash test run over and over: a first installation,
// which restores a small seed set, an update over data of version 4.3, which converts them, and a
// restore over a club's data, whose master record is missing. The fixtures are small so that a run
// takes a few hundred file operations.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "script_pieces.h"
#include "setup_harness.h"
#include "support/answering_user.h"

namespace kolva::test {

// The path under the drive map of a path on drive C of the product ("\\WKOLVAD\\MIT\\" ->
// "c/WKOLVAD/MIT", without a closing separator), for the folder constants of the layers.
std::filesystem::path OnDriveC(std::string_view path);

struct Scenario {
  const char* name;
  // Lays out the drives before a run (the medium is already on M).
  void (*prepare)(Sandbox& box);
};

// [0] the first installation, [1] the update from 4.3.
extern const Scenario kScenarios[2];

// The restore over a club's data: 3,500 members of version 4.3 with their three indexes and the
// bank file with its index in \WKOLVAD\MIT of drive C, the master record missing; beside the
// small seed set (dated 2024-05-01), the club's newer set 4 in C:\WSICH-KOLVAD (20 members of
// version 4.71, dated 2024-05-05), which the set chooser preselects. Both the club's data and its
// set hold an account file KONTO.DAT (records of 64 bytes) that the seed set lacks. Its runs are
// judged by what they keep, not against a clean run's bytes (below).
extern const Scenario kClubRestore;

// The club's files as they lie in the data folder before the run, by name.
const std::map<std::string, std::string>& ClubFiles();

// The first of the club's files that is not on drive C byte for byte, under its name in any case,
// in \WKOLVAD\MIT or in a \WKOLVAD\MITALT.nnn folder ("NAME lost"); "" when every one is.
std::string ClubFileLost(const std::string& drives);

// When the run showed a success message (I 9415 naming the set restored, or the closing
// information), what the data folder of drive C holds unless it is the club's (its files alone,
// byte for byte) or the chosen set's (that set's files byte for byte, beside club files only;
// without I 9415, either set's): "" when it is one of these, or when the run showed none.
std::string SuccessOverForeignData(const ScriptedRun& r, const std::string& drives);

// What a plain run over the club's data (the rerun after a faulted or killed one) fell short of,
// "" when nothing: it ends by itself with status 0 and the closing information, keeps every club
// file, and shows no success over foreign data.
std::string ClubRerunShortfall(const AnsweredRun& rerun, const std::string& drives);

// True when the run showed the closing information.
bool ShowedClosing(const ScriptedRun& r);

// Runs the installation in the box over the drive map as it lies, answering every window as the
// answering user does; where the answers must be found anew, the drive map is laid back as it was
// before the run and the run repeated. Without a fault a run asks a few questions: more than
// `maxWindows` answers leave it unsettled. `choices` answer some windows otherwise.
AnsweredRun RunInBox(Sandbox& box, std::vector<std::string>& windows,
                     const std::vector<std::string>& args = {}, std::size_t maxWindows = 40,
                     const AnswerChoices& choices = {});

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
