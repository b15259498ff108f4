// Scripted runs of ui_testwindow: the grammar, the exit statuses and the transcript.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QJsonArray>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/program_run.h"
#include "support/scripted_run.h"

namespace kolva::test {
namespace {

// A scripted run of ui_testwindow in a folder of its own (an empty drive map beside the script),
// kept while the test looks at what the run left there.
struct TestWindowRun : ScriptedRun {
  // Owns the folder for the lifetime of the run object. The pointer moves when the run is returned
  // by value, so no second TempDir is made and the tests can still read files such as window.png
  // afterwards.
  std::unique_ptr<TempDir> dir;
};

// Prepares the folder and its drives directory, lets RunScripted start the program there, and
// returns the result together with the folder. The strings in extra are passed on as program
// arguments, for example {"--family", "9x"}.
TestWindowRun RunScript(const std::string& script, std::vector<std::string> extra = {}) {
  TestWindowRun run;
  run.dir = std::make_unique<TempDir>("kolva-ui-run");
  mkdir((*run.dir / "drives").c_str(), 0755);
  ScriptedCall call;
  call.program = UI_TESTWINDOW;
  call.script = script;
  call.dir = run.dir->path();
  call.drives = *run.dir / "drives";
  call.args = std::move(extra);
  // Assigns only the ScriptedRun part. The dir member set above stays in place, which a freshly
  // built TestWindowRun would have lost.
  static_cast<ScriptedRun&>(run) = RunScripted(call);
  return run;
}

const char* const kWholeRun = R"(# the test window end to end
Ttestfrm expect Label1 Aktivierungen: 1
Ttestfrm type Edit1 abcd      # upper case, at most 3 characters
Ttestfrm expect Edit1 ABC
Ttestfrm key F1               # key preview: help although button_hilfe is disabled
message expect text Hilfe für den Test
message key Enter
Ttestfrm select RadioGroup1 2
Ttestfrm click k_ok
message click OK
Tmodalfrm expect Label1 Aktivierungen: 1
Tmodalfrm expect Label2 nach der Meldung
Tmodalfrm key Enter
Ttestfrm expect Label2 Ergebnis 1
Ttestfrm key Esc
)";

TEST(ScriptedRun, DrivesTheWindowsAndWritesTheTranscript) {
  TestWindowRun run = RunScript(kWholeRun);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_FALSE(run.empty());

  // The first event is a snapshot of the main window as its constructor left it; the checks below
  // mirror the values set there.
  const QJsonObject& first = run.events().front();
  EXPECT_EQ(first["event"].toString(), "window");
  EXPECT_EQ(first["class"].toString(), "Ttestfrm");
  EXPECT_EQ(first["caption"].toString(), QString::fromUtf8("Prüffenster"));
  EXPECT_EQ(first["width"].toInt(), 560);
  EXPECT_EQ(first["height"].toInt(), 400);
  QStringList names;
  for (const auto& c : first["controls"].toArray()) names << c.toObject()["name"].toString();
  // The comparison includes the order, which is the order in which the Ttestfrm constructor
  // creates the controls, not the tab order. Moving a creation there changes this list.
  EXPECT_EQ(names,
            QStringList({"Label1", "Label2", "Edit1", "RadioGroup1", "k_ok", "k_esc",
                         "button_hilfe", "k_ton", "Image1", "ProgressBar1", "StaticText1", "tab"}));
  // Written before the activation handler ran.
  EXPECT_EQ(ControlOf(first, "Label1")["text"].toString(), "");
  // The value in checked counts from 1, and 0 means that nothing is chosen yet. After "select
  // RadioGroup1 2" the closing snapshot therefore holds 2, not 1.
  QJsonObject radio = ControlOf(first, "RadioGroup1");
  EXPECT_EQ(radio["kind"].toString(), "radio");
  EXPECT_EQ(radio["items"].toArray().size(), 3);
  EXPECT_EQ(radio["checked"].toInt(), 0);
  EXPECT_FALSE(ControlOf(first, "k_ok")["enabled"].toBool());
  EXPECT_EQ(ControlOf(first, "ProgressBar1")["position"].toInt(), 40);
  EXPECT_EQ(ControlOf(first, "StaticText1")["text"].toString(), "Zeile 1\rZeile 2\r");
  // The outer index is the row and the inner one the column, the reverse of SetCell(col, row). Row
  // 0 holds the headings, so six rows mean five names and rows[3] is the third name.
  QJsonArray rows = ControlOf(first, "tab")["rows"].toArray();
  ASSERT_EQ(rows.size(), 6);
  EXPECT_EQ(rows[0].toArray()[0].toString(), "Name");
  EXPECT_EQ(rows[3].toArray()[0].toString(), QString::fromUtf8("Weiß"));

  auto messages = run.Of("message");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["caption"].toString(), "KOLVA-Setup");
  EXPECT_EQ(messages[0]["text"].toString(), QString::fromUtf8("Hilfe für den Test"));
  EXPECT_EQ(messages[1]["text"].toString(), "Zeit abgelaufen");

