// The window layer in process: modal show, activation, dialog keys, key preview, timers on the
// virtual clock, the grid's owner drawing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFocusEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QRadioButton>
#include <QTest>
#include <QWheelEvent>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/cp1252_literal.h"
#include "platform/messages.h"
#include "platform/ui/colors.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/screen.h"
#include "support/window_test.h"
#include "testforms.h"

namespace kolva::test {
namespace {

// Shows small forms in process and lets a WindowDriver act as the user. The driver holds a list of
// steps and runs the next one when a window waits for input, handing it that window, while
// ShowModal or RunAsMainWindow blocks the test. The steps must therefore end by closing the
// window, or the call does not return. What can be seen only while a window is shown is copied to
// locals inside a step and checked after the call. Layer switches the fast clock on for each test,
// so timers run on virtual time.
void Key(Form& f, Qt::Key key) {
  QWidget* target = f.focusWidget() ? f.focusWidget() : &f;
  QTest::keyClick(target, key, Qt::NoModifier);
}

// A driver step for the message window. A failed ASSERT leaves this helper and not the calling
// test, which keeps the cast below from running on another kind of form.
void ClickOk(Form& f) {
  ASSERT_EQ(f.ClassName(), "message");
  static_cast<Button*>(f.FindControl("OK"))->click();
}

class Layer : public WindowTest {
 protected:
  // Set before each test, as the tests rely on virtual time passing without a wall-clock wait.
  void SetUp() override { SetFastClock(true); }
};

// The form's timer opens a message over it. The first step answers that message, and the second
// gets the form back once the timer's handler has gone on and changed Label2.
TEST_F(Layer, ModalWindowWithTimerAndMessageOnTopActivatesOnceAndCostsNoWallTime) {
  Tmodalfrm form;
  std::uint64_t clockStart = ClockMs();
  auto wallStart = std::chrono::steady_clock::now();
  WindowDriver driver({ClickOk, [&](Form& f) {
                         ASSERT_EQ(&f, &form);
                         EXPECT_EQ(form.Label2->Text(), "nach der Meldung");
                         form.button_ok->click();
                       }});
  int result = form.ShowModal();
  auto wall = std::chrono::steady_clock::now() - wallStart;
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(result, kMrOk);
  // The form becomes active again when the message closes, but that must not count as a second
  // activation.
  EXPECT_EQ(form.activations, 1);
  EXPECT_EQ(form.Label1->Text(), "Aktivierungen: 1");
  EXPECT_EQ(ClockMs() - clockStart, 2000u);  // the timer's interval, on the virtual clock
  // Waiting for the timer in real time would take at least these two seconds.
  EXPECT_LT(wall, std::chrono::milliseconds(2000));
  EXPECT_FALSE(form.isVisible());
  // The window waited for the user only after its timer had fired.
  EXPECT_EQ(driver.Waited(), (std::vector<std::string>{"message", "Tmodalfrm"}));
}

// The same form object is shown twice, so its counter goes on from the first show: 1, then 2. The
// timer's message has to be answered in each round before the form can be closed, and Close gives
// the cancel result.
TEST_F(Layer, ShowingAgainActivatesAgain) {
  Tmodalfrm form;
  for (int show = 1; show <= 2; ++show) {
    WindowDriver driver({ClickOk, [](Form& f) { f.Close(); }});
    EXPECT_EQ(form.ShowModal(), kMrCancel);
    EXPECT_EQ(form.activations, show);
  }
}

// A dialog with an edit and the standard buttons.
class Tkeyfrm : public Form {
 public:
  Tkeyfrm() : Form("Tkeyfrm") {
    SetClientSize(300, 120);
    Edit1 = new Edit(this, "Edit1", QRect(8, 8, 100, 24));
    button_ok = new Button(this, "button_ok", ButtonKind::kOk, QRect(8, 80, 80, 30));
    button_nein = new Button(this, "button_nein", ButtonKind::kNo, QRect(100, 80, 80, 30));
    button_esc = new Button(this, "button_esc", ButtonKind::kCancel, QRect(200, 80, 80, 30));
  }
  // Counts each attempt to close, refused or not. Setting canClose to false keeps the window open
  // and the modal call running.
  void FormCloseQuery(bool& canClose) override {
    ++closeQueries;
    canClose = !refuseClose;
  }
  Edit* Edit1;
  Button* button_ok;
  Button* button_nein;
  Button* button_esc;
  bool refuseClose = false;
  int closeQueries = 0;
};

// One key press in a Tkeyfrm: the control that has the focus, the state of the default and cancel
// buttons, and the modal result expected.
struct DialogKeyCase {
  const char* name;
  const char* focus;
  Qt::Key key;
  bool okEnabled;
  bool escVisible;
  int result;  // -1: the window stays open
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in its
// messages; without it the struct would appear as raw bytes.
void PrintTo(const DialogKeyCase& c, std::ostream* os) {
  *os << c.name;
}

class DialogKeys : public Layer, public ::testing::WithParamInterface<DialogKeyCase> {};

// If the key closes the window, the second step is not reached and ShowModal returns the button's
// result. If the window stays open, the driver goes on to the second step, which notes that and
// closes the window with 99.
TEST_P(DialogKeys, EnterAndEsc) {
  const DialogKeyCase& c = GetParam();
  Tkeyfrm form;
  form.button_ok->SetEnabled(c.okEnabled);
  form.button_esc->SetVisible(c.escVisible);
  bool stayed = false;
  WindowDriver driver({[&](Form& f) {
                         // The focus has to be set first, because Key sends the key press to
                         // whichever widget of the form has it.
                         f.FindControl(c.focus)->Widget()->setFocus();
                         Key(f, c.key);
                       },
                       [&](Form& f) {
                         stayed = true;
                         f.SetModalResult(99);
                       }});
  int result = form.ShowModal();
  if (c.result < 0) {
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, 99);
  } else {
    EXPECT_FALSE(stayed);
    EXPECT_EQ(result, c.result);
  }
}

// The focused button wins over the default one: Enter on button_nein gives kMrNo although
// button_ok is enabled. The last argument makes each case's name part of the test name, so the
// names must be unique and may hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogKeys,
    ::testing::Values(
        DialogKeyCase{"EnterInEditClicksDefault", "Edit1", Qt::Key_Return, true, true, kMrOk},
        DialogKeyCase{"EnterOnFocusedButtonClicksIt", "button_nein", Qt::Key_Return, true, true,
                      kMrNo},
        DialogKeyCase{"EnterWithDisabledDefaultDoesNothing", "Edit1", Qt::Key_Return, false, true,
                      -1},
        DialogKeyCase{"EscClicksCancel", "Edit1", Qt::Key_Escape, true, true, kMrCancel},
        DialogKeyCase{"EscWithHiddenCancelDoesNothing", "button_ok", Qt::Key_Escape, true, false,
                      -1}),
    [](const ::testing::TestParamInfo<DialogKeyCase>& i) { return std::string(i.param.name); });

// The handler sees a result that is already set and can take it back. On the first click it resets
// the result to kMrNone, so the window stays and the driver reaches its second step; the second
// click is left alone and ends the window with kMrOk.
TEST_F(Layer, ClickHandlerMayClearTheModalResult) {
  Tkeyfrm form;
  int clicks = 0;
  form.button_ok->OnClick([&] {
    if (++clicks == 1) form.SetModalResult(kMrNone);
  });
  WindowDriver driver(
      {[&](Form&) { form.button_ok->click(); }, [&](Form&) { form.button_ok->click(); }});
  EXPECT_EQ(form.ShowModal(), kMrOk);
  EXPECT_EQ(clicks, 2);
}

TEST_F(Layer, CloseQueryCanKeepTheWindowOpen) {
  Tkeyfrm form;
  form.refuseClose = true;
  // The first request is refused, so the window waits again and the second step runs. That step
  // lifts the refusal before asking once more, which makes two close queries and the cancel
  // result.
  WindowDriver driver({[&](Form& f) { f.CloseByWindowSystem(); },
                       [&](Form& f) {
                         form.refuseClose = false;
                         f.CloseByWindowSystem();
                       }});
  EXPECT_EQ(form.ShowModal(), kMrCancel);
  EXPECT_EQ(form.closeQueries, 2);
}

TEST_F(Layer, UpperCaseEditConvertsTypedLettersOfCodePage1252) {
  Tkeyfrm form;
  form.Edit1->SetUpperCase(true);
  // The limit of 4 cuts the five typed letters: z finds no room. Code page 1252 has no capital ß,
  // so that letter stays as it is and the result is ÄßXY.
  form.Edit1->SetMaxLength(4);
  WindowDriver driver({[&](Form& f) {
    form.Edit1->setFocus();
    for (QChar c : QString::fromUtf8("äßxyz")) {
      // The letter travels as the event's text with an unknown key code, since ä and ß need not
      // have a key of their own.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(form.Edit1, &press);
    }
    f.Close();
  }});
  form.ShowModal();
  EXPECT_EQ(form.Edit1->Text(), "ÄßXY"_cp);
}

// However the text arrives (typed, pasted by key or from the context menu, dropped, from an input
// method), an upper-case edit holds it in upper case.
TEST_F(Layer, UpperCaseEditConvertsTextHoweverItArrives) {
  // Each entry brings the same text into the edit by another route, so that one loop can hold them
  // all to the same result.
  const struct {
    const char* how;
    std::function<void(Edit&, const QString&)> put;
  } arrivals[] = {
      {"typed",
       [](Edit& e, const QString& text) {
         for (QChar c : text) {
           QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
           QApplication::sendEvent(&e, &press);
         }
       }},
      {"pasted with Ctrl+V",
       [](Edit& e, const QString& text) {
         QGuiApplication::clipboard()->setText(text);
         QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
       }},
      {"pasted from the context menu",
       [](Edit& e, const QString& text) {
         QGuiApplication::clipboard()->setText(text);
         // Qt hands the menu to the caller, who has to delete it.
         std::unique_ptr<QMenu> menu(e.createStandardContextMenu());
         QAction* paste = nullptr;
         // The entry is found by its label. The ampersand marking the mnemonic is removed first,
         // and only the beginning is compared because a shortcut may follow the word.
         for (QAction* action : menu->actions())
           if (action->text().remove(QChar('&')).startsWith(QStringLiteral("Paste")))
             paste = action;
         ASSERT_NE(paste, nullptr);
         paste->trigger();
       }},
      {"dropped",
       [](Edit& e, const QString& text) {
         QMimeData data;
         data.setText(text);
         // The application hands a drop only to the widget the drag entered.
         QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(&e, &enter);
         QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(&e, &drop);
       }},
      {"from an input method",
       [](Edit& e, const QString& text) {
         // A commit string is finished text from the input method; it reaches the edit without any
         // key event.
         QInputMethodEvent commit;
         commit.setCommitString(text);
         QApplication::sendEvent(&e, &commit);
       }},
  };
  for (const auto& a : arrivals) {
    SCOPED_TRACE(a.how);
    // A new form for each route, so no text is left over from the one before. It is shown without
    // a modal loop, and the events are sent to the edit directly.
    Tkeyfrm form;
    form.Edit1->SetUpperCase(true);
    form.show();
    form.Edit1->setFocus();
    a.put(*form.Edit1, QString::fromUtf8("dä1ß"));
    // The digit and the ß have no upper-case form here and must pass through unchanged.
    EXPECT_EQ(form.Edit1->Text(), "DÄ1ß"_cp);
  }
}

// The first key typed into an edit that took the focus by the program, by Tab or at its window's
// activation replaces the proposal; after a click into it the key is added where the click put the
// cursor.
TEST_F(Layer, EditSelectsItsTextWhenItTakesTheFocusOtherThanByTheMouse) {
  // The edit starts with "C" and the cursor behind it. If taking the focus selects the text, the
  // typed e replaces it; if not, it is added.
  const struct {
    const char* how;
    std::function<void(Tkeyfrm&)> focus;
    const char* typed;  // the text after the key e
  } cases[] = {
      {"by the program, the text set while it had the focus",
       [](Tkeyfrm& f) {
         // The edit already has the focus when SetFocus is called the second time, and its text
         // has changed since the first call. The new text must be selected all the same, so that
         // typing leaves "E" and the D is gone.
         f.Edit1->SetFocus();
         f.Edit1->SetText("D");
         f.Edit1->SetFocus();
       },
       "E"},
      {"by Tab",
       [](Tkeyfrm& f) {
         // button_esc was created last, so Tab goes round to the first control, Edit1. The ASSERT
         // makes sure the focus got there before the key is typed.
         f.button_esc->setFocus(Qt::OtherFocusReason);
         QTest::keyClick(f.button_esc, Qt::Key_Tab);
         ASSERT_EQ(f.focusWidget(), f.Edit1);
       },
       "E"},
      {"when its window becomes active again",
       [](Tkeyfrm& f) {
         // The mouse reason and deselect make sure that nothing is selected beforehand. The
         // selection can then come only from the focus-in event below.
         f.Edit1->setFocus(Qt::MouseFocusReason);
         f.Edit1->deselect();
         // The pair of events a widget gets when its window loses activation and gains it again,
         // sent by hand so that no second window is needed.
         QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
         QApplication::sendEvent(f.Edit1, &out);
         QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
         QApplication::sendEvent(f.Edit1, &in);
       },
       "E"},
      {"by a mouse click", [](Tkeyfrm& f) { QTest::mouseClick(f.Edit1, Qt::LeftButton); }, "CE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Tkeyfrm form;
    form.Edit1->SetUpperCase(true);
    form.Edit1->SetText("C");
    WindowDriver driver({[&](Form& f) {
      // Puts the cursor behind the C before the focus changes. QTest clicks at the middle of the
      // edit, to the right of the single letter, so the mouse case also ends up behind the C and
      // gives "CE".
      form.Edit1->setCursorPosition(1);
      c.focus(form);
      QTest::keyClick(form.Edit1, Qt::Key_E);
      f.Close();
    }});
    form.ShowModal();
    EXPECT_EQ(form.Edit1->Text(), c.typed);
  }
}

// An arrow key in a radio group moves the choice with the focus, round the group, and each move
// is the group's click; the first arrow chooses also when nothing was chosen before.
TEST_F(Layer, ArrowKeysInARadioGroupChooseAsTheyMoveTheFocus) {
  Ttestfrm form;
  std::vector<std::string> seen;
  WindowDriver driver({[&](Form& f) {
    EXPECT_FALSE(form.k_ok->IsEnabled());
    // Giving the first button the focus chooses nothing yet, and k_ok stays disabled until there
    // is a choice. The first Down then moves on to item 1, not to item 0.
    form.RadioGroup1->ItemButton(0)->setFocus(Qt::TabFocusReason);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_Left}) {
      // The focus moves with each arrow, so the next key has to go to whichever button has it now.
      QTest::keyClick(QApplication::focusWidget(), key);
      // The index is read from the group, the label's text from what its click handler wrote. A
      // move without a click would leave the old label beside the new index. From item 0 the keys
      // lead to 1, 2, round to 0, back round to 2, and to 1.
      seen.push_back(std::to_string(form.RadioGroup1->ItemIndex()) + " " + form.Label2->Text());
      EXPECT_EQ(QApplication::focusWidget(),
                form.RadioGroup1->ItemButton(form.RadioGroup1->ItemIndex()));
    }
    EXPECT_TRUE(form.k_ok->IsEnabled());
    f.Close();
  }});
  form.ShowModal();
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(seen,
            (std::vector<std::string>{"1 Wahl 2", "2 Wahl 3", "0 Wahl 1", "2 Wahl 3", "1 Wahl 2"}));
}

