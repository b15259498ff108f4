// The sandbox of the end-to-end runs.
#include "setup_harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "support/master_layout.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace kolva::test {

// Lays out a private drive map under a temporary folder and runs the setup program on it, so a
// test can inspect the files left there. The medium is copied from the build, which lets a test
// delete or move its files without touching the shared original. The setters in the header only
// store values; Run reads them afresh for each call, so they must precede the run they are meant
// for.
Sandbox::Sandbox() {
  drives_ = root_ / "drives";
  mutexDir_ = root_ / "mutex";
  fs::create_directories(drives_ + "/c");
  fs::create_directories(mutexDir_);
  medium_ = drives_ + "/m/SETUP";
  fs::create_directories(medium_);
  for (const auto& entry : fs::directory_iterator(BuildPath("test-medium")))
    fs::copy(entry.path(), medium_ / entry.path().filename());
}

// Asking for a path also brings the drive into being: 'D' creates drives/d, which later runs then
// find.
std::string Sandbox::DriveRoot(char letter) {
  std::string path = drives_ + "/" + static_cast<char>(std::tolower(letter));
  fs::create_directories(path);
  return path;
}

void Sandbox::PlaceMediumAt(const std::string& folderUnderM) {
  std::string target = drives_ + "/m" + (folderUnderM.empty() ? "" : "/" + folderUnderM);
  fs::create_directories(target);
  for (const auto& entry : fs::directory_iterator(medium_))
    fs::rename(entry.path(), target / entry.path().filename());
  // Removes only an empty folder, so it has to follow the loop that moves the entries out.
  fs::remove(medium_);
  medium_ = target;
}

void Sandbox::WriteDrivesIni(const std::string& text) {
  WriteHostFile(drives_ + "/drives.ini", text);
}

ScriptedRun Sandbox::Run(const std::string& script, const std::vector<std::string>& extraArgs) {
  ScriptedCall call;
  call.program = KOLVA_SETUP_BIN;
  call.script = script;
  call.dir = Root();
  call.drives = drives_;
  // Starting here puts the current folder on mapped drive M.
  call.workDir = medium_;
  call.args = {"--mutex-dir", mutexDir_};
  call.args.insert(call.args.end(), extraArgs.begin(), extraArgs.end());
  call.env = {{"QT_QPA_PLATFORM", platform_}};
  call.env.insert(call.env.end(), env_.begin(), env_.end());
  call.limit = limit_;
  call.unprivileged = unprivileged_;
  // The user's own sandbox, its modes as the test left them.
  if (unprivileged_) GiveToUnprivilegedUser(Root());
  return RunScripted(call);
}

std::string WhyNoUnprivilegedRun() {
  if (std::string why = WhyNoUnprivilegedUser(); !why.empty()) return why;
  // Tries the access as that user in practice, since permissions on any parent folder count too.
  if (RunUnprivileged([] { return access(KOLVA_SETUP_BIN, X_OK) == 0 ? 0 : 1; }) == 0) return "";
  return std::string("the user without root's rights cannot reach ") + KOLVA_SETUP_BIN +
         " (a folder on the way is closed to it)";
}

std::string MarkedMaster(const std::string& mark) {
  std::string rec(3024, '\0');
  rec.replace(0, mark.size(), mark);
  // Length byte, followed by the four characters at 1124; a mark of up to 1123 bytes leaves both
  // intact.
  rec[kMasterVersionAt] = 4;
  rec.replace(1124, 4, "4.71");
  return rec;
}

void PutSet(Sandbox& box, char drive, int number, const std::string& mark, std::time_t t,
            const std::map<std::string, std::string>& more) {
  std::string data = box.Root() + "/set-data-" + std::to_string(number);
  WriteHostFile(data + "/STAMM.DAT", MarkedMaster(mark));
  for (const auto& [name, bytes] : more) WriteHostFile(data + "/" + name, bytes);
  std::string folder = box.DriveRoot(drive) + "/WSICH-KOLVAD";
  fs::create_directories(folder);
  std::vector<std::string> args = {"backup", "create", data, folder, std::to_string(number)};
  for (const auto& [name, bytes] : more) {
    args.push_back("--file");
    args.push_back(name + ":" + std::to_string(bytes.size()) + ":0");
  }
  ProgramResult r = RunTool(args);
  // A failure here leaves only this helper; the calling test carries on.
  ASSERT_EQ(r.status, 0) << r.err;
  char name[16];
  std::snprintf(name, sizeof name, "MIT%05d.001", number);
  // Set last, because writing the file would stamp it anew; number 4 gives MIT00004.001.
  SetHostTime(folder + "/" + name, t);
}

}  // namespace kolva::test