  auto steps = run.Of("step");
  ASSERT_EQ(steps.size(), 14u);
  EXPECT_EQ(steps[0]["line"].toInt(), 2);
  EXPECT_EQ(steps[1]["action"].toString(), "type Edit1 abcd");
  EXPECT_EQ(steps[4]["window"].toString(), "message");

  // The modal window closes first, because k_okClick waits in ShowModal while the main window
  // stays open underneath. Each event carries the controls as they were at closing, so the count
  // of 1 in Label1 also shows that the message on top did not activate the modal window again.
  auto closed = run.Of("closed");
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_EQ(closed[0]["class"].toString(), "Tmodalfrm");
  EXPECT_EQ(ControlOf(closed[0], "Label1")["text"].toString(), "Aktivierungen: 1");
  EXPECT_EQ(closed[1]["class"].toString(), "Ttestfrm");
  EXPECT_EQ(ControlOf(closed[1], "Edit1")["text"].toString(), "ABC");
  EXPECT_EQ(ControlOf(closed[1], "Label2")["text"].toString(), "Ergebnis 1");
  EXPECT_EQ(ControlOf(closed[1], "RadioGroup1")["checked"].toInt(), 2);

  EXPECT_EQ(run.Last()["event"].toString(), "exit");
  EXPECT_EQ(run.Last()["status"].toInt(), 0);
}

TEST(ScriptedRun, TheModalWindowWaitsForItsTimerBeforeTheMessage) {
  TestWindowRun run = RunScript(kWholeRun);
  ASSERT_EQ(run.status, 0) << run.err;
  // Order: the modal window appears, its timer shows the message, only then a step is taken.
  std::vector<QString> order;
  // Turns each event into a label that can be searched for, such as "step:9", "window:Tmodalfrm"
  // or "message:Zeit abgelaufen". Other kinds keep their bare name.
  for (const auto& e : run.events()) {
    QString kind = e["event"].toString();
    if (kind == "window" || kind == "closed") kind += ":" + e["class"].toString();
    if (kind == "message") kind += ":" + e["text"].toString();
    if (kind == "step") kind += ":" + QString::number(e["line"].toInt());
    order.push_back(kind);
  }
  // Gives the index of the first event with this label, or order.size() if there is none. If the
  // modal window never appeared, the "+ 1" comparison after the first check would fail, since no
  // index lies beyond the size.
  auto at = [&](const QString& k) {
    return std::find(order.begin(), order.end(), k) - order.begin();
  };
  EXPECT_LT(at("step:9"), at("window:Tmodalfrm"));
  EXPECT_EQ(at("window:Tmodalfrm") + 1, at("message:Zeit abgelaufen"));
  EXPECT_EQ(at("message:Zeit abgelaufen") + 1, at("step:10"));
}

struct ErrorCase {
  const char* name;
  const char* script;
  // The expected exit status: 3 when a step is malformed or cannot be carried out, 4 when the
  // script ends while a window still waits for a step.
  int status;
  // The line of the failing step. When the steps run out it is the line of the last step taken, or
  // 0 if there was none.
  int line;
  const char* reason;  // a part of the reason
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct. It has to stay in the same namespace as ErrorCase.
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class ScriptErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptErrors, EndTheRunWithTheirStatus) {
  const ErrorCase& c = GetParam();
  TestWindowRun run = RunScript(c.script);
  EXPECT_EQ(run.status, c.status) << run.err;
  // The error is the last thing that happens; after it only the windows close with the process.
  const auto& events = run.events();
  auto it = std::find_if(events.begin(), events.end(),
                         [](const QJsonObject& e) { return e["event"] == "script-error"; });
  // Has to be an ASSERT, because the iterator is dereferenced right below.
  ASSERT_NE(it, events.end());
  const QJsonObject& error = *it;
  // The condition after + 1 < end leaves out the last event, which is the exit event checked
  // below. With error, closed, exit only the middle one is looked at here.
  for (auto after = it + 1; after + 1 < events.end(); ++after)
    EXPECT_EQ((*after)["event"].toString(), "closed");
  EXPECT_EQ(error["line"].toInt(), c.line);
  EXPECT_TRUE(error["reason"].toString().contains(QString::fromUtf8(c.reason)))
      << error["reason"].toString().toStdString();
  EXPECT_EQ(run.Last()["event"].toString(), "exit");
  EXPECT_EQ(run.Last()["status"].toInt(), c.status);
}

