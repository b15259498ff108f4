// A person at the real windows: kolva-setup (and backup_program for the restore's drive dialogs)
// in real windows on an X server of their own (ctest starts this program under xvfb-run), driven
// with real key presses and mouse clicks from xdotool, without a scripted user. Each step waits
// for its window (the transcript names it, xdotool finds it and gives it the focus), so no step
// relies on a pause. The runs are judged by the transcript and by the files on the drives.
#include <unistd.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "setup_harness.h"
#include "support/host_files.h"
#include "support/master_layout.h"
#include "support/program_run.h"
#include "support/transcript.h"

namespace kolva::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough for any run; only a hung run reaches it.
constexpr auto kGuard = 60s;

std::string Xdotool() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    std::string path = std::string(dir) + "/xdotool";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// xdotool with the arguments; its standard output, or a test failure.
std::string Xdo(const std::vector<std::string>& args) {
  ProgramCall call;
  call.args = {Xdotool()};
  call.args.insert(call.args.end(), args.begin(), args.end());
  call.limit = kGuard;
  ProgramResult r = RunProgram(call);
  std::string line;
  for (const std::string& a : args) line += " " + a;
  EXPECT_EQ(r.status, 0) << "xdotool" << line << ": " << r.err;
  return r.out;
}

// The text as a regular expression that matches it exactly.
std::string Exactly(const std::string& text) {
  std::string re = "^";
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) re += '\\';
    re += c;
  }
  return re + "$";
}

// A program started in real windows and the person in front of it.
class LiveRun {
 public:
  LiveRun(ProgramCall call, std::string transcript) : transcript_(std::move(transcript)) {
    call.limit = kGuard;
    result_ = std::async(std::launch::async, [call] { return RunProgram(call); });
  }

  // Waits until the transcript holds the n-th (from 0) event of the kind for the window class,
  // and returns it; a test failure and an empty object when the program ends first.
  // A plain message box is the class "message" (its event kind too).
  QJsonObject WaitFor(const std::string& kind, const std::string& cls, int n = 0) {
    auto deadline = std::chrono::steady_clock::now() + kGuard;
    while (std::chrono::steady_clock::now() < deadline) {
      std::vector<QJsonObject> seen = Written(cls == "message" ? "message" : kind, cls);
      if (static_cast<int>(seen.size()) > n) return seen[static_cast<std::size_t>(n)];
      if (result_.wait_for(20ms) == std::future_status::ready) break;
    }
    std::string seen;
    Transcript written = Transcript::Read(transcript_);
    for (const QJsonObject& e : written.events())
      if (e["event"].toString() != QStringLiteral("tone"))
        seen += "\n  " + e["event"].toString().toStdString() + " " +
                e["class"].toString().toStdString() + " " + e["caption"].toString().toStdString();
    ADD_FAILURE() << "no " << kind << " event " << n << " of " << cls
                  << "; the transcript:" << seen;
    return {};
  }

  // The real window of the snapshot, found once it is shown, with the keyboard's focus: the
  // topmost window shown with its caption and client size (the restore window and the viewer above
  // it share their caption).
  std::string Focus(const QJsonObject& shown) {
    std::string caption = shown["caption"].toString().toStdString();
    std::string size =
        std::to_string(shown["width"].toInt()) + "x" + std::to_string(shown["height"].toInt());
    std::string id;
    auto deadline = std::chrono::steady_clock::now() + kGuard;
    for (bool first = true; id.empty() && std::chrono::steady_clock::now() < deadline;
         first = false) {
      if (!first) std::this_thread::sleep_for(20ms);  // polls: the window is shown, not yet sized
      std::istringstream found(
          Xdo({"search", "--sync", "--onlyvisible", "--name", Exactly(caption)}));
      for (std::string w; std::getline(found, w);) {
        std::string geometry = Xdo({"getwindowgeometry", w});
        if (!shown.contains("width") ||
            geometry.find("Geometry: " + size + "\n") != std::string::npos)
          id = w;
      }
    }
    EXPECT_FALSE(id.empty()) << "no window " << caption << " of " << size;
    Xdo({"windowfocus", "--sync", id});
    return id;
  }

