// First installations through kolva-setup: the product's data come back from a backup set, chosen
// in the table viewer when there are several, from another drive when C has none; a damaged set
// fails the run before it writes; member files without a master record are asked for and kept.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>

#include "script_pieces.h"
#include "setup_harness.h"
#include "support/master_layout.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

namespace fs = std::filesystem;

const std::string kCancelledThenAborted = kRestoreCancelled + kAborted;

// A file of the data folder on drive C.
std::string Mit(Sandbox& box, const std::string& name) {
  return ReadHostFile(box.DriveRoot('C') + "/WKOLVAD/MIT/" + name);
}

class RestoreInSetup : public ::testing::Test {
 protected:
  Sandbox box;
};

TEST_F(RestoreInSetup, SeedSetRestoresEveryFileByteForByte) {
  ScriptedRun r = box.Run("Tsetupfrm click k_ok\n" + Restored("0", 'C') + kClosing);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.AllStepsTaken());
  EXPECT_TRUE(r.Messages().empty());
  // What the maker's tool decodes from the medium's set is what the restore wrote.
  std::string extracted = box.Root() + "/extracted";
  ProgramResult x = RunTool({"backup", "extract", box.Medium(), "0", extracted});
  ASSERT_EQ(x.status, 0) << x.err;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(extracted)) {
    std::string name = entry.path().filename().string();
    EXPECT_EQ(Mit(box, name), ReadHostFile(entry.path().string())) << name;
    ++files;
  }
  EXPECT_EQ(files, 7);
  EXPECT_EQ(ReadHostFile(box.DriveRoot('C') + "/WKOLVAD/ss.dat"), std::string(24, '\0'));
  // The restore window showed its progress to the end, and no list: the seed set is the only one.
  EXPECT_EQ(r.LastControl("Tdatensicherfrm", "ProgressBar1")["position"].toInt(), 100);
  EXPECT_EQ(r.LastControl("Tdatensicherfrm", "Label2")["text"].toString().toStdString(),
            " 100 % eingelesen");
  EXPECT_TRUE(r.Of("window", "Tbtabfrm").empty());
  EXPECT_EQ(r.Of("window", "Tendebildfrm").size(), 1u);
}

TEST(RestoreInSetupViewer, SeveralSetsAreChosenInTheTableViewer) {
  // Beside the seed set that the run copies now: set 3 written in 2020, set 1 in 2021.
  struct Case {
    const char* name;
    std::string steps;
    const char* restored;   // the set number; nullptr: cancelled
    bool pictured = false;  // --shots: a picture of every window as it closes
  } cases[] = {
      {"the preselected newest", "Tbtabfrm key Enter\n", "0"},
      {"the second row", "Tbtabfrm row 2\nTbtabfrm key Enter\n", "1"},
      {"double click on the first", "Tbtabfrm row 1\nTbtabfrm dblclick tab\n", "3"},
      {"Beenden", "Tbtabfrm click button_ende\n", nullptr},
      // A focused button takes Enter and Space: the grid's choice does not.
      {"Tab to Beenden, Enter", "Tbtabfrm key Tab\nTbtabfrm key Enter\n", nullptr},
      {"Tab to Beenden, Space", "Tbtabfrm key Tab\nTbtabfrm key \" \"\n", nullptr},
      // Picturing the viewer as it closes paints its rows again; the chosen set stays chosen.
      {"the second row, every window pictured", "Tbtabfrm row 2\nTbtabfrm key Enter\n", "1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    PutSet(box, 'C', 3, "set 3", LocalTime(2020, 5, 1, 10, 5, 9));
    PutSet(box, 'C', 1, "set 1", LocalTime(2021, 5, 1, 8, 0, 0));
    std::string after = c.restored ? Restored(c.restored, 'C') + kClosing : kCancelledThenAborted;
    std::vector<std::string> args;
    if (c.pictured) args = {"--shots", box.Root() + "/shots"};
    ScriptedRun r = box.Run("Tsetupfrm click k_ok\n" + c.steps + after, args);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.AllStepsTaken()) << r.err;
    if (c.pictured) {
      EXPECT_TRUE(fs::exists(box.Root() + "/shots/01-Tbtabfrm.png"));
    }
    auto viewer = r.Of("window", "Tbtabfrm");
    ASSERT_EQ(viewer.size(), 1u);
    EXPECT_EQ(viewer[0]["caption"].toString().toStdString(), "Daten zurückspielen");
    QJsonArray rows = r.LastControl("Tbtabfrm", "tab")["rows"].toArray();
    ASSERT_EQ(rows.size(), 4);  // the title row and three sets, oldest first
    auto cell = [&](int row) { return rows[row].toArray()[0].toString().toStdString(); };
    // The viewer numbers the rows in front of the list's one column.
    EXPECT_EQ(cell(0), "     Vorhandene Sicherungen");
    EXPECT_EQ(cell(1).substr(0, 39), "    1    3    Datum:01.05.2020 10:05:09");
    EXPECT_EQ(cell(2).substr(0, 39), "    2    1    Datum:01.05.2021 08:00:00");
    EXPECT_EQ(cell(3).substr(0, 20), "    3    0    Datum:");
    // The newest, the seed set, was preselected when the viewer opened.
    for (const auto& control : viewer[0]["controls"].toArray()) {
      if (control.toObject()["name"].toString() == "tab") {
        EXPECT_EQ(control.toObject()["current"].toInt(), 3);
      }
    }
    if (c.restored == nullptr) {
      EXPECT_FALSE(fs::exists(box.DriveRoot('C') + "/WKOLVAD/MIT/STAMM.DAT"));
    } else if (std::string(c.restored) == "0") {
      EXPECT_EQ(Mit(box, "STAMM.DAT").size(), 3024u);
    } else {
      EXPECT_EQ(Mit(box, "STAMM.DAT"), MarkedMaster(std::string("set ") + c.restored));
    }
  }
}

