// The dialog windows in process: design geometry, tab order, and the message font of the error and
// information dialogs, looked at while each window waits for the user.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPalette>
#include <QPushButton>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/colors.h"
#include "platform/ui/form.h"
#include "shared/catalogue.h"
#include "shared/catalogue_file.h"
#include "shared/dialogs.h"
#include "shared/dialogwindows.h"
#include "shared/frage.h"
#include "shared/hilfe.h"
#include "shared/info.h"
#include "support/host_files.h"
#include "support/program_run.h"
#include "support/temp_drive_map.h"
#include "support/window_test.h"

namespace kolva {
namespace {

// Copied out of a window while it waits, so that a test can check the values after the dialog call
// has returned.
struct Seen {
  std::string window;
  QColor color;
  ui::FontStyle style;
};

class DialogWindowTest : public test::WindowTest {
 protected:
  // The order matters: the source is compiled to bytes, the bytes are put on drive C, and only
  // then can the catalogue be loaded from there.
  void SetUp() override {
    std::string bytes;
    std::size_t line = 0;
    std::string reason;
    // The source holds the texts the tests ask for, for instance E 9406 for ShowError(9406, 0) and
    // I 32 for ShowInfo(32, 0, false). A test that shows another number needs its line here.
    ASSERT_TRUE(CompileCatalogueSource(
        "E 9406 Fehlertext\nF 1 f\nH 10 h\nI 32 Infotext\nK 1 k\nT 9602 Fehler\nT 9603 Abbruch\n"
        "T 9608 Hilfe\nT 9609 Information\nU 1 u\n",
        bytes, &line, &reason));
    map_.Put('c', "WKOLVAD/TDB/text.txt", bytes);
    LoadCatalogue("\\WKOLVAD\\TDB");
    ASSERT_TRUE(CatalogueOk);
    InstallDialogWindows();
  }

  test::TempDriveMap map_;
};

// While a window waits: notes its message's colour and font style, then clicks its OK button.
test::WindowDriver::Action LookAndClickOk(std::vector<Seen>& seen) {
  // The vector is captured by reference, so copies of this action all append to the same one, and
  // it has to outlive the driver. A failed ASSERT_NE leaves only this action, not the test, and
  // then nothing is clicked.
  return [&seen](ui::Form& f) {
    auto* label = dynamic_cast<ui::Label*>(f.FindControl("Label1"));
    ASSERT_NE(label, nullptr) << f.ClassName();
    seen.push_back(
        {f.ClassName(), label->palette().color(QPalette::WindowText), label->GetFontStyle()});
    // The click comes last because it ends the wait; colour and style have to be read before it.
    dynamic_cast<ui::Button*>(f.FindControl("button_ok"))->Click();
  };
}

// The error goes first so that any red or bold it left behind would show in the two windows after
// it.
TEST_F(DialogWindowTest, ErrorTextIsRedAndBoldAndTheNextInfoBlackAndRegular) {
  std::vector<Seen> seen;
  // One action for each of the three dialog calls. The driver must exist before them, as each call
  // waits in its window until an action clicks OK.
  test::WindowDriver driver(std::vector<test::WindowDriver::Action>(3, LookAndClickOk(seen)));
  ShowError(9406, 0);
  ShowInfo(32, 0, false);
  ShowTextBox("Titel", "Meldung", 0);
  EXPECT_TRUE(driver.Done());
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].color, ui::color::kRed);
  EXPECT_TRUE(seen[0].style.bold);
  EXPECT_FALSE(seen[0].style.italic);
  EXPECT_FALSE(seen[0].style.strikeOut);
  for (int i : {1, 2}) {
    EXPECT_EQ(seen[i].color, ui::color::kBlack) << i;
    EXPECT_FALSE(seen[i].style.bold) << i;
  }
  EXPECT_EQ(ExitKey, 13);
  EXPECT_TRUE(ui::ShownForms().empty());
}

// The button that Enter presses is drawn as the default button from the moment the question
// waits: the preset's button; the mark follows the focus.
TEST_F(DialogWindowTest, QuestionMarksTheButtonEnterPressesAsTheDefault) {
  for (bool presetYes : {false, true}) {
    SCOPED_TRACE(presetYes ? "preset yes" : "preset no");
    std::vector<std::string> marked;
    auto defaults = [&marked](ui::Form& f) {
      std::string names;
      // The names are joined without a separator, so two default buttons at once would give
      // "button_jabutton_nein" and fail the comparison, as would none at all.
      for (const char* name : {"button_ja", "button_nein", "button_esc", "button_Hilfe"})
        if (dynamic_cast<QPushButton*>(f.FindControl(name)->Widget())->isDefault()) names += name;
      marked.push_back(names);
    };
    // A single action handles the whole question: it notes the mark as the window opens, moves the
    // focus, notes the mark again and then clicks to end the wait.
    test::WindowDriver driver({[&](ui::Form& f) {
      defaults(f);
      f.FindControl("button_esc")->Widget()->setFocus(Qt::TabFocusReason);
      defaults(f);
      dynamic_cast<ui::Button*>(f.FindControl("button_nein"))->Click();
    }});
    // The last argument is the cancel switch, on here because the action moves the focus to
    // button_esc. With presetYes false the expected marks are "button_nein", then "button_esc".
    AskQuestion(1, 0, presetYes, true);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(marked,
              (std::vector<std::string>{presetYes ? "button_ja" : "button_nein", "button_esc"}));
  }
}