// Sideways the grid scrolls by whole columns: rows of one column a few pixels wider than the view
// never move sideways, and with several columns the leftmost one shown starts at the left edge.
TEST_F(Layer, GridScrollsSidewaysByWholeColumnsOnly) {
  Form form("Tgridfrm");
  form.SetClientSize(500, 300);
  // The 404 pixels of the grid include a border of 2 on each side. The single column of 404 is
  // therefore 4 pixels wider than the view, enough for a plain scroll area to shift it.
  auto* grid = new StringGrid(&form, "tab", QRect(2, 8, 404, 200));  // a view of 400 pixels
  grid->SetRowCount(20);
  grid->SetDefaultRowHeight(20);
  grid->SetColCount(1);
  grid->SetColWidth(0, 404);
  std::vector<int> lefts;
  WindowDriver driver({[&](Form& f) {
    grid->setFocus(Qt::TabFocusReason);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Home}) {
      QTest::keyClick(grid, key);
      lefts.push_back(grid->State().left);
    }
    // The columns now start at 0, 151, 302 and 453. The second ends at 301 and fits a view of 400
    // from 0. The third ends at 452, so the view moves to 151; the fourth ends at 603, so it moves
    // to 302. Going back, the third is still in view and 302 stays, which is why that value
    // appears twice. A view from 302 reaches past the last column: the empty space on the right is
    // accepted so that the left column is not cut.
    grid->SetColCount(4);
    for (int c = 0; c < 4; ++c) grid->SetColWidth(c, 150);
    for (Qt::Key key :
         {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}) {
      QTest::keyClick(grid, key);
      lefts.push_back(grid->State().left);
    }
    f.Close();
  }});
  form.ShowModal();
  // Columns of 150 and a line: the third is shown from the second on (151), the fourth from the
  // third on (302); back to the second, the view starts at it; the first starts at 0.
  EXPECT_EQ(lefts, (std::vector<int>{0, 0, 0, 0, 0, 0, 151, 302, 302, 151, 0}));
}