  // Waits for the window of the class, gives it the focus and presses the keys, one after another.
  std::string Keys(const std::string& cls, const std::vector<std::string>& keys, int n = 0) {
    QJsonObject shown = WaitFor("window", cls, n);
    std::string id = Focus(shown);
    for (const std::string& key : keys) Xdo({"key", "--clearmodifiers", key});
    return id;
  }

  ProgramResult End() {
    ProgramResult r = result_.get();
    transcriptRead_ = Transcript::Read(transcript_);
    return r;
  }
  const Transcript& Read() const { return transcriptRead_; }

 private:
  // The events of the kind (of the class, messages aside) in the lines the program has written
  // whole so far.
  std::vector<QJsonObject> Written(const std::string& kind, const std::string& cls) const {
    std::string text = ReadHostFile(transcript_);
    std::vector<QJsonObject> events;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      QJsonObject e =
          QJsonDocument::fromJson(QByteArray::fromStdString(text.substr(at, end - at))).object();
      if (e["event"].toString().toStdString() != kind) continue;
      if (kind != "message" && e["class"].toString().toStdString() != cls) continue;
      events.push_back(e);
    }
    return events;
  }

  std::string transcript_;
  std::future<ProgramResult> result_;
  Transcript transcriptRead_;
};

class RealInput : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
      GTEST_SKIP() << "no X display: this test runs under xvfb-run (package xvfb)";
    if (Xdotool().empty()) GTEST_SKIP() << "xdotool is missing (package xdotool)";
  }

  // kolva-setup from the medium, in real windows, without a script.
  LiveRun StartSetup(Sandbox& box, const std::string& screen = "1024x768") {
    std::string transcript = box.Root() + "/live" + std::to_string(++runs_) + ".jsonl";
    ProgramCall call;
    call.args = {KOLVA_SETUP_BIN, "--drives",     box.Root() + "/drives",
                 "--mutex-dir",   box.MutexDir(), "--transcript",
                 transcript,      "--fast",       "--sound",
                 "none",          "--screen",     screen};
    call.workDir = box.Medium();
    call.env = {{"QT_QPA_PLATFORM", "xcb"}};
    return LiveRun(call, transcript);
  }

  int runs_ = 0;
};

// A backup set of version 4.71 data in WSICH-KOLVAD of drive C, its data file written at t.
void PutSet(Sandbox& box, int number, std::time_t t) {
  kolva::test::PutSet(box, 'C', number, "", t);
}

std::string Restored(int set) {
  return "Die Sicherung " + std::to_string(set) +
         " von Laufwerk C wurde erfolgreich zurückgespielt.";
}

bool Installed(Sandbox& box, char drive) {
  return HostExists(box.DriveRoot(drive) + "/WKOLVAD/MIT/STAMM.DAT") ||
         HostExists(box.DriveRoot(drive) + "/WKOLVAD/MIT/stamm.dat");
}

// The two closing messages of a first installation, each confirmed with Enter.
void ConfirmTheEnd(LiveRun& run) {
  run.Keys("Tinfofrm", {"Return"}, 0);
  run.Keys("Tinfofrm", {"Return"}, 1);
}

// The setup proposes C; a person types e and Enter: KOLVA goes to E.
TEST_F(RealInput, LetterTypedOverTheProposalIsTheDriveTaken) {
  Sandbox box;
  box.DriveRoot('E');
  LiveRun run = StartSetup(box);
  run.Keys("Tsetupfrm", {"e", "Return"});
  ConfirmTheEnd(run);
  ProgramResult r = run.End();
  ASSERT_EQ(r.status, 0) << r.err;
  QJsonObject closed = run.Read().Of("closed", "Tsetupfrm").at(0);
  EXPECT_EQ(TextOf(closed, "Edit1"), "E");
  EXPECT_TRUE(Installed(box, 'E'));
  EXPECT_FALSE(fs::exists(box.DriveRoot('C') + "/WKOLVAD"));
}