TEST_F(RestoreInSetup, NoSetOnCLeadsToTheDriveOfTheBackupFolder) {
  for (const char* name : {"MIT00000.W01", "MIT00000.001"}) fs::remove(box.Medium() + "/" + name);
  PutSet(box, 'E', 5, "set 5", LocalTime(2021, 5, 1, 8, 0, 0));
  ScriptedRun r = box.Run(
      "Tsetupfrm click k_ok\n"
      "Tinfofrm expect Label1 Auf Laufwerk C: wurde keine Datensicherung gefunden.\n"
      "Tinfofrm key Enter\n"
      "Tfragefrm expect Label1 Möchten Sie ein anderes Laufwerk angeben?\n"
      "Tfragefrm click button_ja\n"
      "Tdatensicherlwfrm expect Edit1 E\n"
      "Tdatensicherlwfrm click ok\n" +
      Restored("5", 'E') + kClosing);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.AllStepsTaken()) << r.err;
  EXPECT_EQ(Mit(box, "STAMM.DAT"), MarkedMaster("set 5"));
}

// The copied seed set keeps the medium's date: a club's newer set is listed after it and
// preselected, not the demo data.
TEST_F(RestoreInSetup, TheSeedSetKeepsItsDateSoTheClubsNewerSetIsPreselected) {
  SetHostTime(box.Medium() + "/MIT00000.001", LocalTime(2024, 5, 1, 9, 0, 0));
  PutSet(box, 'C', 4, "set 4", LocalTime(2024, 5, 5, 9, 0, 0));
  ScriptedRun r =
      box.Run("Tsetupfrm click k_ok\nTbtabfrm key Enter\n" + Restored("4", 'C') + kClosing);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.AllStepsTaken()) << r.err;
  auto viewer = r.Of("window", "Tbtabfrm");
  ASSERT_EQ(viewer.size(), 1u);
  QJsonObject tab;
  for (const auto& control : viewer[0]["controls"].toArray())
    if (control.toObject()["name"].toString() == "tab") tab = control.toObject();
  QJsonArray rows = tab["rows"].toArray();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[1].toArray()[0].toString().toStdString().substr(0, 39),
            "    1    0    Datum:01.05.2024 09:00:00");
  EXPECT_EQ(rows[2].toArray()[0].toString().toStdString().substr(0, 39),
            "    2    4    Datum:05.05.2024 09:00:00");
  EXPECT_EQ(tab["current"].toInt(), 2);
  EXPECT_EQ(Mit(box, "STAMM.DAT"), MarkedMaster("set 4"));
  EXPECT_EQ(HostTime(box.DriveRoot('C') + "/WSICH-KOLVAD/MIT00000.001"),
            LocalTime(2024, 5, 1, 9, 0, 0));
}

