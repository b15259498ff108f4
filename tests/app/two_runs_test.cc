// Two runs of kolva-setup at once on one drive map, as two users of a shared data drive start them:
// each with a mutex folder of its own (or one whose folder cannot be used, which lets every run
// pass the start-up guard). The run that reaches the drive check second is refused before it
// writes anything; neither crashes, and the data afterwards are a single run's, byte for byte.
// The same holds for two runs on two drives that share their folders through host links (E:\WKOLVAD
// a link to C:\WKOLVAD, or E:\WKOLVAD\MIT one to C:\WKOLVAD\MIT): the run on E is refused
// while the run on C writes, and no run ends with the closing information over data that are gone
// afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "script_pieces.h"
#include "setup_harness.h"
#include "support/held_lock.h"
#include "support/host_files.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

namespace fs = std::filesystem;

std::string RefusalOn(char drive) {
  return std::string("Auf Laufwerk ") + drive +
         " wird KOLVA gerade von einem anderen Setup installiert. Bitte starten Sie das Setup "
         "erneut, wenn diese Installation beendet ist.";
}
const std::string kRefusal = RefusalOn('C');

// OK, then Enter in the information boxes of a run to its end (the restore's report and the
// closing information; an update shows only the latter and leaves the second step over).
constexpr char kScript[] =
    "Tsetupfrm click k_ok\n"
    "Tinfofrm key Enter\n"
    "Tinfofrm key Enter\n";

// Start offsets of the second run in milliseconds: 0 to 150 in steps of the stride. Where the
// drives share folders through links, the first 40 ms (where the runs meet in the extraction) are
// taken in steps of a fifth of that.
constexpr int kLastOffset = 150;
constexpr int kOffsetStep = 10 * KOLVA_RACE_STRIDE;
constexpr int kDenseUntil = 40;
constexpr int kDenseStep = 2 * KOLVA_RACE_STRIDE;

// Drive E beside C: none, or E's product folder or data folder a host link to C's.
enum class Link { kNone, kProductFolder, kDataFolder };

std::vector<int> Offsets(Link link) {
  std::vector<int> offsets;
  int offset = 0;
  if (link != Link::kNone)
    for (; offset < kDenseUntil; offset += kDenseStep) offsets.push_back(offset);
  for (; offset <= kLastOffset; offset += kOffsetStep) offsets.push_back(offset);
  return offsets;
}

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

// The data on C, and drive E with its link: the linked folder of C is there already (an empty one
// on a first installation), as where a host shares it. With a link both drives hold \WKOLVAD, so
// each run is asked for its drive first.
void Prepare(Sandbox& box, Data data, Link link = Link::kNone) {
  if (data == Data::kUpdateFrom43)
    fs::copy(Data43(), box.DriveRoot('C'), fs::copy_options::recursive);
  if (link == Link::kNone) return;  // the medium's seed set of 300 members
  std::string c = box.DriveRoot('C'), e = box.DriveRoot('E');
  fs::create_directories(c + "/WKOLVAD/MIT");
  if (link == Link::kProductFolder) {
    fs::create_directory_symlink(c + "/WKOLVAD", e + "/WKOLVAD");
  } else {
    fs::create_directories(e + "/WKOLVAD");
    fs::create_directory_symlink(c + "/WKOLVAD/MIT", e + "/WKOLVAD/MIT");
  }
}

// The script of a run on `drive`: where installations were found on both C and E, the drive is
// chosen in the dialog first (C is its first entry, E its second).
std::string ScriptFor(char drive, Link link) {
  if (link == Link::kNone && drive == 'C') return kScript;
  std::string script;
  if (link != Link::kNone)
    script = std::string("Tsetupzeiglwsfrm select RadioGroup1 ") + (drive == 'C' ? "1" : "2") +
             "\nTsetupzeiglwsfrm click button_ok\n";
  else
    script = std::string("Tsetupfrm type Edit1 ") + drive + "\n";
  return script + kScript;
}

ScriptedRun RunIn(Sandbox& box, const std::string& name, const std::string& mutexDir,
                  const std::string& script = kScript) {
  ScriptedCall call;
  call.program = KOLVA_SETUP_BIN;
  call.script = script;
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
    if (TextOf(e, "Label1") == kClosingText) return true;
  return false;
}

