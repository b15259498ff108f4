// Scripted runs of backup_program: the drive check, the drive-letter and drive-choice dialogs and
// the restore window as the user meets them (transcript), what the callers got back, and what is
// left on the drives.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <filesystem>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/program_run.h"
#include "support/scripted_run.h"
#include "support/set_fixture.h"
#include "support/shared_fixture.h"
#include "support/temp_drive_map.h"

namespace kolva::test {
namespace {

namespace fs = std::filesystem;

// Each test prepares drives and a script of user actions, has RunSteps start backup_program with
// both, and judges the returned ScriptedRun by exit status, printed step lines, window events and
// the files left on the host. Drives and drives.ini must be in place before RunSteps, because the
// program reads them when it starts. The drive map belongs to the fixture, so the cases of a loop
// share it and find what earlier cases left. A "window" event holds the controls as first shown, a
// "closed" event holds them as they were at the end.
const char kDriveMissing[] = "Das Laufwerk $: ist nicht vorhanden oder nicht bereit.";
const char kOtherDrive[] = "Möchten Sie ein anderes Laufwerk angeben?";
const char kNoLetter[] = "Bitte geben Sie einen Laufwerksbuchstaben von A bis Z ein.";

// Puts the letter in place of the one '$' of the template: 'K' gives "Das Laufwerk K: ist nicht
// ...". Without a '$' in the template, find would return npos and replace would throw.
std::string Missing(char drive) {
  std::string text = kDriveMissing;
  text.replace(text.find('$'), 1, 1, drive);
  return text;
}

class BackupScript : public ::testing::Test {
 protected:
  // backup_program ends with status 8 when it cannot load the catalogue, so the source has to be
  // on the map before any run.
  void SetUp() override {
    PutCatalogueSource(drives_.dir(), ReadHostFile(SourcePath("media/catalogue.txt")));
  }

  // The host folder of a drive's root, made when missing.
  fs::path Drive(char letter) const {
    // Asking for a drive also creates it. A test that needs a missing drive must therefore not
    // call this with its letter.
    drives_.AddDrive(letter);
    return drives_.Host(letter);
  }
  // The map's drives.ini, as the program reads it at its start.
  void Ini(const std::string& text) const { WriteHostFile(drives_.dir() + "/drives.ini", text); }

  // backup_program with the steps, on the drive map, started at C's root.
  ScriptedRun RunSteps(const std::string& steps, const std::string& script,
                       const std::vector<std::string>& extra = {}) const {
    // The steps travel in the environment, the user's actions as the script, and extra (fault
    // rules, for example) as command-line arguments.
    ScriptedCall call;
    call.program = BACKUP_PROGRAM;
    call.script = script;
    call.dir = dir_.path();
    call.drives = drives_.dir();
    call.workDir = Drive('c');
    call.args = extra;
    call.env = {{"BACKUP_STEPS", steps}};
    return RunScripted(call);
  }