// A window whose design has no minimise or maximise icon does not stay minimised or maximised
// when the window manager offers those anyway (openbox offers minimise to every dialog); one with
// the icons does.
TEST_F(Layer, WindowsStayOutOfStatesTheirBorderIconsDoNotOffer) {
  const struct {
    unsigned icons;
    Qt::WindowState asked;
    bool kept;
  } cases[] = {
      {kNoBorderIcons, Qt::WindowMinimized, false},
      {kSystemMenu, Qt::WindowMaximized, false},
      {kDefaultBorderIcons, Qt::WindowMinimized, true},
      {kSystemMenu | kMaximize, Qt::WindowMaximized, true},
      // Without the system menu there are no minimise and maximise buttons either.
      {kMinimize | kMaximize, Qt::WindowMinimized, false},
  };
  for (const auto& c : cases) {
    // Makes one number of both inputs for the failure message: the icon flags times ten, plus 1
    // when minimising was asked for.
    SCOPED_TRACE(c.icons * 10 + (c.asked == Qt::WindowMinimized));
    Tkeyfrm form;
    form.SetBorderIcons(c.icons);
    bool kept = true;
    WindowDriver driver({[&](Form& f) {
      f.setWindowState(c.asked);
      // The form can answer the change of state through events, so they are handled before the
      // state is read.
      QApplication::processEvents();
      kept = (f.windowState() & c.asked) != 0;
      // Puts a window that kept the state back to normal before it is closed.
      f.setWindowState(Qt::WindowNoState);
      f.Close();
    }});
    form.ShowModal();
    EXPECT_EQ(kept, c.kept);
  }
}

