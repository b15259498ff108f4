// Two runs of kolva-setup at once on one drive map, as two users of a shared data drive start them:
// each with a mutex folder of its own (or one whose folder cannot be used, which lets every run
// pass the start-up guard). The run that reaches the drive check second is refused before it
// writes anything; neither crashes, and the data afterwards are a single run's, byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>

#include "setup_harness.h"
#include "support/held_lock.h"
#include "support/host_files.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

namespace fs = std::filesystem;

constexpr char kRefusal[] =
    "Auf Laufwerk C wird KOLVA gerade von einem anderen Setup installiert. Bitte starten Sie das "
    "Setup erneut, wenn diese Installation beendet ist.";
constexpr char kClosing[] = "Die Installation von KOLVA ist abgeschlossen.";

// OK, then Enter in the information boxes of a run to its end (the restore's report and the
// closing information; an update shows only the latter and leaves the second step over).
constexpr char kScript[] =
    "Tsetupfrm click k_ok\n"
    "Tinfofrm key Enter\n"
    "Tinfofrm key Enter\n";

// Start offsets of the second run in milliseconds: 0 to 150 in steps of the stride.
constexpr int kLastOffset = 150;
constexpr int kOffsetStep = 10 * KOLVA_RACE_STRIDE;

// Every file under the drive map by its path relative to the map; folders map to "/".
std::map<std::string, std::string> Files(const std::string& drives) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(drives))
    files[fs::relative(e.path(), drives).string()] =
        e.is_directory() ? "/" : ReadHostFile(e.path().string());
  return files;
}

enum class Data { kFirstInstallation, kUpdateFrom43 };

// Data of version 4.3 of 3,500 members, made once and copied onto drive C for each update.
const std::string& Data43() {
  static TempDir dir("kolva-two-runs");
  static const bool made = [] {
    ProgramResult r =
        RunTool({"mkdata", dir.path(), "--version", "4.3", "--members", "3500", "--seed", "5"});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.status == 0;
  }();
  (void)made;
  return dir.path();
}

void Prepare(Sandbox& box, Data data) {
  if (data == Data::kFirstInstallation) return;  // the medium's seed set of 300 members
  fs::copy(Data43(), box.DriveRoot('C'), fs::copy_options::recursive);
}

ScriptedRun RunIn(Sandbox& box, const std::string& name, const std::string& mutexDir) {
  ScriptedCall call;
  call.program = KOLVA_SETUP_BIN;
  call.script = kScript;
  call.dir = box.Root() + "/" + name;
  fs::create_directories(call.dir);
  call.drives = box.Root() + "/drives";
  call.workDir = box.Medium();
  call.args = {"--mutex-dir", mutexDir};
  call.env = {{"QT_QPA_PLATFORM", "offscreen"}};
  return RunScripted(call);
}

// The run did the installation's work on the data: the restore or the conversion ran.
bool WorkedOnData(const ScriptedRun& r) {
  return !r.Of("window", "Tdatensicherfrm").empty() || !r.Of("window", "Tumsetzroutfrm").empty();
}

bool ShowedClosing(const ScriptedRun& r) {
  for (const auto& e : r.Of("window", "Tinfofrm"))
    if (TextOf(e, "Label1") == kClosing) return true;
  return false;
}

// A refused run showed the refusal and no window but the setup window. Its script goes on with the
// boxes of a whole run, so the scripted user stops it at the next step (status 3, the box it then
// waits in being the refusal's); a script that fits ends with the program's own status 0 (below).
bool Refused(const ScriptedRun& r) {
  if (r.Messages() != std::vector<std::string>{kRefusal}) return false;
  for (const auto& w : r.Of("window"))
    if (w["class"].toString() != "Tsetupfrm") return false;
  if (r.status == 0) return true;
  auto errors = r.Of("script-error");
  return r.status == 3 && errors.size() == 1 &&
         errors[0]["reason"].toString() == "message is waiting, not Tinfofrm";
}

struct Case {
  const char* name;
  Data data;
  bool unusableMutexDir;  // the second run's mutex folder is a plain file
};