// A damaged seed set fails the run before it writes a file: a stored path out of the data folder,
// a last block zeroed (a bad sector's worth). The data folder stays empty, nothing is written
// outside it.
TEST(RestoreInSetupDamaged, DamagedSeedSetFailsTheRunBeforeItWrites) {
  struct Case {
    const char* name;
    void (*damage)(Sandbox& box);
  } cases[] = {
      {"a stored path out of the data folder",
       [](Sandbox& box) {
         // The seed set's second entry, \WKOLVAD\MIT\MITDAT.DAT, made to point out of the folder.
         std::string header = ReadHostFile(box.Medium() + "/MIT00000.W01");
         const std::string path = "\\WKOLVAD\\MIT\\MITDAT.DAT";
         const std::size_t at = 8 + 48 + 2;
         ASSERT_EQ(header.substr(at, path.size()), path);
         header.replace(at, path.size(), "\\WKOLVAD\\MIT\\..\\..\\EVIL");
         WriteHostFile(box.Medium() + "/MIT00000.W01", header);
       }},
      {"the last block zeroed",
       [](Sandbox& box) {
         std::string data = ReadHostFile(box.Medium() + "/MIT00000.001");
         ASSERT_GT(data.size(), 12288u);
         data.replace(data.size() - 12288, 12288, std::string(12288, '\0'));
         WriteHostFile(box.Medium() + "/MIT00000.001", data);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    c.damage(box);
    ScriptedRun r = box.Run("Tsetupfrm click k_ok\n" + kRestoreFailedWithHelp + kAborted);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.AllStepsTaken()) << r.err;
    EXPECT_FALSE(fs::exists(box.DriveRoot('C') + "/EVIL"));
    EXPECT_TRUE(fs::is_empty(box.DriveRoot('C') + "/WKOLVAD/MIT"));
  }
}

// An update whose master record cannot be found (a probe that says 2) beside a club's member
// files: the seed set, the only one, is shown before it replaces anything. Schließen leaves the
// data as they were; a choice keeps them, byte for byte, in \WKOLVAD\MITALT.001.
TEST(RestoreInSetupOverData, TheSeedSetIsAskedForAndTheClubsFilesAreKept) {
  struct Case {
    const char* name;
    std::string steps;
    bool restored;
  } cases[] = {
      {"Schließen", "Tbtabfrm click button_ende\n" + kCancelledThenAborted, false},
      {"the close box", "Tbtabfrm close\n" + kCancelledThenAborted, false},
      {"chosen", "Tbtabfrm key Enter\n" + Restored("0", 'C') + kClosing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    ProgramResult made = RunTool({"mkdata", box.DriveRoot('C'), "--version", "4.71", "--members",
                                  "120", "--banks", "10", "--seed", "5"});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string mit = box.DriveRoot('C') + "/WKOLVAD/MIT";
    std::map<std::string, std::string> club;
    for (const auto& e : fs::directory_iterator(mit))
      club[e.path().filename().string()] = ReadHostFile(e.path().string());
    ASSERT_TRUE(club.contains("mitdat.dat"));

    ScriptedRun r = box.Run("Tsetupfrm click k_ok\n" + c.steps, {"--fault", "open@*stamm.dat:1:2"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.AllStepsTaken()) << r.err;
    ASSERT_EQ(r.Of("window", "Tbtabfrm").size(), 1u);
    const std::string kept = box.DriveRoot('C') + "/WKOLVAD/MITALT.001";
    if (!c.restored) {
      for (const auto& [name, bytes] : club) EXPECT_EQ(Mit(box, name), bytes) << name;
      EXPECT_FALSE(fs::exists(kept));
      continue;
    }
    // Each file the set replaced is kept (the set names them in upper case), the others stay.
    auto upper = [](std::string name) {
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return name;
    };
    std::map<std::string, std::string> keptFiles;
    for (const auto& e : fs::directory_iterator(kept))
      keptFiles[upper(e.path().filename().string())] = ReadHostFile(e.path().string());
    EXPECT_EQ(keptFiles.size(), 7u);
    for (const auto& [name, bytes] : club) {
      if (keptFiles.contains(upper(name))) {
        EXPECT_EQ(keptFiles[upper(name)], bytes) << name;
      } else {
        EXPECT_EQ(Mit(box, name), bytes) << name;
      }
    }
    EXPECT_NE(Mit(box, "MITDAT.DAT"), club["mitdat.dat"]);
  }
}

// The files of a data folder, by name.
std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().filename().string()] = ReadHostFile(e.path().string());
  return files;
}

// A club's data of version 4.71 on C without its master record: members, banks, and a file of
// accounts that only the club's own sets carry.
std::map<std::string, std::string> PutClubData(Sandbox& box) {
  ProgramResult made = RunTool({"mkdata", box.DriveRoot('C'), "--version", "4.71", "--members",
                                "300", "--banks", "10", "--seed", "7"});
  EXPECT_EQ(made.status, 0) << made.err;
  const std::string mit = box.DriveRoot('C') + "/WKOLVAD/MIT";
  fs::remove(mit + "/stamm.dat");
  WriteHostFile(mit + "/KONTO.DAT", Content(11007 * 3, 9));
  return FilesIn(mit);
}

// The first of the club's files whose bytes are neither in \WKOLVAD\MIT nor in a MITALT.nnn
// folder under any spelling; "" when every one is kept.
std::string ClubFileLost(Sandbox& box, const std::map<std::string, std::string>& club) {
  std::multiset<std::string> there;
  auto take = [&](const std::string& folder) {
    for (const auto& [name, bytes] : FilesIn(folder)) {
      std::string upper = name;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      there.insert(upper + "=" + bytes);
    }
  };
  const std::string product = box.DriveRoot('C') + "/WKOLVAD";
  take(product + "/MIT");
  for (const auto& e : fs::directory_iterator(product))
    if (e.path().filename().string().rfind("MITALT.", 0) == 0) take(e.path().string());
  for (const auto& [name, bytes] : club) {
    std::string upper = name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (!there.contains(upper + "=" + bytes)) return name;
  }
  return "";
}

// A folder search that finds nothing, runs out or finds no folder tells nothing of what the data
// folder holds: the club's files are asked for and kept.
TEST(RestoreInSetupOverData, AFolderSearchThatFindsNothingLosesNothing) {
  for (const char* fault : {"find@*\\MIT\\*:1:2", "find@*\\MIT\\*:1+:2", "find@*\\MIT\\*:1:3",
                            "find@*\\MIT\\*:1+:3", "find@*\\MIT\\*:1:18", "find@*\\MIT\\*:1+:18"}) {
    SCOPED_TRACE(fault);
    Sandbox box;
    const auto club = PutClubData(box);
    ScriptedRun r =
        box.Run("Tsetupfrm click k_ok\nTbtabfrm key Enter\n" + Restored("0", 'C') + kClosing,
                {"--fault", fault});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.AllStepsTaken()) << r.err;
    EXPECT_EQ(ClubFileLost(box, club), "");
    // The set replaces six of them (the club has no master record).
    EXPECT_EQ(FilesIn(box.DriveRoot('C') + "/WKOLVAD/MITALT.001").size(), 6u);
  }
}

