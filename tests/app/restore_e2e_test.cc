// First installations through kolva-setup: the product's data come back from a backup set, chosen
// in the table viewer when there are several, from another drive when C has none; a damaged set
// fails the run.
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <ctime>
#include <filesystem>

#include "setup_harness.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

namespace fs = std::filesystem;

const std::string kClosing =
    "Tinfofrm expect Label1 Die Installation von KOLVA ist abgeschlossen.\n"
    "Tinfofrm key Enter\n";
const std::string kCancelledThenAborted =
    "Tinfofrm expect Label1 Die Rücksicherung wurde abgebrochen. Ihre Daten sind unverändert.\n"
    "Tinfofrm key Enter\n"
    "message expect text Installation abgebrochen\n"
    "message key Enter\n";

std::string Restored(const std::string& set, char drive) {
  return "Tinfofrm expect Label1 Die Sicherung " + set + " von Laufwerk " + drive +
         " wurde erfolgreich zurückgespielt.\nTinfofrm key Enter\n";
}

// A master record of the current data version whose bytes 0 to 5 name the set.
std::string Master(const std::string& mark) {
  std::string rec(3024, '\0');
  rec.replace(0, mark.size(), mark);
  rec[1123] = 4;
  rec.replace(1124, 4, "4.71");
  return rec;
}

void SetTime(const std::string& hostPath, std::time_t t) {
  struct utimbuf times {
    t, t
  };
  ASSERT_EQ(utime(hostPath.c_str(), &times), 0) << hostPath;
}

// Writes set number (a master record marked with mark) into WSICH-KOLVAD of drive, its data file
// written at time t.
void PutSet(Sandbox& box, char drive, int number, const std::string& mark, std::time_t t) {
  std::string data = box.Root() + "/set-data-" + std::to_string(number);
  WriteHostFile(data + "/STAMM.DAT", Master(mark));
  std::string folder = box.DriveRoot(drive) + "/WSICH-KOLVAD";
  fs::create_directories(folder);
  ProgramResult r = RunTool({"backup", "create", data, folder, std::to_string(number)});
  ASSERT_EQ(r.status, 0) << r.err;
  char name[16];
  std::snprintf(name, sizeof name, "MIT%05d.001", number);
  SetTime(folder + "/" + name, t);
}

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
      EXPECT_EQ(Mit(box, "STAMM.DAT"), Master(std::string("set ") + c.restored));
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
  EXPECT_EQ(Mit(box, "STAMM.DAT"), Master("set 5"));
}

TEST_F(RestoreInSetup, DamagedSeedSetFailsTheRunAndLeavesNoMasterRecord) {
  // The seed set's second entry, \WKOLVAD\MIT\MITDAT.DAT, made to point out of the data folder.
  std::string header = ReadHostFile(box.Medium() + "/MIT00000.W01");
  const std::string path = "\\WKOLVAD\\MIT\\MITDAT.DAT";
  const std::size_t at = 8 + 48 + 2;
  ASSERT_EQ(header.substr(at, path.size()), path);
  header.replace(at, path.size(), "\\WKOLVAD\\MIT\\..\\..\\EVIL");
  WriteHostFile(box.Medium() + "/MIT00000.W01", header);
  ScriptedRun r = box.Run(
      "Tsetupfrm click k_ok\n"
      "Tinfofrm expect Label1 Die Rücksicherung ist fehlgeschlagen. Bitte lesen Sie die Hilfe.\n"
      "Tinfofrm click button_Hilfe\n"
      "Thilfefrm expect caption Hilfe (942)\n"
      "Thilfefrm key Enter\n"
      "Tinfofrm click button_ok\n"
      "message expect text Installation abgebrochen\n"
      "message key Enter\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.AllStepsTaken()) << r.err;
  EXPECT_FALSE(fs::exists(box.DriveRoot('C') + "/EVIL"));
  EXPECT_FALSE(fs::exists(box.DriveRoot('C') + "/WKOLVAD/MIT/STAMM.DAT"));
  EXPECT_FALSE(fs::exists(box.DriveRoot('C') + "/WKOLVAD/MIT/MITDAT.DAT"));
}

}  // namespace
}  // namespace kolva::test