TEST_F(Layer, F1UnderKeyPreviewClicksTheDisabledHelpButton) {
  Ttestfrm form;
  bool sawMessage = false;
  // The first step presses F1 in whatever control has the focus, and the form handles it ahead of
  // that control. The message this opens is the second wait, and the main window behind it the
  // third.
  WindowDriver driver({[&](Form& f) { Key(f, Qt::Key_F1); },
                       [&](Form& f) {
                         ASSERT_EQ(f.ClassName(), "message");
                         EXPECT_EQ(static_cast<Label*>(f.FindControl("text"))->Text(),
                                   "Hilfe für den Test"_cp);
                         sawMessage = true;
                         ClickOk(f);
                       },
                       [&](Form& f) { f.Close(); }});
  form.RunAsMainWindow();
  EXPECT_TRUE(sawMessage);
  // The help text appeared although the button was disabled the whole time, so a plain click on it
  // could not have opened the message.
  EXPECT_FALSE(form.button_hilfe->isEnabled());
}

TEST_F(Layer, GridCellsAreDrawnByTheOwnerDrawHandler) {
  Ttestfrm form;
  QImage shot;
  WindowDriver driver({[&](Form& f) {
    // The picture is taken while the window is shown; its pixels are checked after the window has
    // closed.
    shot = f.grab().toImage();
    f.Close();
  }});
  form.RunAsMainWindow();
  EXPECT_GT(form.cellsDrawn, 0);
  // CellRect counts in the coordinates of the grid's viewport, while the picture is of the whole
  // form. Each point is therefore mapped to the form before its pixel is read.
  QRect row2 = form.tab->CellRect(0, 2);
  ASSERT_FALSE(row2.isNull());
  QPoint inRow2 = form.tab->viewport()->mapTo(&form, row2.center() + QPoint(60, 0));
  EXPECT_EQ(shot.pixelColor(inRow2), color::kRed);
  QPoint inRow1 =
      form.tab->viewport()->mapTo(&form, form.tab->CellRect(1, 1).center() + QPoint(50, 0));
  EXPECT_EQ(shot.pixelColor(inRow1), color::kHighlight);  // the current row, selected whole
}