// The forms are built but not shown, so the rectangles are those set at construction. Each is x,
// y, width, height: button_ok at {56, 96, 113, 33} covers x 56 to 168, and button_esc starts at
// 224.
TEST_F(DialogWindowTest, ControlsStandWhereTheDesignPutsThem) {
  struct Place {
    const char* name;
    QRect rect;
  };
  Tinfofrm info;
  for (const Place& p :
       {Place{"Image1", {0, 0, 65, 105}}, Place{"Label1", {56, 16, 513, 57}},
        Place{"button_ok", {56, 96, 113, 33}}, Place{"button_esc", {224, 96, 113, 33}},
        Place{"button_Hilfe", {392, 96, 113, 33}}})
    EXPECT_EQ(info.FindControl(p.name)->Widget()->geometry(), p.rect) << p.name;
  Tfragefrm frage;
  for (const Place& p :
       {Place{"Label1", {56, 16, 537, 49}}, Place{"Image1", {0, 0, 65, 105}},
        Place{"button_ja", {32, 88, 113, 33}}, Place{"button_nein", {176, 88, 113, 33}},
        Place{"button_esc", {320, 88, 113, 33}}, Place{"button_Hilfe", {464, 88, 113, 33}}})
    EXPECT_EQ(frage.FindControl(p.name)->Widget()->geometry(), p.rect) << p.name;
  Thilfefrm hilfe;
  for (const Place& p : {Place{"Image1", {0, 0, 65, 105}}, Place{"StaticText1", {8, 72, 601, 201}},
                         Place{"button_ende", {264, 296, 113, 33}}})
    EXPECT_EQ(hilfe.FindControl(p.name)->Widget()->geometry(), p.rect) << p.name;
  // Each check compares direct neighbours in the tab order, so a control inserted between two of
  // these buttons fails it.
  EXPECT_EQ(info.button_ok->nextInFocusChain(), info.button_esc);
  EXPECT_EQ(info.button_esc->nextInFocusChain(), info.button_Hilfe);
  EXPECT_EQ(frage.button_ja->nextInFocusChain(), frage.button_nein);
  EXPECT_EQ(frage.button_nein->nextInFocusChain(), frage.button_esc);
  EXPECT_EQ(frage.button_esc->nextInFocusChain(), frage.button_Hilfe);
  EXPECT_TRUE(info.button_ok->IsDefault());
  EXPECT_TRUE(info.button_esc->IsCancel());
  EXPECT_TRUE(frage.button_ja->IsDefault());
  EXPECT_TRUE(frage.button_esc->IsCancel());
  EXPECT_EQ(frage.Caption(), "Frage");
  EXPECT_EQ(hilfe.Caption(), "Hilfe");
  EXPECT_TRUE(info.KeyPreview());
}

// In the information window the 65 by 105 image reaches x 64 and y 104, while Label1 starts at x
// 56 and button_ok at y 96. They overlap, so an opaque ground could hide parts of them.
TEST_F(DialogWindowTest, SymbolIsAnOpaqueDiscOnATransparentGround) {
  QImage image = DialogSymbol('i', ui::color::kNavy);
  EXPECT_EQ(image.size(), QSize(65, 105));
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(image.pixelColor(32, 100).alpha(), 0);
  // QColor's comparison includes alpha, so this one check covers both the disc's colour and its
  // opacity.
  EXPECT_EQ(image.pixelColor(16, 36), ui::color::kNavy);
}

// Every help line of the demo catalogue fits the help window's text, measured with the font the
// window shows it in (an insertion at its longest, 20 characters), and a topic's ten lines fit its
// height.
TEST_F(DialogWindowTest, EveryHelpLineOfTheDemoCatalogueFitsTheHelpWindow) {
  Thilfefrm form;
  QRect room = form.StaticText1->contentsRect();
  QFontMetrics metrics(form.StaticText1->font());
  EXPECT_LE(10 * metrics.lineSpacing(), room.height());
  std::istringstream in(test::ReadHostFile(test::SourcePath("media/catalogue.txt")));
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    // The length test comes first so that line[1] is not read on an empty or one-character line.
    if (line.size() < 2 || line[0] != 'H' || line[1] != ' ') continue;
    ++lines;
    // The search starts at index 2, behind the letter and its blank, and so finds the blank after
    // the number: in "H 10 h" that is index 4, and the text begins at 5. A line without that blank
    // counts as an empty text.
    std::size_t text = line.find(' ', 2);
    QString shown =
        text == std::string::npos ? QString() : QString::fromStdString(line.substr(text + 1));
    // The placeholder is measured as twenty capital W, a wide letter, so that real insertions of
    // that length are unlikely to need more room.
    shown.replace(QStringLiteral("$$$"), QString(20, QChar('W')));
    EXPECT_LE(metrics.horizontalAdvance(shown), room.width()) << line;
  }
  // Without this check a catalogue that could not be read, or had no help lines, would pass
  // unmeasured.
  EXPECT_GT(lines, 0);
}

}  // namespace
}  // namespace kolva