// Line numbers count comments and blank lines, hence 3 for FailedExpect. RowOutOfRange reports 5
// rows although the grid has 6, because the heading row is not counted. DisabledButton relies on
// k_ok staying disabled until a radio item is chosen. The case name also becomes part of the test
// name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptErrors,
    ::testing::Values(
        ErrorCase{"WrongWindow", "Tmodalfrm click button_ok\n", 3, 1, "Ttestfrm is waiting"},
        ErrorCase{"DisabledButton", "Ttestfrm click k_ok\n", 3, 1, "disabled"},
        ErrorCase{"HiddenOrMissing", "Ttestfrm click k_nix\n", 3, 1, "no control k_nix"},
        ErrorCase{"ClickNoButton", "Ttestfrm click Label1\n", 3, 1, "no button"},
        ErrorCase{"TypeNoEdit", "Ttestfrm type Label1 x\n", 3, 1, "no edit"},
        ErrorCase{"SelectOutOfRange", "Ttestfrm select RadioGroup1 4\n", 3, 1, "3 items"},
        ErrorCase{"RowOutOfRange", "Ttestfrm row 6\n", 3, 1, "5 rows"},
        ErrorCase{"DblclickNoGrid", "Ttestfrm dblclick k_esc\n", 3, 1, "cannot be double-clicked"},
        ErrorCase{"FailedExpect", "# comment\n\nTtestfrm expect Label1 Aktivierungen: 2\n", 3, 3,
                  "found \"Aktivierungen: 1\""},
        ErrorCase{"UnknownAction", "Ttestfrm expect Label1 Aktivierungen: 1\nTtestfrm poke\n", 3, 2,
                  "unknown action"},
        ErrorCase{"UnknownKey", "Ttestfrm key Bogus\n", 3, 1, "unknown key"},
        ErrorCase{"OpenQuote", "Ttestfrm type Edit1 \"abc\n", 3, 1, "closing quote"},
        ErrorCase{"SelectWithoutNumber", "Ttestfrm select RadioGroup1 x\n", 3, 1, "item number"},
        ErrorCase{"CloseWithArgument", "Ttestfrm close now\n", 3, 1, "no arguments"},
        ErrorCase{"EmptyScript", "# nothing\n", 4, 0, "no step left"},
        ErrorCase{"StepsRunOut", "Ttestfrm expect Label1 Aktivierungen: 1\n", 4, 1,
                  "no step left"}),
    [](const ::testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.name); });

TEST(ScriptedRun, KeyPreviewSwallowsAKeyBeforeTheFocusedEdit) {
  TestWindowRun run = RunScript(
      "Ttestfrm key +\n"
      "Ttestfrm expect Label2 Plus\n"
      "Ttestfrm expect Edit1 C\n"
      "Ttestfrm key x\n"
      "Ttestfrm close\n");
  ASSERT_EQ(run.status, 0) << run.err;
  auto closed = run.Of("closed");
  ASSERT_EQ(closed.size(), 1u);
  // The focused edit got the x, in upper case, in place of its text: the program's focus selected
  // it, as a person's key finds it.
  EXPECT_EQ(ControlOf(closed[0], "Edit1")["text"].toString(), "X");
}

// Each expect step is a check in itself, as a mismatch would end the run with status 3. Typing
// replaces the old content, and " d " just fits the limit of three characters. After the C++
// escapes the third line reads "\"\\" and stands for a quote and a backslash. Without any text,
// type empties the edit and expect demands an empty one.
TEST(ScriptedRun, QuotedTextKeepsItsBlanksAndEscapes) {
  TestWindowRun run = RunScript(
      "Ttestfrm type Edit1 \" d \"\n"
      "Ttestfrm expect Edit1 \" D \"\n"
      "Ttestfrm type Edit1 \"\\\"\\\\\"\n"
      "Ttestfrm expect Edit1 \"\\\"\\\\\"\n"
      "Ttestfrm type Edit1\n"
      "Ttestfrm expect Edit1\n"
      "Ttestfrm close\n");
  EXPECT_EQ(run.status, 0) << run.err;
}