// A refused run showed the refusal and no window but the setup window (and the drive choice before
// it). Its script goes on with the boxes of a whole run, so the scripted user stops it at the next
// step (status 3, the box it then waits in being the refusal's); a script that fits ends with the
// program's own status 0 (below).
bool Refused(const ScriptedRun& r, char drive = 'C') {
  if (r.Messages() != std::vector<std::string>{RefusalOn(drive)}) return false;
  for (const auto& w : r.Of("window"))
    if (w["class"].toString() != "Tsetupfrm" && w["class"].toString() != "Tsetupzeiglwsfrm")
      return false;
  if (r.status == 0) return true;
  auto errors = r.Of("script-error");
  return r.status == 3 && errors.size() == 1 &&
         errors[0]["reason"].toString() == "message is waiting, not Tinfofrm";
}

// The product's data as they lie in C's data folder (where E's lead too), by name.
std::map<std::string, std::string> DataFolder(Sandbox& box) {
  std::map<std::string, std::string> files;
  std::string mit = box.DriveRoot('C') + "/WKOLVAD/MIT";
  if (fs::is_directory(mit))
    for (const auto& e : fs::directory_iterator(mit))
      files[e.path().filename().string()] =
          e.is_directory() ? "/" : ReadHostFile(e.path().string());
  return files;
}

struct Case {
  const char* id;  // the test's name
  const char* name;
  Data data;
  bool unusableMutexDir;    // the second run's mutex folder is a plain file
  Link link = Link::kNone;  // with a link, the second run installs on E
};

const Case kRaceCases[] = {
    {"FirstInstallation", "first installation", Data::kFirstInstallation, false},
    {"UpdateFrom43", "update from 4.3", Data::kUpdateFrom43, false},
    {"FirstInstallation_MutexFolderUnusable", "first installation, one mutex folder unusable",
     Data::kFirstInstallation, true},
    {"UpdateFrom43_MutexFolderUnusable", "update from 4.3, one mutex folder unusable",
     Data::kUpdateFrom43, true},
    {"FirstInstallation_ProductFolderLinked", "first installation, E:\\WKOLVAD a link to C's",
     Data::kFirstInstallation, false, Link::kProductFolder},
    {"FirstInstallation_DataFolderLinked", "first installation, E:\\WKOLVAD\\MIT a link to C's",
     Data::kFirstInstallation, false, Link::kDataFolder},
    {"UpdateFrom43_ProductFolderLinked", "update from 4.3, E:\\WKOLVAD a link to C's",
     Data::kUpdateFrom43, false, Link::kProductFolder},
    {"UpdateFrom43_DataFolderLinked", "update from 4.3, E:\\WKOLVAD\\MIT a link to C's",
     Data::kUpdateFrom43, false, Link::kDataFolder},
};

// One case of the races each: the cases run side by side.
class TwoRunsAtOnceRaces : public ::testing::TestWithParam<int> {};