TEST_F(Layer, MouseWheelTakenByTheHandlerDoesNotMoveTheGrid) {
  Ttestfrm form;
  WindowDriver driver({[&](Form& f) {
    // An angle of -120 is one notch of an ordinary wheel, turned towards the user. The event goes
    // to the viewport, as that is the widget Qt delivers a wheel event over the cells to.
    QPointF at(20, 30);
    QWheelEvent wheel(at, form.tab->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.tab->viewport(), &wheel);
    f.Close();
  }});
  form.RunAsMainWindow();
  // The handler got the event once, and neither the current row nor the first visible one has
  // moved.
  EXPECT_EQ(form.wheelEvents, 1);
  EXPECT_EQ(form.tab->Row(), 1);
  EXPECT_EQ(form.tab->TopRow(), 1);
}

// Both labels start at 5 by 5 pixels with the same text, and only the one that keeps automatic
// sizing may grow. Its size is recorded before the text is shortened, as the later check is meant
// for the long text. The limit of 50 pixels is loose enough not to depend on the exact font.
TEST_F(Layer, AutoSizeLabelsFitTheirTextOnceTheWindowIsShown) {
  Tkeyfrm form;
  auto* label = new Label(&form, "Label1", QRect(10, 40, 5, 5));
  label->SetText("Ein längerer Text"_cp);
  auto* fixed = new Label(&form, "Label2", QRect(10, 60, 5, 5));
  fixed->SetAutoSize(false);
  fixed->SetText("Ein längerer Text"_cp);
  QSize shownSize;
  WindowDriver driver({[&](Form& f) {
    shownSize = label->size();
    label->SetText("Kurz");
    EXPECT_EQ(label->size(), label->sizeHint());  // at once while shown
    f.Close();
  }});
  form.ShowModal();
  EXPECT_GT(shownSize.width(), 50);
  // Growing must leave the top left corner where the design put it.
  EXPECT_EQ(label->pos(), QPoint(10, 40));
  EXPECT_EQ(fixed->size(), QSize(5, 5));
}