// Edit1 has the focus after activation, so Up reaches the grid only because the earlier steps
// moved the focus there. Going from row 5 to row 4 does not scroll, since row 4 is already
// visible, and the top row stays 3.
TEST(ScriptedRun, GridRowAndDoubleClick) {
  TestWindowRun run = RunScript(
      "Ttestfrm row 5\n"
      "Ttestfrm dblclick tab\n"
      "Ttestfrm expect Label2 Zeile 5\n"
      "Ttestfrm key Up\n"
      "Ttestfrm close\n");
  ASSERT_EQ(run.status, 0) << run.err;
  auto closed = run.Of("closed");
  ASSERT_EQ(closed.size(), 1u);
  QJsonObject tab = ControlOf(closed[0], "tab");
  EXPECT_EQ(tab["current"].toInt(), 4);  // Up from row 5, the grid has the focus
  EXPECT_EQ(tab["top"].toInt(), 3);      // three rows fit: row 5 made rows 3 to 5 visible
  EXPECT_TRUE(tab["focused"].toBool());
}

TEST(ScriptedRun, ShotWritesAPng) {
  TestWindowRun run = RunScript("Ttestfrm shot window.png\nTtestfrm close\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // The name in the shot step is relative to the folder of the run. The picture has exactly the
  // client size set in the constructor, without a window frame.
  QImage shot(QString::fromStdString(*run.dir / "window.png"));
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.width(), 560);
  EXPECT_EQ(shot.height(), 400);
}

// k_ton's long alert is five tones of 100 to 500 Hz, 300 ms each, whatever the family and the sink.
// On the 9x family each tone lasts as long as the Pause after SpeakerOn, also when the tick counter
// wraps 296 ms into the sequence, inside the second tone. The default sink plays on the system's
// sound device, or silently where there is none: either way the run goes on without a message.
TEST(ScriptedRun, TheLongAlertIsFiveTonesWhateverTheFamilyAndTheSink) {
  // A 32-bit counter wraps at 4294967296, and 4294967296 - 4294967000 leaves the 296 ticks
  // mentioned above.
  const std::vector<std::string> cases[] = {
      {"--family", "nt"},
      {"--family", "9x"},
      {"--family", "9x", "--ticks-start", "4294967000"},
      {"--sound", "auto"},
  };
  for (const auto& args : cases) {
    std::string name;
    for (const auto& a : args) name += a + " ";
    // Adds the options to each failure message, since the same checks run for all the cases. A
    // failed ASSERT ends the whole test, and the cases after it are not run.
    SCOPED_TRACE(name);
    TestWindowRun run = RunScript("Ttestfrm click k_ton\nTtestfrm close\n", args);
    ASSERT_EQ(run.status, 0) << run.err;
    auto tones = run.Of("tone");
    ASSERT_EQ(tones.size(), 5u);
    for (std::size_t i = 0; i < tones.size(); ++i) {
      EXPECT_EQ(tones[i]["hz"].toInt(), 100 * static_cast<int>(i + 1));
      EXPECT_EQ(tones[i]["ms"].toInt(), 300);
    }
    EXPECT_TRUE(run.Of("message").empty());
    // The sound library may print its own diagnostics to standard error without the program
    // failing, so the status alone would not show them.
    EXPECT_EQ(run.err.find("ALSA"), std::string::npos) << run.err;
  }
}

// A bad option has a status of its own, apart from 3 and 4 for script errors, and the message on
// standard error has to name the option.
TEST(ScriptedRun, BadOptionEndsWithStatusTwo) {
  TestWindowRun run = RunScript("Ttestfrm close\n", {"--sound", "loud"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--sound"), std::string::npos);
}

// Without a script a program on the window layer needs a display; without one it says so in one
// line, with the way to run without one, and ends with status 2 (not with Qt's abort).
TEST(RealWindows, NoDisplayIsOneLineAndStatusTwo) {
  TempDir dir("kolva-ui-nodisplay");
  mkdir((dir / "drives").c_str(), 0755);
  const struct {
    const char* name;
    const char* display;
  } cases[] = {{"DISPLAY not set", ""}, {"DISPLAY without a server", ":7391"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramCall call;
    call.args = {UI_TESTWINDOW, "--drives", dir / "drives", "--transcript", dir / "t.jsonl"};
    call.env = {{"DISPLAY", c.display}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    ProgramResult r = RunProgram(call);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("ui_testwindow: no display found"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--script FILE"), std::string::npos) << r.err;
    EXPECT_EQ(Transcript::Read(dir / "t.jsonl").Last()["status"].toInt(), 2);
  }
}

}  // namespace
}  // namespace kolva::test
