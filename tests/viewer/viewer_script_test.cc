// Scripted runs of list_program: the lists the user saw in the table viewer (transcript), how it
// was left and what the caller got back.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/scripted_run.h"
#include "support/shared_fixture.h"

namespace kolva::test {
namespace {

constexpr char kCatalogue[] =
    "E 9602 Interne Pr\u00fcfung an Stelle\nE 9603 Dateifehler (Stelle:Code)\n"
    "F 1 f\n"
    "H 9620 Hier w\u00e4hlen Sie eine Zeile aus.\n"
    "I 1 i\nK 1 k\n"
    "T 9510 Drucken\nT 9602 Fehler\nT 9603 Abbruch\nT 9604 Schlie\u00dfen\nT 9608 Hilfe\n"
    "T 9609 Information\nT 9929 Dateifehler\n"
    "U 1 u\n";

// The cells of the grid's row r (0: the header) in UTF-8.
std::vector<std::string> Cells(const QJsonObject& window, int r) {
  std::vector<std::string> cells;
  // r must be a row the window reported, so callers first check that the window is there. The last
  // toArray() returns an array of its own, which the loop keeps alive while the temporaries before
  // it go.
  for (const auto& c : ControlOf(window, "tab")["rows"].toArray()[r].toArray())
    cells.push_back(c.toString().toStdString());
  return cells;
}

// Each test runs list_program as a process of its own: LIST_STEPS builds the list and calls
// ShowList, while the window script plays the user. The checks then compare three sources: the
// printed lines (what the caller got back), the "window" events (the state when the viewer opened)
// and the "closed" events (the state when it went).
class ViewerScript : public ::testing::Test {
 protected:
  // The catalogue has to be in place before a run, as list_program ends with status 8 when it
  // cannot load it.
  void SetUp() override { PutCatalogueSource(dir_.path(), kCatalogue); }

  // list_program with the steps, on drive C of the folder's drive map, started at C's root.
  ScriptedRun RunList(const std::string& steps, const std::string& script,
                      const std::string& screen = "1024x738") {
    // The steps travel in the environment and the user's actions in the script, so one list can be
    // combined with many ways of handling it. The temporary folder serves both as the run's folder
    // and as its drive map, in which "c" is drive C.
    ScriptedCall call;
    call.program = LIST_PROGRAM;
    call.script = script;
    call.dir = dir_.path();
    call.drives = dir_.path();
    call.workDir = dir_ / "c";
    call.args = {"--screen", screen};
    call.env = {{"LIST_STEPS", steps}};
    return RunScripted(call);
  }