// Installations on C and E: the drive-choice dialog answered with an arrow key, Tab and Enter;
// the setup then proposes E and Enter takes it.
TEST_F(RealInput, DriveChoiceAnsweredWithTheArrowKeys) {
  Sandbox box;
  fs::create_directories(box.DriveRoot('C') + "/WKOLVAD");
  fs::create_directories(box.DriveRoot('E') + "/WKOLVAD");
  LiveRun run = StartSetup(box);
  run.Keys("Tsetupzeiglwsfrm", {"Down", "Tab", "Return"});
  run.WaitFor("closed", "Tsetupzeiglwsfrm");
  run.Keys("Tsetupfrm", {"Return"});
  ConfirmTheEnd(run);
  ProgramResult r = run.End();
  ASSERT_EQ(r.status, 0) << r.err;
  QJsonObject choice = run.Read().Of("closed", "Tsetupzeiglwsfrm").at(0);
  EXPECT_EQ(ControlOf(choice, "RadioGroup1")["checked"].toInt(), 2);
  EXPECT_TRUE(Installed(box, 'E'));
  EXPECT_FALSE(Installed(box, 'C'));
}

// Eight older sets beside the seed set: nine rows, more than the viewer shows on a low screen.
// Up to the first row, Page Down a page further, a double click on the first row in view.
TEST_F(RealInput, SetChosenWithArrowKeysPageDownAndADoubleClick) {
  Sandbox box;
  for (int set = 1; set <= 8; ++set) PutSet(box, set, LocalTime(2020, set, 1));
  LiveRun run = StartSetup(box, "1024x268");
  run.Keys("Tsetupfrm", {"Return"});
  std::vector<std::string> keys(8, "Up");
  keys.push_back("Next");
  std::string viewer = run.Keys("Tbtabfrm", keys);
  int width = run.WaitFor("window", "Tbtabfrm")["width"].toInt();
  // The first data row in view: the grid's top, its frame, the header row, half a row.
  Xdo({"mousemove", "--window", viewer, std::to_string(width / 2), std::to_string(48 + 2 + 21 + 10),
       "click", "--repeat", "2", "--delay", "80", "1"});
  ConfirmTheEnd(run);
  ProgramResult r = run.End();
  ASSERT_EQ(r.status, 0) << r.err;
  QJsonObject grid = ControlOf(run.Read().Of("closed", "Tbtabfrm").at(0), "tab");
  int top = grid["top"].toInt();
  // Page Down moved the view down from the first row; the row double-clicked is the top one.
  EXPECT_GT(top, 1);
  EXPECT_EQ(grid["current"].toInt(), top);
  EXPECT_EQ(grid["left"].toInt(), 0);  // rows of one column never scroll sideways
  // Row k holds set k (oldest first).
  std::vector<std::string> messages;
  for (const QJsonObject& w : run.Read().Of("window", "Tinfofrm"))
    messages.push_back(TextOf(w, "Label1"));
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], Restored(top));
  EXPECT_TRUE(Installed(box, 'C'));
}

// Two older sets beside the seed set: three rows, no scroll bar; the arrow keys move the current
// row and Enter takes it. The one column of the rows never scrolls sideways as the row moves.
TEST_F(RealInput, FewSetsChosenWithArrowKeysNeverScrollSideways) {
  Sandbox box;
  PutSet(box, 3, LocalTime(2020, 5, 1));
  PutSet(box, 1, LocalTime(2021, 5, 1));
  LiveRun run = StartSetup(box);
  run.Keys("Tsetupfrm", {"Return"});
  run.Keys("Tbtabfrm", {"Up", "Up", "Down", "Return"});
  ConfirmTheEnd(run);
  ProgramResult r = run.End();
  ASSERT_EQ(r.status, 0) << r.err;
  QJsonObject grid = ControlOf(run.Read().Of("closed", "Tbtabfrm").at(0), "tab");
  EXPECT_EQ(grid["current"].toInt(), 2);
  EXPECT_EQ(grid["left"].toInt(), 0);
  EXPECT_EQ(TextOf(run.Read().Of("window", "Tinfofrm").at(0), "Label1"), Restored(1));
}

// The motif hints of a window: flags, functions, decorations.
std::vector<std::uint32_t> MotifHints(const std::string& window) {
  std::vector<std::uint32_t> hints;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return hints;
  }
  const char name[] = "_MOTIF_WM_HINTS";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
  if (atom) {
    auto id = static_cast<xcb_window_t>(std::stoul(window));
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 5), nullptr);
    if (p) {
      auto* v = static_cast<std::uint32_t*>(xcb_get_property_value(p));
      int n = xcb_get_property_value_length(p) / 4;
      hints.assign(v, v + std::min(n, 3));
      std::free(p);
    }
    std::free(atom);
  }
  xcb_disconnect(c);
  return hints;
}