// A restore cut short by a crash leaves the club's files aside and its own STAMM.$$$ behind; the
// next run restores another set, one that carries a file the first did not name: that file is kept
// too.
TEST(RestoreInSetupOverData, ARerunAfterACrashedRestoreKeepsWhatTheFirstDidNotMove) {
  Sandbox box;
  const auto club = PutClubData(box);
  SetHostTime(box.Medium() + "/MIT00000.001", LocalTime(2024, 5, 1, 9, 0, 0));
  PutSet(box, 'C', 4, "set 4", LocalTime(2024, 5, 5, 9, 0, 0), {{"KONTO.DAT", Content(11007, 4)}});
  ScriptedRun crashed = box.Run("Tsetupfrm click k_ok\nTbtabfrm row 1\nTbtabfrm key Enter\n",
                                {"--fault", "create@*\\MIT\\MITDAT.DAT:1:kill"});
  ASSERT_NE(crashed.status, 0);
  ASSERT_TRUE(fs::exists(box.DriveRoot('C') + "/WKOLVAD/MIT/STAMM.$$$"));

  ScriptedRun r =
      box.Run("Tsetupfrm click k_ok\nTbtabfrm key Enter\n" + Restored("4", 'C') + kClosing);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.AllStepsTaken()) << r.err;
  EXPECT_EQ(Mit(box, "STAMM.DAT"), MarkedMaster("set 4"));
  EXPECT_EQ(Mit(box, "KONTO.DAT"), Content(11007, 4));
  EXPECT_EQ(ClubFileLost(box, club), "");
}

