// A sandbox for whole runs of kolva-setup: a drive map in a temporary folder, the demo medium on
// drive M, a mutex folder, and runs with a scripted user read back from their transcripts.
#pragma once

#include <chrono>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/host_files.h"
#include "support/scripted_run.h"

namespace kolva::test {

class Sandbox {
 public:
  Sandbox();

  const std::string& Root() const { return root_.path(); }
  // Host path of a drive's root (the folder is made).
  std::string DriveRoot(char letter);
  // Host path of the medium folder; the medium lies on drive M in folder SETUP unless moved.
  const std::string& Medium() const { return medium_; }
  // Moves the medium to another folder under drive M ("" = the drive's root).
  void PlaceMediumAt(const std::string& folderUnderM);
  void WriteDrivesIni(const std::string& text);
  const std::string& MutexDir() const { return mutexDir_; }

  // Later runs show real windows on the X display of the environment (with --show) instead of
  // running on the offscreen platform.
  void ShowOnDisplay() { platform_ = "xcb"; }
  // Later runs are run as a user without root's rights (program_run.h), the sandbox given to that
  // user before each run; a test takes rights away from a folder after laying it out. When such a
  // user cannot be had, a test skips with WhyNoUnprivilegedRun().
  void RunUnprivileged() { unprivileged_ = true; }
  // Later runs still going after `limit` are killed (status 137): a run that hangs fails its test.
  void LimitRuns(std::chrono::seconds limit) { limit_ = limit; }

  // Later runs have name=value in their environment (on top of the test's).
  void SetEnv(const std::string& name, const std::string& value) { env_.emplace_back(name, value); }

  // Runs kolva-setup from the medium folder with the script, on the virtual clock and silent.
  ScriptedRun Run(const std::string& script, const std::vector<std::string>& extraArgs = {});

 private:
  TempDir root_{"kolva-e2e"};
  std::string drives_;
  std::string medium_;
  std::string mutexDir_;
  std::string platform_ = "offscreen";
  bool unprivileged_ = false;
  std::chrono::seconds limit_{60};
  std::vector<std::pair<std::string, std::string>> env_;
};

// Why kolva-setup cannot be run as the user without root's rights here ("" when it can): no such
// user (WhyNoUnprivilegedUser), or a folder on the way to the program closed to it (a build under
// /root). A test of such runs skips with this reason.
std::string WhyNoUnprivilegedRun();

// A master record of the current data version whose first bytes are mark ("set 4").
std::string MarkedMaster(const std::string& mark);

// Writes backup set number, of a master record marked with mark and of the files in more (one
// record each), into WSICH-KOLVAD of drive; its data file written at time t.
void PutSet(Sandbox& box, char drive, int number, const std::string& mark, std::time_t t,
            const std::map<std::string, std::string>& more = {});

}  // namespace kolva::test