TEST_F(Layer, ProcessMessagesFiresDueTimersOnTheVirtualClock) {
  Tkeyfrm form;
  Timer* timer = new Timer(&form, "Timer1", 500, true);
  int fired = 0;
  timer->OnTimer([&] { ++fired; });
  ProcessMessages();
  EXPECT_EQ(fired, 0);
  // One millisecond short of the interval, so the pass after it must find nothing due; the next
  // millisecond completes the 500.
  WaitMs(499);
  ProcessMessages();
  EXPECT_EQ(fired, 0);
  WaitMs(1);
  ProcessMessages();
  EXPECT_EQ(fired, 1);
  WaitMs(500);
  ProcessMessages();
  EXPECT_EQ(fired, 2);  // periodic until stopped
  // The 2000 ms that follow would hold four more intervals, none of which may count once the timer
  // is disabled.
  timer->SetEnabled(false);
  WaitMs(2000);
  ProcessMessages();
  EXPECT_EQ(fired, 2);
}

TEST_F(Layer, OneShotTimerFiresOnce) {
  Tkeyfrm form;
  Timer* timer = new Timer(&form, "Timer1", 100, true);
  timer->SetOneShot(true);
  int fired = 0;
  timer->OnTimer([&] { ++fired; });
  // Five full intervals pass. The first fires the timer, which then disables itself, so the other
  // four bring nothing.
  for (int i = 0; i < 5; ++i) {
    WaitMs(100);
    ProcessMessages();
  }
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer->Enabled());
}

