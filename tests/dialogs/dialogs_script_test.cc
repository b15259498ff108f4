// Scripted runs of the dialogs: what the user saw (transcript) and what the callers got back.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <string>
#include <vector>

#include "shared/catalogue_file.h"
#include "support/host_files.h"
#include "support/scripted_run.h"

namespace kolva {
namespace {

// Runs dialogs_program with a list of steps and a script of user actions, then checks the run from
// two sides: the recorded window events and the lines the program printed. Before each test the
// fixture compiles this catalogue source into a temporary drive C, which the program loads at its
// start, so a test that wants other texts must replace the file before it calls Run. A source line
// holds a letter, a number and a text, and "$$$" marks the place of an insertion. Expected strings
// in the tests are built from these texts, so changing one here changes what they must expect.
constexpr char kSource[] =
    "E 9406 Bitte einen Buchstaben eingeben.\n"
    "E 9602 Interne Pr\u00fcfung an Stelle\n"
    "E 9603 Dateifehler (Stelle:Code)\n"
    "E 9604 Fehler in der Datei:\n"
    "F 9910 Anderes Laufwerk angeben\n"
    "H 9420 Zeile null\n"
    "H 9421 Zeile eins\n"
    "H 9650 Allgemeine Hilfe\n"
    "H 9651 Zweite Zeile f\u00fcr $$$\n"
    "I 32 Fertig.\n"
    "I 9403 Laufwerk $$$: fehlt.\n"
    "K 1 k\n"
    "T 55  Mitglieder\n"
    "T 9602 Fehler\n"
    "T 9603 Abbruch\n"
    "T 9604 Ende\n"
    "T 9605 Frage\n"
    "T 9606 Ja\n"
    "T 9607 Nein\n"
    "T 9608 Hilfe\n"
    "T 9609 Information\n"
    "T 9929 Dateifehler\n"
    "T 9930 Datendatei\n"
    "U 1 u\n";

using test::EnabledOf;
using test::ScriptedRun;
using test::TextOf;

class DialogScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { PutCatalogue(kSource); }

  // Writes to the same path each time, so a second call replaces the catalogue from SetUp. It
  // returns void because ASSERT_TRUE leaves the function with a plain return; a compile failure
  // reports the source line and the reason and writes no file.
  void PutCatalogue(const std::string& source) {
    std::string bytes;
    std::size_t line = 0;
    std::string reason;
    ASSERT_TRUE(CompileCatalogueSource(source, bytes, &line, &reason)) << line << reason;
    test::WriteHostFile(dir_ / "c/WKOLVAD/TDB/text.txt", bytes);
  }

  // dialogs_program with the steps, on drive C of the folder's drive map, started at C's root.
  ScriptedRun Run(const std::string& steps, const std::string& script) {
    test::ScriptedCall call;
    call.program = DIALOGS_PROGRAM;
    call.script = script;
    call.dir = dir_.path();
    call.drives = dir_.path();
    // The program loads its catalogue from a path without a drive letter, so it has to start on
    // drive C to find the file written by PutCatalogue.
    call.workDir = dir_ / "c";
    call.env = {{"DIALOG_STEPS", steps}};
    return test::RunScripted(call);
  }