// A restore over the club's data that fails puts the club's files back and takes away what it
// wrote: the data folder is as it was, and the next run asks again over the same files.
TEST(RestoreInSetupOverData, AFailedRestorePutsTheClubsFilesBack) {
  Sandbox box;
  const auto club = PutClubData(box);
  ScriptedRun r = box.Run("Tsetupfrm click k_ok\nTbtabfrm key Enter\n" + kRestoreFailed + kAborted,
                          {"--fault", "create@*\\MIT\\MITDAT.IX1:1:5"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.AllStepsTaken()) << r.err;
  EXPECT_EQ(FilesIn(box.DriveRoot('C') + "/WKOLVAD/MIT"), club);
  EXPECT_FALSE(fs::exists(box.DriveRoot('C') + "/WKOLVAD/MITALT.001"));
}

// A medium whose archive puts a file of its own into the data folder: that file is this run's,
// not a club's, and a first installation restores the single set unasked.
TEST(RestoreInSetupOverData, AFileTheArchivePutsIntoTheDataFolderIsNoData) {
  Sandbox box;
  const std::string stage = box.Root() + "/stage";
  fs::create_directories(stage);
  fs::copy(SourcePath("media/programs"), stage + "/programs");
  std::string manifest = ReadHostFile(SourcePath("media/manifest.txt"));
  manifest += "\\WKOLVAD\\MIT\\hinweis.txt  programs/liesmich.txt\n";
  WriteHostFile(stage + "/manifest.txt", manifest);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"textdat", "compile", SourcePath("media/catalogue.txt"),
                                 stage + "/text.txt"},
        {"bic", "compile", SourcePath("media/banks.csv"), stage + "/bic.txt"},
        {"pack", stage + "/manifest.txt", box.Medium()}}) {
    ProgramResult made = RunTool(args);
    ASSERT_EQ(made.status, 0) << made.err;
  }
  ScriptedRun r = box.Run("Tsetupfrm click k_ok\n" + Restored("0", 'C') + kClosing);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.AllStepsTaken()) << r.err;
  EXPECT_TRUE(r.Of("window", "Tbtabfrm").empty());
  EXPECT_EQ(Mit(box, "hinweis.txt"), ReadHostFile(SourcePath("media/programs/liesmich.txt")));
  EXPECT_FALSE(fs::exists(box.DriveRoot('C') + "/WKOLVAD/MITALT.001"));
}

// A data folder that can be entered but not listed (a user without the right to read it): the
// master record, looked up as stamm.dat, can be neither found nor told missing there. The run
// reports the failure of its open and stops before it writes a file of the data folder, whether
// the club's master record is there or not; before, it was taken for missing, the seed set was
// restored over the club's files, and the run then stopped on the master record all the same.
TEST(RestoreInSetupOverData, ADataFolderThatCannotBeListedLosesNothing) {
  if (std::string why = WhyNoUnprivilegedRun(); !why.empty()) GTEST_SKIP() << why;
  for (bool master : {true, false}) {
    SCOPED_TRACE(master ? "a sound master record of 4.71" : "no master record");
    Sandbox box;
    ProgramResult made = RunTool({"mkdata", box.DriveRoot('C'), "--version", "4.71", "--members",
                                  "300", "--banks", "10", "--seed", "7"});
    ASSERT_EQ(made.status, 0) << made.err;
    // The names in upper case, as a set restores them.
    const std::string mit = box.DriveRoot('C') + "/WKOLVAD/MIT";
    for (const auto& [name, bytes] : FilesIn(mit)) {
      std::string upper = name;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      fs::rename(mit + "/" + name, mit + "/" + upper);
    }
    if (!master) fs::remove(mit + "/STAMM.DAT");
    const auto club = FilesIn(mit);
    box.RunUnprivileged();
    fs::permissions(mit, fs::perms(0311));

    ScriptedRun r = box.Run(
        "Tsetupfrm click k_ok\n"
        "Tinfofrm expect Label1 Dateifehler (Stelle:Code)    1:  5\n"
        "Tinfofrm key Enter\n");
    fs::permissions(mit, fs::perms(0755));
    ASSERT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.AllStepsTaken()) << r.err;
    EXPECT_EQ(FilesIn(mit), club);
    EXPECT_FALSE(fs::exists(box.DriveRoot('C') + "/WKOLVAD/MITALT.001"));
  }
}

}  // namespace
}  // namespace kolva::test