  TempDir dir_{"kolva-backup-run"};
  TempDriveMap drives_{"c"};
};

TEST_F(BackupScript, UsableDrivesAreAcceptedWithoutADialog) {
  struct Case {
    const char* name;
    char drive;
    std::string ini;
    std::vector<std::string> extra;
    // Also decides whether the file size is checked below.
    bool probeLeft;  // the probe file stays (its deletion was made to fail)
  } cases[] = {
      {"plain drive", 'C', "", {}, false},
      {"write-protected medium", 'F', "[f]\nprotected = yes\n", {}, false},
      {"probe not deleted", 'C', "", {"--fault", "delete@*\\XXX:1:5"}, true},
  };
  for (const Case& c : cases) {
    // Written for every case, even when empty: otherwise the [f] section of the second case would
    // still hold in the third.
    Ini(c.ini);
    // Takes away a probe file left by an earlier run. A missing file is no error for fs::remove,
    // and the call to Drive creates F before the program starts.
    fs::remove(Drive(c.drive) / "xxx");
    ScriptedRun r = RunSteps(std::string("drive ") + c.drive + ";check", "", c.extra);
    EXPECT_EQ(r.status, 0) << c.name << r.out << r.err;
    EXPECT_TRUE(r.Printed(std::string("check: ExitKey=0 AnswerYes=0 BackupDrive=") + c.drive))
        << c.name << r.out;
    // No window event at all means that neither the information nor the question was shown.
    EXPECT_TRUE(r.Of("window").empty()) << c.name;
    // The probe was created (a failed deletion leaves it behind, empty) and is otherwise gone.
    EXPECT_EQ(fs::exists(Drive(c.drive) / "xxx"), c.probeLeft) << c.name;
    if (c.probeLeft) {
      // Asked only where the probe should remain, since file_size throws for a missing file.
      EXPECT_EQ(fs::file_size(Drive(c.drive) / "xxx"), 0u);
    }
  }
}

TEST_F(BackupScript, ProbeNeverTouchesAFileOfItsName) {
  // The user's file has the very name the probe would take on the checked drive. Comparing its
  // content after the run shows both overwriting and deletion, while the check itself must still
  // accept the drive.
  drives_.Put('C', "XXX", "the user's own file");
  ScriptedRun r = RunSteps("drive C;check", "");
  EXPECT_TRUE(r.Printed("check: ExitKey=0")) << r.out;
  EXPECT_EQ(ReadHostFile(Drive('C') / "XXX"), "the user's own file");
}

TEST_F(BackupScript, MissingDriveAsksAgainOnTheSameDriveOrOpensTheLetterDialog) {
  // K is missing because nothing adds it to the map. The first round ends with the preset no,
  // which brings the same message for K again; the second answers yes and reaches the letter
  // dialog, where the typed c becomes C.
  ScriptedRun r = RunSteps("drive K;check",
                           "Tinfofrm expect Label1 " + Missing('K') +
                               "\n"
                               "Tinfofrm key Enter\n"
                               "Tfragefrm expect Label1 " +
                               kOtherDrive +
                               "\n"
                               "Tfragefrm key Enter\n"  // the preset: no
                               "Tinfofrm expect Label1 " +
                               Missing('K') +
                               "\n"
                               "Tinfofrm key Enter\n"
                               "Tfragefrm click button_ja\n"
                               "Tdatensicherlwfrm type Edit1 c\n"
                               "Tdatensicherlwfrm click ok\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // AnswerYes=1 is the yes of the second question; the letter dialog does not reset it.
  EXPECT_TRUE(r.Printed("check: ExitKey=0 AnswerYes=1 BackupDrive=C")) << r.out;
  EXPECT_EQ(r.Of("window", "Tinfofrm").size(), 2u);
  auto questions = r.Of("closed", "Tfragefrm");
  // An ASSERT, because the next lines index into the list.
  ASSERT_EQ(questions.size(), 2u);
  // The focus on button_nein is why a bare Enter in the script means no.
  EXPECT_TRUE(ControlOf(questions[0], "button_nein")["focused"].toBool());
  EXPECT_TRUE(ControlOf(questions[0], "button_esc")["enabled"].toBool());
  EXPECT_EQ(r.Of("window", "Tdatensicherlwfrm").size(), 1u);
  EXPECT_FALSE(fs::exists(Drive('C') / "xxx"));
}

TEST_F(BackupScript, CancelAnywhereInTheDriveCheckEndsItWith27) {
  // E gets a folder below but is declared not ready, so the message also has to come for a drive
  // that exists on the map.
  Ini("[e]\nready = no\n");
  Drive('E');
  struct Case {
    const char* name;
    // What follows the confirmed message text; each case goes one dialog deeper before it cancels.
    std::string script;
  } cases[] = {
      {"at the information", "Tinfofrm key Esc\n"},
      {"at the question", "Tinfofrm key Enter\nTfragefrm key Esc\n"},
      {"in the letter dialog",
       "Tinfofrm key Enter\nTfragefrm click button_ja\nTdatensicherlwfrm click abbrechen\n"},
  };
  for (const Case& c : cases) {
    ScriptedRun r =
        RunSteps("drive E;check", "Tinfofrm expect Label1 " + Missing('E') + "\n" + c.script);
    // Cancelling is an ordinary outcome: the program still ends with 0, and only ExitKey tells the
    // caller.
    EXPECT_EQ(r.status, 0) << c.name << r.out << r.err;
    EXPECT_TRUE(r.Printed("check: ExitKey=27")) << c.name << r.out;
    EXPECT_TRUE(r.Printed("BackupDrive=E")) << c.name << r.out;
  }
}

TEST_F(BackupScript, LetterDialogProposesTheOneDriveWithTheBackupFolder) {
  // The folder is in lower case here and in upper case in the tests with several drives, so the
  // search must find both spellings.
  fs::create_directories(Drive('D') / "wsich-kolvad");
  ScriptedRun r = RunSteps("letter",
                           "Tdatensicherlwfrm expect Edit1 D\n"
                           "Tdatensicherlwfrm expect caption Sicherungslaufwerk\n"
                           "Tdatensicherlwfrm click ok\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(r.Printed("letter: ExitKey=0 AnswerYes=0 BackupDrive=D")) << r.out;
  auto windows = r.Of("window", "Tdatensicherlwfrm");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0]["width"].toInt(), 366);
  EXPECT_EQ(windows[0]["height"].toInt(), 214);
  EXPECT_EQ(TextOf(windows[0], "Label1"), "LW:");
  EXPECT_EQ(TextOf(windows[0], "ok"), "&OK");
  EXPECT_EQ(TextOf(windows[0], "abbrechen"), "&Abbrechen");
  // With a single candidate there is nothing to choose, so the choice dialog must stay away.
  EXPECT_TRUE(r.Of("window", "Tinputzeiglwsfrm").empty());
}

TEST_F(BackupScript, LetterDialogRefusesAnEmptyEntryAndCancelsAfterTheError) {
  // After the error dialog, Abbrechen and the window system's close both cancel.
  struct Case {
    const char* name;
    std::string leave;
  } cases[] = {{"Abbrechen", "Tdatensicherlwfrm click abbrechen\n"},
               {"Esc", "Tdatensicherlwfrm key Esc\n"},
               {"close", "Tdatensicherlwfrm close\n"}};
  for (const Case& c : cases) {
    // No drive has the backup folder, so the proposal is empty. The first OK is refused for the
    // empty entry, the second for the digit 1, which is no letter from A to Z.
    ScriptedRun r = RunSteps("letter",
                             "Tdatensicherlwfrm expect Edit1 \"\"\n"
                             "Tdatensicherlwfrm click ok\n"
                             "Tinfofrm expect Label1 " +
                                 std::string(kNoLetter) +
                                 "\n"
                                 "Tinfofrm key Enter\n"
                                 "Tdatensicherlwfrm type Edit1 1\n"
                                 "Tdatensicherlwfrm click ok\n"
                                 "Tinfofrm key Enter\n" +
                                 c.leave);
    ASSERT_EQ(r.status, 0) << c.name << r.out << r.err;
    // No drive step ran, so C is not from the script, and the refused 1 must not show up here.
    EXPECT_TRUE(r.Printed("letter: ExitKey=27 AnswerYes=0 BackupDrive=C")) << c.name << r.out;
    EXPECT_EQ(r.Of("window", "Tinfofrm").size(), 2u) << c.name;
    // One window event across both refusals: the dialog stays open behind the message and is not
    // opened anew.
    EXPECT_EQ(r.Of("window", "Tdatensicherlwfrm").size(), 1u) << c.name;
  }
}

TEST_F(BackupScript, SeveralDrivesAreChosenThroughTheChoiceDialogOnly) {
  fs::create_directories(Drive('D') / "WSICH-KOLVAD");
  fs::create_directories(Drive('F') / "WSICH-KOLVAD");
  // The close request and Esc come first and must have no effect, so that the expect after them
  // still finds the same dialog.
  ScriptedRun r =
      RunSteps("letter",
               "Tinputzeiglwsfrm close\n"
               "Tinputzeiglwsfrm key Esc\n"
               "Tinputzeiglwsfrm expect Label1 WSICH-KOLVAD auf verschiedenen Laufwerken "
               "gefunden\n"
               "Tinputzeiglwsfrm select RadioGroup1 2\n"
               "Tinputzeiglwsfrm click button_ok\n"
               "Tdatensicherlwfrm expect Edit1 F\n"
               "Tdatensicherlwfrm click ok\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(r.Printed("letter: ExitKey=0 AnswerYes=0 BackupDrive=F")) << r.out;
  auto shown = r.Of("window", "Tinputzeiglwsfrm");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["width"].toInt(), 478);
  EXPECT_EQ(shown[0]["height"].toInt(), 315);
  EXPECT_EQ(TextOf(shown[0], "Label3"), "Bitte wählen Sie das entsprechende Laufwerk aus");
  // Nothing is chosen when the dialog appears, so the button is locked; the closed event below
  // shows it unlocked after the selection.
  EXPECT_FALSE(ControlOf(shown[0], "button_ok")["enabled"].toBool());
  auto closed = r.Of("closed", "Tinputzeiglwsfrm");
  ASSERT_EQ(closed.size(), 1u);
  QJsonArray items = ControlOf(closed[0], "RadioGroup1")["items"].toArray();
  ASSERT_EQ(items.size(), 2);
  // Each item is the drive letter padded with blanks to four characters.
  EXPECT_EQ(items[0].toString(), "D   ");
  EXPECT_EQ(items[1].toString(), "F   ");
  // The selection counts from 1: D is 1 and F is 2, as in the script's select step.
  EXPECT_EQ(ControlOf(closed[0], "RadioGroup1")["checked"].toInt(), 2);
  EXPECT_TRUE(ControlOf(closed[0], "button_ok")["enabled"].toBool());
  // Neither the close request nor Esc ended it: it closed after the click, the fifth step.
  EXPECT_GT(r.IndexOf("closed", "Tinputzeiglwsfrm"), r.IndexOf("step", 4));
}

// As a person at the keyboard: an arrow key chooses the next drive (the first item has the focus
// when the choice waits), Tab and Enter press Schließen; the letter proposed is selected, so the
// key typed replaces it.
TEST_F(BackupScript, ChoiceByArrowKeyAndALetterTypedOverTheProposal) {
  fs::create_directories(Drive('D') / "WSICH-KOLVAD");
  fs::create_directories(Drive('F') / "WSICH-KOLVAD");
  // G is not on the map, and yet the letter dialog accepts it: it looks at the form of the entry,
  // not at whether the drive exists.
  ScriptedRun r = RunSteps("letter",
                           "Tinputzeiglwsfrm key Down\n"
                           "Tinputzeiglwsfrm key Tab\n"
                           "Tinputzeiglwsfrm key Enter\n"
                           "Tdatensicherlwfrm expect Edit1 F\n"
                           "Tdatensicherlwfrm key g\n"
                           "Tdatensicherlwfrm expect Edit1 G\n"
                           "Tdatensicherlwfrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Makes sure no key was left over, which the printed result alone would not show.
  ASSERT_TRUE(r.AllStepsTaken()) << r.err;
  EXPECT_TRUE(r.Printed("letter: ExitKey=0 AnswerYes=0 BackupDrive=G")) << r.out;
  auto closed = r.Of("closed", "Tinputzeiglwsfrm");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(ControlOf(closed[0], "RadioGroup1")["checked"].toInt(), 2);
}

TEST_F(BackupScript, RestoreWindowRestoresASetAndClosesItself) {
  // Set 12 on drive F: the master record and 250 records of 16 bytes, 2 records to a percent.
  std::vector<std::string> small;
  for (int i = 0; i < 250; ++i) small.push_back(Record(16, "rec " + std::to_string(i)));
  SetBytes set = WriteSet({{"\\WKOLVAD\\MIT\\STAMM.DAT", 3024, false, {Record(3024, "master")}},
                           {"\\WKOLVAD\\MIT\\SMALL.DAT", 16, false, small}});
  // The set number stands in the file name with five digits, 12 as 00012; .W01 takes the header
  // and .001 the data.
  drives_.Put('F', "WSICH-KOLVAD/MIT00012.W01", set.header);
  drives_.Put('F', "WSICH-KOLVAD/MIT00012.001", set.data);
  fs::create_directories(Drive('C') / "WKOLVAD/MIT");

  // Nothing puts a counter file on F, hence the first message. The script has no step for choosing
  // a set, as F holds only this one.
  ScriptedRun r = RunSteps(
      "window 2300 F",
      "Tinfofrm expect Label1 Die Zählerdatei der Sicherungen auf Laufwerk F: fehlt und wird neu "
      "angelegt.\n"
      "Tinfofrm key Enter\n"
      "Tinfofrm expect Label1 Die Sicherung 12 von Laufwerk F wurde erfolgreich zurückgespielt.\n"
      "Tinfofrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(r.Printed("window 2300 F: ExitKey=13 AnswerYes=0 BackupDrive=F RunOk=1")) << r.out;
  auto shown = r.Of("window", "Tdatensicherfrm");
  auto closed = r.Of("closed", "Tdatensicherfrm");
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(shown[0]["width"].toInt(), 549);
  EXPECT_EQ(shown[0]["height"].toInt(), 231);
  // The label is still empty when the window appears; its text is there by the time the window
  // closes.
  EXPECT_EQ(TextOf(shown[0], "Label1"), "");
  EXPECT_EQ(closed[0]["caption"].toString(), "Daten zurückspielen");
  EXPECT_EQ(TextOf(closed[0], "Label1"), "Die Daten werden zurückgespielt. Bitte warten ...");
  // The 251 records at 2 to a percent would come to 125, so this also shows that the bar stops at
  // 100.
  EXPECT_EQ(ControlOf(closed[0], "ProgressBar1")["position"].toInt(), 100);
  EXPECT_EQ(TextOf(closed[0], "Label2"), " 100 % eingelesen");
  // The job's messages came while the window was open, and the window waited for nobody.
  EXPECT_LT(r.IndexOf("window", "Tdatensicherfrm"), r.IndexOf("step", 0));
  EXPECT_GT(r.IndexOf("closed", "Tdatensicherfrm"), r.IndexOf("step", 3));
  EXPECT_EQ(ReadHostFile(Drive('C') / "WKOLVAD/MIT/STAMM.DAT"), Record(3024, "master"));
  // The expected file is the 250 records end to end without separators, 250 * 16 = 4000 bytes.
  std::string restored;
  for (const std::string& rec : small) restored += rec;
  EXPECT_EQ(ReadHostFile(Drive('C') / "WKOLVAD/MIT/SMALL.DAT"), restored);
  // The test never puts this file there, so the run made it. The length is given explicitly
  // because a literal would end at its first zero byte.
  EXPECT_EQ(ReadHostFile(Drive('C') / "WKOLVAD/ss.dat"), std::string(24, '\0'));
}

}  // namespace
}  // namespace kolva::test