  // One folder per test, not per run: tests that call RunList repeatedly find the files of their
  // earlier runs in it.
  TempDir dir_{"kolva-viewer"};
};

// Three sets, the newest preselected, as the set chooser lists them.
constexpr char kSets[] =
    "open 50 - Vorhandene_Sicherungen;"
    "row 3 1 4 0 0 1:____3 10:Datum: 16:01.05.2024_10:00:00;"
    "row 1 1 4 0 0 1:____1 10:Datum: 16:02.05.2024_10:00:00;"
    "row 8 1 4 0 0 1:____8 10:Datum: 16:03.05.2024_18:05:09;"
    "current 3;title Daten_zur%FCckspielen;";

// The steps preselect row 3, whose key is 8, so the answer shows whether the row's number or its
// key was returned. In the step "16:03.05.2024_18:05:09" just the first colon separates column
// from text; the others belong to the time.
TEST_F(ViewerScript, ChooseModeShowsTheListAndEnterTakesThePreselectedRow) {
  ScriptedRun r = RunList(std::string(kSets) + "show 0 1 0 0 0", "Tbtabfrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.Printed("show: ExitKey=13 RowChosen=1 key=8 current=3 level=1")) << r.out;
  auto windows = r.Of("window", "Tbtabfrm");
  ASSERT_EQ(windows.size(), 1u);
  const QJsonObject& w = windows[0];
  EXPECT_EQ(w["caption"].toString(), QString::fromUtf8("Daten zur\u00fcckspielen"));
  EXPECT_EQ(w["width"].toInt(), 790);
  EXPECT_EQ(w["height"].toInt(), 284);
  EXPECT_EQ(Cells(w, 0), std::vector<std::string>{"     Vorhandene Sicherungen"});
  // The row number takes five characters, right-aligned, before the 50 of the line. "    8" fills
  // columns 1 to 5, "Datum:" starts at column 10 and the date at 16; blanks pad the cell to 5 + 50
  // = 55.
  std::string row3 = "    3    8    Datum:03.05.2024 18:05:09";
  row3.resize(55, ' ');
  EXPECT_EQ(Cells(w, 3), std::vector<std::string>{row3});
  // All three rows fit, so the preselected row 3 is current while the grid still starts at row 1.
  EXPECT_EQ(ControlOf(w, "tab")["current"].toInt(), 3);
  EXPECT_EQ(ControlOf(w, "tab")["top"].toInt(), 1);
  EXPECT_TRUE(ControlOf(w, "tab")["focused"].toBool());
  EXPECT_EQ(TextOf(w, "button_ende"), "&Schlie\u00dfen");
  EXPECT_EQ(TextOf(w, "button_druck"), "&Drucken");
  EXPECT_EQ(TextOf(w, "button_hilfe"), "&Hilfe");
  // Printing was not allowed in the show step. Help is enabled although the step gives topic 0,
  // because choose mode brings its own topic, 962.
  EXPECT_FALSE(ControlOf(w, "button_druck")["enabled"].toBool());
  EXPECT_TRUE(ControlOf(w, "button_hilfe")["enabled"].toBool());
  for (const char* hidden : {"button_db", "button_mail", "button_extra"})
    EXPECT_FALSE(ControlOf(w, hidden)["visible"].toBool()) << hidden;
}

// Enter or a double click on the grid in choose mode gives ExitKey 13 and the chosen row; the
// other ways out give 27. Without a choice the caller gets row 3 and key 8 back, even in the last
// case, where the user had made row 1 current. The closing step is checked too, since a key that
// closed the window too early could otherwise give the same printed line.
TEST_F(ViewerScript, HowTheViewerIsLeft) {
  struct Case {
    const char* what;
    const char* show;
    const char* script;
    const char* result;
    int closedAfterStep;  // the step (from 0) after which the window closed
  } cases[] = {
      {"a row made current and double-clicked", "show 0 1 0 0 0",
       "Tbtabfrm row 1\nTbtabfrm dblclick tab\n", "show: ExitKey=13 RowChosen=1 key=3 current=1",
       1},
      {"arrow keys and Enter", "show 0 1 0 0 0", "Tbtabfrm key Up\nTbtabfrm key Enter\n",
       "show: ExitKey=13 RowChosen=1 key=1 current=2", 1},
      {"choose mode: Esc does nothing, the close box ends", "show 0 1 0 0 0",
       "Tbtabfrm key Esc\nTbtabfrm close\n", "show: ExitKey=27 RowChosen=0 key=8 current=3", 1},
      {"choose mode: Beenden ends", "show 0 1 0 0 0", "Tbtabfrm click button_ende\n",
       "show: ExitKey=27 RowChosen=0 key=8 current=3", 0},
      // A focused button takes Enter and Space before the grid's choice.
      {"choose mode: Tab to Beenden, Enter presses it", "show 0 1 0 0 0",
       "Tbtabfrm key Tab\nTbtabfrm key Enter\n", "show: ExitKey=27 RowChosen=0 key=8 current=3", 1},
      {"choose mode: Tab to Beenden, Space presses it", "show 0 1 0 0 0",
       "Tbtabfrm key Tab\nTbtabfrm key \" \"\n", "show: ExitKey=27 RowChosen=0 key=8 current=3", 1},
      {"choose mode: back on the grid, Enter chooses", "show 0 1 0 0 0",
       "Tbtabfrm key Tab\nTbtabfrm row 2\nTbtabfrm key Enter\n",
       "show: ExitKey=13 RowChosen=1 key=1 current=2", 2},
      {"view mode: Esc does nothing, Enter presses Beenden", "show 0 0 0 0 0",
       "Tbtabfrm key Esc\nTbtabfrm key Enter\n", "show: ExitKey=27 RowChosen=0 key=8 current=3", 1},
      {"view mode: a double click does nothing", "show 0 0 0 0 0",
       "Tbtabfrm dblclick tab\nTbtabfrm click button_ende\n",
       "show: ExitKey=27 RowChosen=0 key=8 current=3", 1},
      {"view mode: a current row and Enter choose nothing", "show 0 0 0 0 0",
       "Tbtabfrm row 1\nTbtabfrm key Enter\nTbtabfrm click button_ende\n",
       "show: ExitKey=27 RowChosen=0 key=8 current=3", 2},
  };
  // Each case is a fresh process, so no current row or hook is carried from one case to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRun r = RunList(std::string(kSets) + c.show, c.script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.Printed(c.result)) << r.out;
    int closed = r.IndexOf("closed", "Tbtabfrm");
    ASSERT_GE(closed, 0);
    EXPECT_EQ(r.events()[static_cast<std::size_t>(closed) - 1]["line"].toInt(),
              c.closedAfterStep + 1);
  }
}

// With topic 0 and no choose mode there is no help to show: F1 opens nothing and Hilfe is
// disabled. The Enter after it reaches Beenden, whose control is button_ende and whose caption
// here is "Schließen".
TEST_F(ViewerScript, ViewModeStartsOnBeendenAndOffersNoHelpWithoutATopic) {
  ScriptedRun r =
      RunList(std::string(kSets) + "show 0 0 1 1 0", "Tbtabfrm key F1\nTbtabfrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.Printed("show: ExitKey=27 RowChosen=0")) << r.out;
  EXPECT_TRUE(r.Of("window", "Thilfefrm").empty());
  // The "closed" event tells where the focus was at the end, so it also shows that F1 did not move
  // it.
  auto closed = r.Of("closed", "Tbtabfrm");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_TRUE(ControlOf(closed[0], "button_ende")["focused"].toBool());
  EXPECT_FALSE(ControlOf(closed[0], "button_hilfe")["enabled"].toBool());
  EXPECT_TRUE(ControlOf(closed[0], "button_druck")["enabled"].toBool());
}

// The script checks the help window's caption before it types, so that the first Enter closes the
// help and the second one chooses in the viewer. Row 3 is still current then, which gives key 8.
TEST_F(ViewerScript, F1InChooseModeShowsTheChoiceHelp) {
  ScriptedRun r = RunList(std::string(kSets) + "show 0 1 0 0 0",
                          "Tbtabfrm key F1\n"
                          "Thilfefrm expect caption Hilfe (962)\n"
                          "Thilfefrm key Enter\n"
                          "Tbtabfrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.Printed("show: ExitKey=13 RowChosen=1 key=8")) << r.out;
  ASSERT_EQ(r.Of("closed", "Thilfefrm").size(), 1u);
  // rfind from position 0 can match at the very start alone, so this is a test for the beginning
  // of the text and leaves its end open.
  EXPECT_EQ(TextOf(r.Of("closed", "Thilfefrm")[0], "StaticText1").rfind("Hier w\u00e4hlen Sie", 0),
            0u);
}

// Tab passes the disabled Drucken: the second Tab focuses Hilfe, whose Enter opens help 962 and
// chooses nothing; the viewer waits on.
TEST_F(ViewerScript, EnterOnTheFocusedHelpButtonShowsHelpInsteadOfChoosing) {
  // The close box ends the run with 27. Had the Enter on Hilfe chosen the row, the result would be
  // 13 with RowChosen=1.
  ScriptedRun r = RunList(std::string(kSets) + "show 0 1 0 0 0",
                          "Tbtabfrm key Tab\n"
                          "Tbtabfrm key Tab\n"
                          "Tbtabfrm key Enter\n"
                          "Thilfefrm expect caption Hilfe (962)\n"
                          "Thilfefrm key Enter\n"
                          "Tbtabfrm close\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.Printed("show: ExitKey=27 RowChosen=0 key=8 current=3")) << r.out;
  EXPECT_EQ(r.Of("window", "Thilfefrm").size(), 1u);
}

// Positions 10 and 20 split the 30 characters into 1-9, 11-19 and 21-30; the characters at the
// positions themselves are not shown. In the header the "r" of "Ort" is character 10 and is lost:
// "O" ends the first cell and "t" begins the second. The rows therefore put their texts at columns
// 11 and 21.
TEST_F(ViewerScript, RowTextsShowTildeSeparatorAndUnderscoreAsTheViewerDisplaysThem) {
  ScriptedRun r = RunList(
      "open 30 10,20 Name~x~%B3Ort%B3_PLZ;"
      "row 1 1 4 0 0 1:a~b~c%B3d%DDe 11:Ort%B3x 21:%DD%DD;"
      "row 2 1 4 0 0 1:Zweite;"
      "show 0 1 0 1 0",
      "Tbtabfrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto windows = r.Of("window", "Tbtabfrm");
  ASSERT_EQ(windows.size(), 1u);
  // The header's first "~" and first separator become blanks; the others stay.
  EXPECT_EQ(Cells(windows[0], 0), (std::vector<std::string>{"     Name x~ O", "t\u00b3 PLZ", ""}));
  // A row's first "~" and every separator become blanks, every 0xDD an underscore.
  EXPECT_EQ(Cells(windows[0], 1),
            (std::vector<std::string>{"    1a b~c d_e", "Ort x    ", "__        "}));
  // The short text is padded to its column's 9 characters, and the columns without text hold 9 and
  // 10 blanks. Header cells are not padded.
  EXPECT_EQ(Cells(windows[0], 2),
            (std::vector<std::string>{"    2Zweite   ", "         ", "          "}));
  EXPECT_TRUE(r.Printed("show: ExitKey=13 RowChosen=1 key=1")) << r.out;
}

// At most one of the three optional buttons shows. Export needs both a hook and the permission of
// the show step, and the extra button takes its place even when both are given. The export and
// mail buttons run their hooks and leave the viewer open, while the extra button ends it with
// ExitKey 30.
TEST_F(ViewerScript, ButtonsFollowTheHooksAndTheExtraMode) {
  struct Case {
    const char* what;
    const char* setup;
    const char* show;
    const char* script;
    const char* visible;  // the button that shows, "" none
    const char* caption;
    const char* printed;
  } cases[] = {
      {"an export hook with export allowed", "hook export", "show 0 1 0 0 1",
       "Tbtabfrm click button_db\nTbtabfrm key Enter\n", "button_db",
       "Daten f\u00fcr &Korrespondenz-DB", "export hook ran\nshow: ExitKey=27 RowChosen=0 key=8"},
      {"the export database caption", "hook export;correspondence 0", "show 0 1 0 0 1",
       "Tbtabfrm click button_db\nTbtabfrm click button_ende\n", "button_db",
       "Daten f\u00fcr &Export-DB", "export hook ran\nshow: ExitKey=27"},
      {"an export hook without export allowed", "hook export", "show 0 1 0 0 0",
       "Tbtabfrm key Enter\n", "", "", "show: ExitKey=13"},
      {"a mail hook", "hook mail", "show 0 1 0 0 0", "Tbtabfrm click button_mail\nTbtabfrm close\n",
       "button_mail", "Export &Mailadressen", "mail hook ran\nshow: ExitKey=27"},
      {"the extra button", "hook export;extra &Weiter", "show 0 1 0 0 1",
       "Tbtabfrm click button_extra\n", "button_extra", "&Weiter", "show: ExitKey=30 RowChosen=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The setup comes after kSets, as opening a list resets the print hook (see the print test
    // below), and before the show that reads it.
    ScriptedRun r = RunList(std::string(kSets) + c.setup + ";" + c.show, c.script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.Printed(c.printed)) << r.out;
    auto windows = r.Of("window", "Tbtabfrm");
    ASSERT_EQ(windows.size(), 1u);
    // All three buttons are compared with the one name, so a second visible button fails the case
    // as well; with "" all must be hidden.
    for (const char* name : {"button_db", "button_mail", "button_extra"})
      EXPECT_EQ(ControlOf(windows[0], name)["visible"].toBool(), std::string(c.visible) == name)
          << name;
    // The case without a button has no control whose caption could be read.
    if (*c.visible) {
      EXPECT_EQ(TextOf(windows[0], c.visible), c.caption);
    }
  }
}

TEST_F(ViewerScript, ThePrintButtonRunsTheHookSetAfterTheListWasOpened) {
  ScriptedRun r = RunList(std::string(kSets) + "hook print;show 0 1 1 0 0",
                          "Tbtabfrm click button_druck\nTbtabfrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The button leaves the focus on Beenden, which takes the Enter.
  EXPECT_TRUE(r.Printed("print hook ran\nshow: ExitKey=27")) << r.out;
  // The list opened afresh resets the hook: the button runs nothing.
  r = RunList("hook print;" + std::string(kSets) + "show 0 1 1 0 0",
              "Tbtabfrm click button_druck\nTbtabfrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Status 0 is asserted first, so the absent line cannot come from a run that broke off before
  // the click.
  EXPECT_FALSE(r.Printed("print hook ran")) << r.out;
}

// No viewer opens for a list without rows, so the script has to answer a message box. Its text is
// not from the catalogue above.
TEST_F(ViewerScript, AnEmptyListShowsAMessageInstead) {
  ScriptedRun r = RunList("open 50 - Leer;show 0 1 0 0 0", "message key Enter\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto messages = r.Of("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["text"].toString(), "Keine Information vorhanden");
  EXPECT_TRUE(r.Of("window", "Tbtabfrm").empty());
  // ExitKey is 0 here, which a caller can tell from the 27 of a viewer that was shown and left.
  EXPECT_TRUE(r.Printed("show: ExitKey=0 RowChosen=0")) << r.out;
}

// The second open puts a new list on level 2 while level 1 keeps its rows. The first two script
// lines serve the inner viewer, the third the outer one, which appears after the inner list is
// closed.
TEST_F(ViewerScript, NestedLevelsShowTheirOwnRows) {
  ScriptedRun r = RunList(
      "open 20 - Aussen;row 11 1 4 0 0 1:A;row 12 1 4 0 0 1:B;"
      "open 20 - Innen;row 21 1 4 0 0 1:C;row 22 1 4 0 0 1:D;row 23 1 4 0 0 1:E;"
      "show 0 1 0 0 0;close;show 0 1 0 0 0;close",
      "Tbtabfrm row 3\nTbtabfrm key Enter\nTbtabfrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.Printed("show: ExitKey=13 RowChosen=1 key=23 current=3 level=2")) << r.out;
  EXPECT_TRUE(r.Printed("show: ExitKey=13 RowChosen=1 key=11 current=1 level=1")) << r.out;
  auto windows = r.Of("window", "Tbtabfrm");
  ASSERT_EQ(windows.size(), 2u);
  // The header counts as a row: three rows of data give 4 here, and the outer list's two give 3
  // below.
  EXPECT_EQ(ControlOf(windows[0], "tab")["rows"].toArray().size(), 4);
  EXPECT_EQ(Cells(windows[1], 0)[0], "     Aussen");
  EXPECT_EQ(Cells(windows[1], 2)[0].substr(0, 6), "    2B");
  EXPECT_EQ(ControlOf(windows[1], "tab")["rows"].toArray().size(), 3);
  // Both files are still there after the two closes.
  for (const char* name : {"bbb1", "bbb2"})
    EXPECT_TRUE(HostExists(dir_ / ("c/WKOLVAD/" + std::string(name)))) << name;
}

TEST_F(ViewerScript, AShotShowsTheClientArea) {
  // The path is put into the script as it stands, and the shot comes before the Enter because the
  // window must still be open.
  const std::string png = dir_ / "viewer.png";
  ScriptedRun r = RunList(std::string(kSets) + "show 0 1 0 0 0",
                          "Tbtabfrm shot " + png + "\nTbtabfrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.err;
  QImage shot(QString::fromStdString(png));
  // An image that could not be loaded has size 0 x 0, so this also fails when no shot was written.
  EXPECT_EQ(shot.size(), QSize(790, 284));
}

}  // namespace
}  // namespace kolva::test
