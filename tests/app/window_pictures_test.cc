// The setup's windows as a user sees them: whole runs of kolva-setup in real windows on an X
// display (ctest starts this program under xvfb-run), a picture of every window, and each
// window's client size, in the transcript and in its picture, against the size of its design.

#include <gtest/gtest.h>

#include <QImageReader>
#include <QJsonArray>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>

#include "setup_harness.h"
#include "support/host_files.h"
#include "support/master_layout.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

namespace fs = std::filesystem;

struct Size {
  int width;
  int height;
  bool operator==(const Size&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Size& s) {
  return out << s.width << " x " << s.height;
}

using Sizes = std::map<std::string, Size>;

// The client sizes the window units give their forms.
const Sizes kDesigned = {
    {"Tsetupfrm", {556, 380}},
    {"Tinfofrm", {588, 145}},
    {"Tdatensicherfrm", {549, 231}},
    {"Tumsetzroutfrm", {536, 348}},
};
// The closing screen: 808 x 580 on a work area wider than 800 pixels, the whole work area
// otherwise.
constexpr Size kClosingWide = {808, 580};

const std::string kFirstInstallation =
    "Tsetupfrm expect Edit1 C\n"
    "Tsetupfrm click k_ok\n"
    "Tinfofrm expect Label1 Die Sicherung 0 von Laufwerk C wurde erfolgreich zurückgespielt.\n"
    "Tinfofrm key Enter\n"
    "Tinfofrm expect Label1 Die Installation von KOLVA ist abgeschlossen.\n"
    "Tinfofrm key Enter\n";

// A backup set of version 4.71 data in WSICH-KOLVAD of drive C, its data file written at t.
void PutSet(Sandbox& box, int number, std::time_t t) {
  kolva::test::PutSet(box, 'C', number, "", t);
}

std::string ShotsOf(Sandbox& box) {
  return box.Root() + "/shots";
}

// Runs the script in real windows on a work area of the given size, every window pictured.
ScriptedRun RunShown(Sandbox& box, const std::string& script, const std::string& screen) {
  box.ShowOnDisplay();
  return box.Run(script, {"--show", "--screen", screen, "--shots", ShotsOf(box)});
}

// Every window the run showed, in the transcript and in its picture, has the expected client
// size; the classes shown are exactly those expected.
void ExpectSizes(const ScriptedRun& r, const std::string& shots, const Sizes& expected) {
  std::set<std::string> shown;
  for (const auto& e : r.Of("window")) {
    std::string cls = e["class"].toString().toStdString();
    shown.insert(cls);
    auto it = expected.find(cls);
    ASSERT_NE(it, expected.end()) << "unexpected window " << cls;
    EXPECT_EQ((Size{e["width"].toInt(), e["height"].toInt()}), it->second) << cls;
  }
  std::set<std::string> wanted;
  for (const auto& entry : expected) wanted.insert(entry.first);
  EXPECT_EQ(shown, wanted);

  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(shots)) {
    // NN-CLASS.png, numbered in the order the windows closed.
    std::string name = entry.path().stem().string();
    std::string cls = name.substr(name.find('-') + 1);
    auto it = expected.find(cls);
    ASSERT_NE(it, expected.end()) << name;
    QSize size = QImageReader(QString::fromStdString(entry.path().string())).size();
    EXPECT_EQ((Size{size.width(), size.height()}), it->second) << name;
    ++pictures;
  }
  EXPECT_EQ(pictures, static_cast<int>(r.Of("closed").size()));
}

class WindowPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
      GTEST_SKIP() << "no X display: this test runs under xvfb-run (package xvfb)";
  }
};

TEST_F(WindowPictures, FirstInstallationOfTheDemo) {
  struct Case {
    const char* screen;
    Size closing;
  } cases[] = {{"1024x768", kClosingWide}, {"800x600", {800, 600}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    Sandbox box;
    ScriptedRun r = RunShown(box, kFirstInstallation, c.screen);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.AllStepsTaken()) << r.err;
    Sizes expected = kDesigned;
    expected.erase("Tumsetzroutfrm");
    expected["Tendebildfrm"] = c.closing;
    ExpectSizes(r, ShotsOf(box), expected);
  }
}

TEST_F(WindowPictures, SetChosenInTheTableViewer) {
  // Beside the seed set the run copies: two older sets on C, so the viewer lists three sets.
  Sandbox box;
  PutSet(box, 3, LocalTime(2020, 5, 1));
  PutSet(box, 1, LocalTime(2021, 5, 1));
  // The viewer's height follows the work area: rows of 21 pixels and 100 for buttons and margins,
  // 100 more below five rows; its width stays the designed 790 for a list of one narrow column.
  struct Case {
    const char* screen;
    Size viewer;
  } cases[] = {
      // 4 rows (the title and three sets) fit: 4 * 21 + 100 + 100.
      {"1024x768", {790, 284}},
      // (180 - 100) / 21 = 3 rows fit: 3 * 21 + 100 + 100.
      {"1024x180", {790, 263}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    fs::remove_all(ShotsOf(box));
    fs::remove_all(box.DriveRoot('C') + "/WKOLVAD");
    ScriptedRun r =
        RunShown(box,
                 "Tsetupfrm click k_ok\nTbtabfrm row 2\nTbtabfrm key Enter\n"
                 "Tinfofrm expect Label1 Die Sicherung 1 von Laufwerk C wurde "
                 "erfolgreich zurückgespielt.\nTinfofrm key Enter\n"
                 "Tinfofrm expect Label1 Die Installation von KOLVA ist abgeschlossen.\n"
                 "Tinfofrm key Enter\n",
                 c.screen);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.AllStepsTaken()) << r.err;
    Sizes expected = kDesigned;
    expected.erase("Tumsetzroutfrm");
    expected["Tendebildfrm"] = kClosingWide;
    expected["Tbtabfrm"] = c.viewer;
    ExpectSizes(r, ShotsOf(box), expected);
  }
}

TEST_F(WindowPictures, UpdateFromVersion43) {
  Sandbox box;
  ProgramResult made = RunTool({"mkdata", box.DriveRoot('C'), "--version", "4.3", "--members",
                                "300", "--banks", "60", "--seed", "3"});
  ASSERT_EQ(made.status, 0) << made.err;
  ScriptedRun r = RunShown(box,
                           "Tsetupfrm expect Edit1 C\n"
                           "Tsetupfrm click k_ok\n"
                           "Tinfofrm expect Label1 Die Installation von KOLVA ist abgeschlossen.\n"
                           "Tinfofrm key Enter\n",
                           "1024x768");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.AllStepsTaken()) << r.err;
  Sizes expected = kDesigned;
  expected.erase("Tdatensicherfrm");
  expected["Tendebildfrm"] = kClosingWide;
  ExpectSizes(r, ShotsOf(box), expected);
}

}  // namespace
}  // namespace kolva::test