TEST_F(Layer, WorkAreaCentresAndMaximises) {
  SetWorkArea(1024, 738);
  EXPECT_EQ(WorkArea(), QRect(0, 0, 1024, 738));
  Tkeyfrm centred;
  centred.SetPosition(FormPosition::kScreenCenter);
  Tkeyfrm maximised;
  maximised.SetWindowState(WindowState::kMaximized);
  QPoint centredAt;
  QSize maximisedSize;
  // The windows are nested: this step shows the second form modally from inside the first. The
  // driver's next step closes that inner form, and only then does this step go on to close its
  // own.
  WindowDriver driver({[&](Form& f) {
                         centredAt = f.pos();
                         maximised.ShowModal();
                         f.Close();
                       },
                       [&](Form& f) {
                         maximisedSize = f.size();
                         f.Close();
                       }});
  centred.ShowModal();
  // The work area belongs to no form and would outlast this test, so the size set above is
  // withdrawn here. The checks below use values copied while the windows were shown.
  SetWorkArea(0, 0);
  // The form's client size is 300 by 120, so its corner belongs at (1024 - 300) / 2 = 362 and (738
  // - 120) / 2 = 309.
  EXPECT_EQ(centredAt, QPoint((1024 - 300) / 2, (738 - 120) / 2));
  EXPECT_EQ(maximisedSize, QSize(1024, 738));
}

TEST_F(Layer, ScreenCursorHourglassAndArrow) {
  // Qt keeps override cursors on a stack. Setting the hourglass twice must not push two of them,
  // or the single change to the arrow would leave one behind and the application would go on
  // showing it.
  SetScreenCursor(ScreenCursor::kHourglass);
  SetScreenCursor(ScreenCursor::kHourglass);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  SetScreenCursor(ScreenCursor::kArrow);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(CurrentScreenCursor(), ScreenCursor::kArrow);
}

}  // namespace
}  // namespace kolva::test