TEST_P(TwoRunsAtOnceRaces, NeitherCrashesAtMostOneInstallsAndTheDataAreOneRunsData) {
  const Case& c = kRaceCases[GetParam()];
  std::map<std::string, std::string> single, singleData;  // of one run alone
  {
    Sandbox box;
    Prepare(box, c.data);
    ScriptedRun r = RunIn(box, "single", box.MutexDir());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(ShowedClosing(r));
    single = Files(box.Root() + "/drives");
    singleData = DataFolder(box);
  }

  int refused = 0, races = 0;
  const char driveB = c.link == Link::kNone ? 'C' : 'E';
  for (int offset : Offsets(c.link)) {
    SCOPED_TRACE(std::string(c.name) + ", second run " + std::to_string(offset) + " ms later");
    Sandbox box;
    Prepare(box, c.data, c.link);
    std::string mutexB = box.Root() + "/mutex-b";
    if (c.unusableMutexDir)
      WriteHostFile(mutexB, "");
    else
      fs::create_directories(mutexB);

    ScriptedRun a, b;
    std::thread first([&] { a = RunIn(box, "a", box.MutexDir(), ScriptFor('C', c.link)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(offset));
    std::thread second([&] { b = RunIn(box, "b", mutexB, ScriptFor(driveB, c.link)); });
    first.join();
    second.join();

    for (auto [r, drive] : {std::pair{&a, 'C'}, std::pair{&b, driveB}}) {
      EXPECT_TRUE(r->status == 0 || r->status == 3) << r->status << "\n" << r->err;
      EXPECT_EQ(r->err.find("Sanitizer"), std::string::npos) << r->err;
      EXPECT_TRUE((r->status == 0 && ShowedClosing(*r)) || Refused(*r, drive))
          << "run on " << drive << ": status " << r->status << ", " << r->events().size()
          << " events, told " << ::testing::PrintToString(r->Messages()) << "\n"
          << r->err;
    }
    // Both may complete only one after the other: the later one then finds the data done.
    EXPECT_FALSE(WorkedOnData(a) && WorkedOnData(b));
    // A run that closed with the information left the data of a single run, wherever the other
    // run wrote.
    if (ShowedClosing(a) || ShowedClosing(b)) {
      EXPECT_TRUE(singleData == DataFolder(box))
          << "the data folder after the closing information holds " << DataFolder(box).size()
          << " files"
          << (DataFolder(box).count("STAMM.DAT") || DataFolder(box).count("stamm.dat")
                  ? ""
                  : ", no master record");
    }
    if (c.link == Link::kNone) {
      EXPECT_TRUE(single == Files(box.Root() + "/drives"));
    }
    ++races;
    refused += Refused(a) + Refused(b, driveB);
  }
  // How often the runs met at the drive check (the others ran one after the other); the outcome
  // of each race is judged above whichever way it went.
  std::cout << c.name << ": " << refused << " of " << races << " races ended in a refusal\n";
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoRunsAtOnceRaces,
                         ::testing::Range(0, static_cast<int>(std::size(kRaceCases))),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(kRaceCases[info.param].id);
                         });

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

// Another run writing into the folders that E's lead to (here a program holding C's product folder
// or data folder, as a running setup does from the moment they exist): a run on E is refused with
// E's box before it writes a file. Only the folders are made: C's product folder gains the ones it
// lacked.
TEST(TwoRunsAtOnce, ARunWhoseFoldersLeadToThoseOfARunningOneIsRefused) {
  struct LinkCase {
    const char* name;
    Link link;
    const char* held;  // the folder under C's root the other run holds
  } cases[] = {
      {"E:\\WKOLVAD a link to C's, C:\\WKOLVAD held", Link::kProductFolder, "WKOLVAD"},
      {"E:\\WKOLVAD a link to C's, C:\\WKOLVAD\\MIT held", Link::kProductFolder, "WKOLVAD/MIT"},
      {"E:\\WKOLVAD\\MIT a link to C's, C:\\WKOLVAD\\MIT held", Link::kDataFolder, "WKOLVAD/MIT"},
  };
  auto filesOnly = [](const std::string& drives) {
    std::map<std::string, std::string> files = Files(drives);
    std::erase_if(files, [](const auto& f) { return f.second == "/"; });
    return files;
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    Prepare(box, Data::kUpdateFrom43, c.link);
    std::string held = box.DriveRoot('C') + "/" + c.held;
    HoldingChild other([&] {
      int fd = open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    });
    ASSERT_TRUE(other.holding());
    auto before = filesOnly(box.Root() + "/drives");
    ScriptedRun r = box.Run(
        "Tsetupzeiglwsfrm select RadioGroup1 2\nTsetupzeiglwsfrm click button_ok\n"
        "Tsetupfrm click k_ok\nmessage expect text " +
        RefusalOn('E') + "\nmessage key Enter\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.AllStepsTaken()) << r.err;
    EXPECT_EQ(r.Messages(), std::vector<std::string>{RefusalOn('E')});
    EXPECT_TRUE(before == filesOnly(box.Root() + "/drives"));

    // Once the other run has ended, the run on E converts the shared data.
    other.End();
    ScriptedRun after = box.Run(ScriptFor('E', c.link));
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_TRUE(ShowedClosing(after));
    EXPECT_TRUE(WorkedOnData(after));
  }
}

// One run reaching one folder twice (the data folder a link to the product folder) holds it
// once: it is no other installation's, and the run goes on to its end.
TEST(TwoRunsAtOnce, AFolderOneRunReachesTwiceIsItsOwn) {
  Sandbox box;
  std::string product = box.DriveRoot('C') + "/WKOLVAD";
  fs::create_directories(product);
  fs::create_directory_symlink(product, product + "/MIT");
  ScriptedRun r = box.Run(kScript);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.Messages().empty()) << ::testing::PrintToString(r.Messages());
  EXPECT_TRUE(ShowedClosing(r));
  EXPECT_TRUE(fs::exists(product + "/STAMM.DAT"));
}

}  // namespace
}  // namespace kolva::test