// Without the seed set no set is found: I 9910, then the question with its preset no, answered
// with Enter, so the drive is looked at again; the second I 9910 is cancelled with Esc, and the
// restore says it restored nothing (I 9408) before the installation ends as cancelled.
TEST_F(RealInput, QuestionAnsweredWithEnterTakesThePresetNo) {
  Sandbox box;
  fs::remove(box.Medium() + "/MIT00000.001");
  fs::remove(box.Medium() + "/MIT00000.W01");
  LiveRun run = StartSetup(box);
  run.Keys("Tsetupfrm", {"Return"});
  run.Keys("Tinfofrm", {"Return"}, 0);
  std::string question = run.Keys("Tfragefrm", {});
  // No border icons: the window can be moved, nothing else; no minimise, maximise or menu.
  EXPECT_EQ(MotifHints(question), (std::vector<std::uint32_t>{3, 4, 2 | 8}));
  Xdo({"key", "--clearmodifiers", "Return"});
  run.Keys("Tinfofrm", {"Escape"}, 1);
  run.Keys("Tinfofrm", {"Return"}, 2);  // I 9408: no restore
  run.Keys("message", {"Return"});
  ProgramResult r = run.End();
  ASSERT_EQ(r.status, 0) << r.err;
  QJsonObject asked = run.Read().Of("closed", "Tfragefrm").at(0);
  EXPECT_TRUE(ControlOf(asked, "button_nein")["default"].toBool());
  EXPECT_FALSE(ControlOf(asked, "button_ja")["default"].toBool());
  EXPECT_TRUE(ControlOf(asked, "button_nein")["focused"].toBool());
  EXPECT_EQ(run.Read().Messages(), (std::vector<std::string>{"Installation abgebrochen"}));
  EXPECT_EQ(run.Read().Of("window", "Tfragefrm").size(), 1u);
  EXPECT_EQ(run.Read().Of("window", "Tinfofrm").size(), 3u);
  EXPECT_FALSE(Installed(box, 'C'));
}

// The restore's drive dialogs: backup folders on D and F. The choice, whose caption is empty by
// design and so its title, is answered with an arrow key; the drive-letter dialog proposes F and
// the g typed replaces it.
TEST_F(RealInput, RestoreDriveDialogsByKeyboard) {
  TempDir dir("kolva-real-backup");
  std::string drives = dir / "drives";
  for (const char* folder : {"c/WKOLVAD/TDB", "d/WSICH-KOLVAD", "f/WSICH-KOLVAD"})
    fs::create_directories(drives + "/" + folder);
  ProgramResult made = RunTool({"textdat", "compile", SourcePath("media/catalogue.txt"),
                                drives + "/c/WKOLVAD/TDB/text.txt"});
  ASSERT_EQ(made.status, 0) << made.err;
  std::string transcript = dir / "live.jsonl";
  ProgramCall call;
  call.args = {BACKUP_PROGRAM, "--drives", drives,    "--transcript",
               transcript,     "--fast",   "--sound", "none"};
  call.workDir = drives + "/c";
  call.env = {{"QT_QPA_PLATFORM", "xcb"}, {"BACKUP_STEPS", "letter"}};
  LiveRun run(call, transcript);
  std::string choice = run.Keys("Tinputzeiglwsfrm", {"Down"});
  EXPECT_EQ(Xdo({"getwindowname", choice}), "\n");
  Xdo({"key", "--clearmodifiers", "Tab", "Return"});
  run.Keys("Tdatensicherlwfrm", {"g", "Return"});
  ProgramResult r = run.End();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("letter: ExitKey=0 AnswerYes=0 BackupDrive=G"), std::string::npos) << r.out;
  QJsonObject closed = run.Read().Of("closed", "Tinputzeiglwsfrm").at(0);
  EXPECT_EQ(ControlOf(closed, "RadioGroup1")["checked"].toInt(), 2);
}

}  // namespace
}  // namespace kolva::test