  // GoogleTest builds a new fixture for each test, so a catalogue changed by one test does not
  // reach the next.
  test::TempDir dir_{"kolva-dialogs"};
};

// The same dialog is shown twice after a single insert-info. The first showing turns "Laufwerk
// $$$: fehlt." into "Laufwerk D: fehlt." and uses the insertion up. Esc comes back as ExitKey 27
// and Enter as 13.
TEST_F(DialogScriptTest, InfoLeftWithEscAndWithEnterWhenCancelIsAllowed) {
  ScriptedRun r =
      Run("insert-info D;info 9403 0 1;info 9403 0 1", "Tinfofrm key Esc\nTinfofrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("info 9403 0 1: ExitKey=27"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("info 9403 0 1: ExitKey=13"), std::string::npos) << r.out;
  auto windows = r.Of("window", "Tinfofrm");
  ASSERT_EQ(windows.size(), 2u);
  // The caption is the text of T 9609, two blanks and the message number in parentheses.
  EXPECT_EQ(windows[0]["caption"].toString(), "Information  (9403)");
  EXPECT_EQ(windows[0]["width"].toInt(), 588);
  EXPECT_EQ(windows[0]["height"].toInt(), 145);
  EXPECT_EQ(TextOf(windows[0], "Label1"), "Laufwerk D: fehlt.");
  EXPECT_EQ(TextOf(windows[1], "Label1"), "Laufwerk : fehlt.");  // the slot was emptied
  EXPECT_TRUE(EnabledOf(windows[0], "button_esc"));
  EXPECT_FALSE(EnabledOf(windows[0], "button_Hilfe"));
  auto closed = r.Of("closed", "Tinfofrm");
  ASSERT_EQ(closed.size(), 2u);
  // "OK" does not come from this catalogue, while the other two are T 9603 and T 9608 with "&" put
  // in front, which marks the shortcut letter.
  EXPECT_EQ(TextOf(closed[0], "button_ok"), "&OK");
  EXPECT_EQ(TextOf(closed[0], "button_esc"), "&Abbruch");
  EXPECT_EQ(TextOf(closed[0], "button_Hilfe"), "&Hilfe");
  EXPECT_EQ(r.Of("exit")[0]["status"].toInt(), 0);
}

// CANCEL 0 disables button_esc, and the Esc key and a close request must be ignored as well;
// otherwise the caller could get an ExitKey it did not allow for.
TEST_F(DialogScriptTest, InfoWithoutCancelEndsOnlyByOk) {
  ScriptedRun r = Run("info 32 0 0", "Tinfofrm key Esc\nTinfofrm close\nTinfofrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("info 32 0 0: ExitKey=13"), std::string::npos) << r.out;
  ASSERT_EQ(r.Of("closed").size(), 1u);
  // Neither Esc nor the window system's close ended it: it closed after the third step.
  EXPECT_GT(r.IndexOf("closed"), r.IndexOf("step", 2));
  EXPECT_FALSE(EnabledOf(r.Of("window")[0], "button_esc"));
}

// Four questions use five user actions, because the third question has CANCEL 0 and ignores Esc
// until button_ja is clicked. That click gives AnswerYes=1 although the preset was no. In the
// fourth the preset is yes, yet Esc gives AnswerYes=0 with ExitKey=27, so a caller tells a
// cancelled question from a plain no by ExitKey, which is 0 after a yes or no.
TEST_F(DialogScriptTest, QuestionPresetDecidesFocusAndEnterTakesIt) {
  ScriptedRun r =
      Run("question 9910 0 0 1;question 9910 0 1 1;question 9910 0 0 0;question 9910 0 1 1",
          "Tfragefrm key Enter\n"
          "Tfragefrm key Enter\n"
          "Tfragefrm key Esc\n"
          "Tfragefrm click button_ja\n"
          "Tfragefrm key Esc\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::size_t at = 0;
  for (const char* want :
       {"question 9910 0 0 1: ExitKey=0 AnswerYes=0", "question 9910 0 1 1: ExitKey=0 AnswerYes=1",
        "question 9910 0 0 0: ExitKey=0 AnswerYes=1",
        "question 9910 0 1 1: ExitKey=27 AnswerYes=0"}) {
    // Each search starts where the previous line was found, so the answers must appear in this
    // order. Once a line is missing, at is npos and the searches after it fail too.
    at = r.out.find(want, at);
    EXPECT_NE(at, std::string::npos) << want << "\n" << r.out;
  }
  auto windows = r.Of("window", "Tfragefrm");
  auto closed = r.Of("closed", "Tfragefrm");
  ASSERT_EQ(windows.size(), 4u);
  ASSERT_EQ(closed.size(), 4u);
  EXPECT_EQ(windows[0]["caption"].toString(), "Frage  (9910)");
  EXPECT_EQ(windows[0]["width"].toInt(), 621);
  EXPECT_EQ(windows[0]["height"].toInt(), 131);
  // The catalogue text of F 9910 has no question mark; the dialog adds it.
  EXPECT_EQ(TextOf(windows[0], "Label1"), "Anderes Laufwerk angeben?");
  EXPECT_EQ(TextOf(windows[0], "button_ja"), "&Ja");
  EXPECT_EQ(TextOf(windows[0], "button_nein"), "&Nein");
  EXPECT_EQ(TextOf(windows[0], "button_esc"), "&Abbruch");
  EXPECT_EQ(TextOf(windows[0], "button_Hilfe"), "&Hilfe");
  EXPECT_FALSE(EnabledOf(windows[0], "button_Hilfe"));
  EXPECT_TRUE(test::ControlOf(closed[0], "button_nein")["focused"].toBool());
  EXPECT_TRUE(test::ControlOf(closed[1], "button_ja")["focused"].toBool());
  EXPECT_FALSE(EnabledOf(windows[2], "button_esc"));
  EXPECT_TRUE(EnabledOf(windows[3], "button_esc"));
}

// Topic 0 leaves the help button disabled, but F1 still opens help and falls back to topic 965.
// That number stays in HelpNumber after the dialog has ended, so the caller sees 965 and not the 0
// it passed.
TEST_F(DialogScriptTest, F1WithHelpTopicZeroShowsTopic965ThroughTheDisabledButton) {
  ScriptedRun r = Run("info 32 0 0",
                      "Tinfofrm key F1\n"
                      "Thilfefrm expect caption Hilfe (965)\n"
                      "Thilfefrm key Enter\n"
                      "Tinfofrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("info 32 0 0: ExitKey=13 AnswerYes=0 HelpNumber=965"), std::string::npos)
      << r.out;
  EXPECT_FALSE(EnabledOf(r.Of("window", "Tinfofrm")[0], "button_Hilfe"));
  // Help opens on top of the waiting dialog, which is not shown a second time afterwards.
  EXPECT_EQ(r.Of("window", "Tinfofrm").size(), 1u);
  auto help = r.Of("closed", "Thilfefrm");
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0]["width"].toInt(), 633);
  EXPECT_EQ(help[0]["height"].toInt(), 341);
  EXPECT_EQ(TextOf(help[0], "button_ende"), "&Ende");
  // Topic 965 takes its lines from H 9650 onwards, the topic times ten plus the line's digit. Ten
  // lines are shown, each ended by a carriage return: two with text and eight empty. "$$$"
  // vanishes because HelpInsert is empty, which leaves the blank before it.
  EXPECT_EQ(TextOf(help[0], "StaticText1"),
            "Allgemeine Hilfe\rZweite Zeile f\u00fcr \r\r\r\r\r\r\r\r\r");
}

// The question passes its own topic, so no fallback applies. Enter after the help still takes the
// preset yes, which shows that the visit to the help window did not disturb the focus or the
// answer.
TEST_F(DialogScriptTest, F1InTheQuestionShowsItsTopicAndTheQuestionGoesOn) {
  ScriptedRun r = Run("question 9910 942 1 1",
                      "Tfragefrm key F1\n"
                      "Thilfefrm expect caption Hilfe (942)\n"
                      "Thilfefrm click button_ende\n"
                      "Tfragefrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("question 9910 942 1 1: ExitKey=0 AnswerYes=1 HelpNumber=942"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(EnabledOf(r.Of("window", "Tfragefrm")[0], "button_Hilfe"));
  EXPECT_EQ(r.Of("window", "Tfragefrm").size(), 1u);
  EXPECT_EQ(r.Of("window", "Thilfefrm").size(), 1u);
}

// Topic 942 is shown without an insertion, then topic 965 twice after one insert-help. Equal texts
// in the last two windows prove that HelpInsert survives a showing, unlike InfoInsert.
TEST_F(DialogScriptTest, HelpTopicWithTwoLinesShowsEightEmptyLinesAfterThem) {
  ScriptedRun r = Run("help 942;insert-help ABCDEFGHIJKLMNOPQRSTUVWXYZ;help 965;help 965",
                      "Thilfefrm click button_ende\nThilfefrm key Enter\nThilfefrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  auto help = r.Of("window", "Thilfefrm");
  ASSERT_EQ(help.size(), 3u);
  EXPECT_EQ(help[0]["caption"].toString(), "Hilfe (942)");
  EXPECT_EQ(TextOf(help[0], "StaticText1"), "Zeile null\rZeile eins\r\r\r\r\r\r\r\r\r");
  // The help window uses 20 characters of the insertion and leaves the slot as it was.
  EXPECT_EQ(TextOf(help[1], "StaticText1"),
            "Allgemeine Hilfe\rZweite Zeile f\u00fcr ABCDEFGHIJKLMNOPQRST\r\r\r\r\r\r\r\r\r");
  EXPECT_EQ(TextOf(help[2], "StaticText1"), TextOf(help[1], "StaticText1"));
  // Missing help lines are no catalogue errors.
  EXPECT_TRUE(r.Of("window", "Tinfofrm").empty());
}

TEST_F(DialogScriptTest, SignalSoundsBeforeEachWindow) {
  ScriptedRun r = Run("error 9406 942;textbox 0 Titel Meldung_eins",
                      "Tinfofrm key Enter\nTinfofrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("error 9406 942: ExitKey=13 AnswerYes=0 HelpNumber=942"), std::string::npos);
  // Tones and captions go into one list in the order they happened, so the comparison also proves
  // that the sounds come before their window. Other events are passed over.
  std::vector<std::string> seen;
  for (const auto& e : r.events()) {
    QString kind = e["event"].toString();
    if (kind == "tone")
      seen.push_back(std::to_string(e["hz"].toInt()) + "/" + std::to_string(e["ms"].toInt()));
    else if (kind == "window")
      seen.push_back(e["caption"].toString().toStdString());
  }
  // An error plays five rising tones of 300 ms, a text box a single one of 100 ms. The text box
  // shows its title without a number.
  std::vector<std::string> want = {"100/300", "200/300",        "300/300", "400/300",
                                   "500/300", "Fehler  (9406)", "300/100", "Titel"};
  EXPECT_EQ(seen, want);
  auto windows = r.Of("window");
  EXPECT_EQ(TextOf(windows[0], "Label1"), "Bitte einen Buchstaben eingeben.");
  EXPECT_TRUE(EnabledOf(windows[0], "button_Hilfe"));
  EXPECT_FALSE(EnabledOf(windows[0], "button_esc"));
  EXPECT_EQ(TextOf(windows[1], "Label1"), "Meldung eins");
  EXPECT_FALSE(EnabledOf(windows[1], "button_Hilfe"));
}

// With T 9609 and T 9603 removed, one ShowInfo produces three windows, each needing its own Enter:
// the report for the caption, the dialog itself, and the report for the button text.
TEST_F(DialogScriptTest, MissingCaptionIsReportedInABoxOfItsOwnBeforeTheDialog) {
  std::string source = kSource;
  // Both strings must match kSource exactly, line end included: erase throws std::out_of_range
  // when find returns npos.
  for (const char* gone : {"T 9603 Abbruch\n", "T 9609 Information\n"})
    source.erase(source.find(gone), std::string(gone).size());
  PutCatalogue(source);
  ScriptedRun r =
      Run("info 32 0 0", "Tinfofrm key Enter\nTinfofrm key Enter\nTinfofrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  auto windows = r.Of("window", "Tinfofrm");
  ASSERT_EQ(windows.size(), 3u);
  EXPECT_EQ(windows[0]["caption"].toString(), "TEXTDAT-Fehler");
  EXPECT_EQ(TextOf(windows[0], "Label1"), "TEXTDAT not ok.:T9609");
  EXPECT_EQ(windows[1]["caption"].toString(), "  (32)");
  EXPECT_EQ(TextOf(windows[1], "Label1"), "Fertig.");
  // The dialog's own activation asks for T 9603; the box for it asks again, silently.
  EXPECT_EQ(TextOf(windows[2], "Label1"), "TEXTDAT not ok.:T9603");
  auto closed = r.Of("closed", "Tinfofrm");
  ASSERT_EQ(closed.size(), 3u);
  // The third report box lies over the dialog and closes first, so the last closed window is the
  // dialog. Its missing T 9603 leaves just the "&".
  EXPECT_EQ(TextOf(closed[2], "button_esc"), "&");
}

// FatalIoError does not return: the info step after it shows no window and its own result line is
// never printed. The exit handler still runs.
TEST_F(DialogScriptTest, FatalIoErrorShowsItsBoxAndEndsTheProgramWithStatusOne) {
  ScriptedRun r = Run("fatalio 101 2;info 32 0 0", "Tinfofrm key Enter\n");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  auto windows = r.Of("window");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0]["caption"].toString(), "Dateifehler");
  EXPECT_EQ(TextOf(windows[0], "Label1"), "Dateifehler (Stelle:Code)  101:  2");
  ASSERT_EQ(r.Of("exit").size(), 1u);
  EXPECT_EQ(r.Of("exit")[0]["status"].toInt(), 1);
  EXPECT_NE(r.out.find("ExitHandler ran"), std::string::npos);
  EXPECT_EQ(r.out.find("fatalio 101 2:"), std::string::npos);
}

// Unlike FatalIoError, these two come back after their box is closed, so both result lines are
// printed and the run ends with status 0.
TEST_F(DialogScriptTest, FatalFileErrorAndFatalStopReturnToTheirCallers) {
  ScriptedRun r =
      Run("fatalfile 50001 55 1 1001;fatalstop 201", "Tinfofrm key Enter\nTinfofrm key Enter\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  auto windows = r.Of("window");
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0]["caption"].toString(), "Datendatei");
  // The message joins E 9604, the file's name from T 55, and LOCATION:CODE.
  EXPECT_EQ(TextOf(windows[0], "Label1"), "Fehler in der Datei: Mitglieder 50001:1001");
  EXPECT_EQ(windows[1]["caption"].toString(), "");
  EXPECT_EQ(TextOf(windows[1], "Label1"), "Interne Pr\u00fcfung an Stelle 201");
  EXPECT_NE(r.out.find("fatalfile 50001 55 1 1001: ExitKey=13"), std::string::npos);
  EXPECT_NE(r.out.find("fatalstop 201: ExitKey=13"), std::string::npos);
}

}  // namespace
}  // namespace kolva