TEST(TwoRunsAtOnce, NeitherCrashesAtMostOneInstallsAndTheDataAreOneRunsData) {
  const Case kCases[] = {
      {"first installation", Data::kFirstInstallation, false},
      {"update from 4.3", Data::kUpdateFrom43, false},
      {"first installation, one mutex folder unusable", Data::kFirstInstallation, true},
      {"update from 4.3, one mutex folder unusable", Data::kUpdateFrom43, true},
  };
  std::map<Data, std::map<std::string, std::string>> single;
  for (Data data : {Data::kFirstInstallation, Data::kUpdateFrom43}) {
    Sandbox box;
    Prepare(box, data);
    ScriptedRun r = RunIn(box, "single", box.MutexDir());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(ShowedClosing(r));
    single[data] = Files(box.Root() + "/drives");
  }

  int refused = 0, races = 0;
  for (const Case& c : kCases) {
    for (int offset = 0; offset <= kLastOffset; offset += kOffsetStep) {
      SCOPED_TRACE(std::string(c.name) + ", second run " + std::to_string(offset) + " ms later");
      Sandbox box;
      Prepare(box, c.data);
      std::string mutexB = box.Root() + "/mutex-b";
      if (c.unusableMutexDir)
        WriteHostFile(mutexB, "");
      else
        fs::create_directories(mutexB);

      ScriptedRun a, b;
      std::thread first([&] { a = RunIn(box, "a", box.MutexDir()); });
      std::this_thread::sleep_for(std::chrono::milliseconds(offset));
      std::thread second([&] { b = RunIn(box, "b", mutexB); });
      first.join();
      second.join();

      for (const ScriptedRun* r : {&a, &b}) {
        EXPECT_TRUE(r->status == 0 || r->status == 3) << r->status << "\n" << r->err;
        EXPECT_EQ(r->err.find("Sanitizer"), std::string::npos) << r->err;
        EXPECT_TRUE((r->status == 0 && ShowedClosing(*r)) || Refused(*r))
            << "status " << r->status << ", " << r->events().size() << " events\n"
            << r->err;
      }
      // Both may complete only one after the other: the later one then finds the data done.
      EXPECT_FALSE(WorkedOnData(a) && WorkedOnData(b));
      EXPECT_TRUE(single[c.data] == Files(box.Root() + "/drives"));
      ++races;
      refused += Refused(a) + Refused(b);
    }
  }
  // How often the runs met at the drive check (the others ran one after the other); the outcome
  // of each race is judged above whichever way it went.
  std::cout << refused << " of " << races << " races ended in a refusal\n";
}

// The refusal itself, with a script that fits it: another installation holds the drive (here a
// program holding the drive root's lock, as a running setup does from its drive check on). The box
// comes before anything is written, and the run ends with status 0.
TEST(TwoRunsAtOnce, ARunOnADriveInUseIsRefusedBeforeItWritesAnything) {
  Sandbox box;
  std::string root = box.DriveRoot('C');
  HoldingChild other([&] {
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  });
  ASSERT_TRUE(other.holding());
  auto before = Files(box.Root() + "/drives");
  ScriptedRun r = box.Run(std::string("Tsetupfrm click k_ok\nmessage expect text ") + kRefusal +
                          "\nmessage key Enter\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.AllStepsTaken());
  EXPECT_EQ(r.Messages(), std::vector<std::string>{kRefusal});
  EXPECT_TRUE(before == Files(box.Root() + "/drives"));

  // Another drive is no other installation's: the run goes on there.
  box.DriveRoot('D');
  ScriptedRun elsewhere = box.Run("Tsetupfrm type Edit1 D\nTsetupfrm click k_ok\n" +
                                  std::string("Tinfofrm key Enter\nTinfofrm key Enter\n"));
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;
  EXPECT_TRUE(ShowedClosing(elsewhere));

  // Released (the other run ended), the drive is free again.
  other.End();
  ScriptedRun after = box.Run(kScript);
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_TRUE(ShowedClosing(after));
}

}  // namespace
}  // namespace kolva::test
