// The table viewer in process: its size and the grid's on given work areas, the start row, and the
// colours and styles its cells are drawn with.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <string>

#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/ui/colors.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"
#include "shared/globals.h"
#include "support/shared_fixture.h"
#include "support/temp_drive_map.h"
#include "support/window_test.h"
#include "viewer/btab.h"
#include "viewer/listfacility.h"

namespace kolva::test {
namespace {

// Source text that SetUp writes into the drive map. SetUp asserts that LoadCatalogue accepts it,
// so an entry the loader needs must not be dropped from here.
constexpr char kCatalogue[] =
    "E 1 e\nF 1 f\nH 1 h\nI 1 i\nK 1 k\n"
    "T 9510 Drucken\nT 9604 Schlie\u00dfen\nT 9608 Hilfe\n"
    "U 1 u\n";

// Fixture with a loaded catalogue and the globals a viewer reads. Tests build a list first and the
// form after it, because size, start row and column widths are already checked on a form that has
// not been shown.
class ViewerWindow : public WindowTest {
 protected:
  // The globals are set anew before every test, so a test may change them:
  // RowCodesGiveColoursAndStyles leaves ChooseMode as its last case set it, and the next test
  // still starts with true.
  void SetUp() override {
    // The source has to lie in the drive map before LoadCatalogue looks for it there.
    PutCatalogueSource(drives_.dir(), kCatalogue);
    LoadCatalogue("\\WKOLVAD\\TDB");
    ASSERT_TRUE(CatalogueOk);
    ProgramDrive = "C:";
    ChooseMode = true;
    HelpNumber = 962;
    WindowTitle = "Auswahl";
  }

  // A list of rows "Zeile i" with key i, of the given line width and column positions.
  void MakeList(int rows, int width, const ColumnPositions& positions = {}) {
    // A failed ASSERT returns from this helper, not from the calling test. The width must fit a
    // byte; the largest used here is 126.
    ASSERT_TRUE(OpenList(static_cast<std::uint8_t>(width), positions, "Titel"));
    for (int i = 1; i <= rows; ++i) {
      // RowBuffer is the one shared row: NewListRow starts it, text and key go in, and
      // AppendListRow takes it into the list. Anything set after the append would miss this row.
      NewListRow();
      PutRowText(1, "Zeile " + std::to_string(i));
      // Key and row number are equal, so a test can tell from RowBuffer.key which row was read
      // last.
      RowBuffer.key = i;
      AppendListRow(201);
    }
  }

  // Shows the viewer; once it waits, look runs and the window is ended.
  void ShowAndLook(Tbtabfrm& form, const std::function<void()>& look) {
    ui::FormHooks hooks;
    hooks.waiting = [&](ui::Form& f) {
      look();
      f.Close();
      return true;
    };
    // The hook must be in place before ShowModal, which runs the window's loop; the f.Close() in
    // the hook is what lets ShowModal come back.
    ui::SetFormHooks(hooks);
    form.ShowModal();
  }

  TempDriveMap drives_{"c"};
};

// Asks for the scroll bar policy, not for visibility, so the answer also holds for a form that was
// never shown.
bool Bar(const Tbtabfrm& form, Qt::Orientation o) {
  return (o == Qt::Horizontal ? form.tab->horizontalScrollBarPolicy()
                              : form.tab->verticalScrollBarPolicy()) == Qt::ScrollBarAlwaysOn;
}

// Visible rows include the heading: 3 rows give 4 lines, and the grid is 4 * 21 + 4 = 88 high. A
// narrow grid is centred in the 790 pixel window, (790 - 404) / 2 = 193; a vertical bar adds 20 to
// its width, which gives 424 and a left edge of 183. Columns too wide for the screen stop the
// window at 1024 and the grid at 1004, and a horizontal bar appears.
TEST_F(ViewerWindow, SizesItselfToTheWorkAreaAndTheColumns) {
  struct Case {
    const char* what;
    int screenW, screenH, rows, width;
    ColumnPositions positions;
    int visibleRows;
    QSize window;
    QRect grid;
    bool horizontal, vertical;
  } cases[] = {
      {"three rows on 1024 x 738",
       1024,
       738,
       3,
       50,
       {},
       4,
       {790, 284},
       {193, 48, 404, 88},
       false,
       false},
      {"200 rows 768 high",
       1024,
       768,
       200,
       50,
       {},
       31,
       {790, 751},
       {183, 48, 424, 655},
       false,
       true},
      {"two rows on a low screen",
       800,
       180,
       2,
       50,
       {},
       3,
       {790, 263},
       {193, 48, 404, 67},
       false,
       false},
      {"columns of 972 pixels",
       1024,
       768,
       5,
       122,
       {41, 82},
       6,
       {1006, 226},
       {2, 48, 972, 130},
       false,
       false},
      {"columns wider than the screen",
       1024,
       768,
       5,
       126,
       {42, 84},
       6,
       {1024, 226},
       {2, 48, 1004, 151},
       true,
       false},
      {"wide and long",
       1024,
       768,
       100,
       126,
       {42, 84},
       31,
       {1024, 751},
       {2, 48, 1004, 630},
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Work area and list come before the form, whose constructor already settles the values
    // compared below.
    ui::SetWorkArea(c.screenW, c.screenH);
    MakeList(c.rows, c.width, c.positions);
    Tbtabfrm form;
    EXPECT_EQ(form.VisibleRows(), c.visibleRows);
    EXPECT_EQ(form.size(), c.window);
    EXPECT_EQ(form.tab->geometry(), c.grid);
    EXPECT_EQ(Bar(form, Qt::Horizontal), c.horizontal);
    EXPECT_EQ(Bar(form, Qt::Vertical), c.vertical);
    // The window is centred even when it is higher than the work area: 263 on 180 gives (180 -
    // 263) / 2 = -41, since integer division rounds towards zero, so its top edge lies above the
    // screen.
    EXPECT_EQ(form.pos(),
              QPoint((c.screenW - c.window.width()) / 2, (c.screenH - c.window.height()) / 2));
    // Ends the list this case opened, so that the next MakeList does not open its list on top of
    // it.
    CloseList();
  }
}

// Uses the 972 pixel grid of the case "columns of 972 pixels". Neighbouring buttons are 152 or 160
// pixels apart, except button_db and button_extra, which share nearly the same place, 654 and 648.
TEST_F(ViewerWindow, AWideGridTakesTheButtonsAlong) {
  ui::SetWorkArea(1024, 768);
  MakeList(5, 122, {41, 82});
  Tbtabfrm form;
  struct Place {
    ui::Button* button;
    int left;
  } places[] = {{form.button_mail, 38},   {form.button_ende, 198}, {form.button_druck, 350},
                {form.button_hilfe, 502}, {form.button_db, 654},   {form.button_extra, 648}};
  for (const Place& p : places) EXPECT_EQ(p.button->x(), p.left) << p.button->Name();
  for (const Place& p : places) EXPECT_EQ(p.button->y(), 8) << p.button->Name();
}

// Row 5 of 50 becomes the top row itself. For row 40 the top stops at 22, so the rows up to the
// end fill the grid. All 20 rows of the last case fit, so the top stays 1 although row 15 is
// current.
TEST_F(ViewerWindow, TheStartRowShowsTheCurrentRow) {
  struct Case {
    int rows, current, top;
  } cases[] = {{50, 40, 22}, {50, 5, 5}, {20, 15, 1}};
  ui::SetWorkArea(1024, 768);
  for (const Case& c : cases) {
    MakeList(c.rows, 50);
    // Set before the form is built, because the constructor takes the start row from the level.
    CurrentLevel().currentRow = static_cast<std::uint16_t>(c.current);
    Tbtabfrm form;
    EXPECT_EQ(form.tab->TopRow(), c.top) << c.current;
    EXPECT_EQ(form.tab->Row(), c.current);
    ShowAndLook(form, [&] {
      EXPECT_EQ(form.tab->TopRow(), c.top) << c.current;  // showing keeps it
      EXPECT_EQ(form.tab->Row(), c.current);
    });
    CloseList();
  }
}

// A choice ends the window with the chosen row in RowBuffer, even when cells are painted (and
// their rows read into RowBuffer) between the choice and the end of the window's loop.
TEST_F(ViewerWindow, TheChosenRowStaysInRowBufferThroughALastPaint) {
  ui::SetWorkArea(1024, 768);
  MakeList(20, 50);
  // ShowTableViewer makes its own form, so the grid has to be found by its name.
  WindowDriver driver({[](ui::Form& f) {
    auto* grid = dynamic_cast<ui::StringGrid*>(f.FindControl("tab"));
    grid->SetCurrentRow(3);
    grid->DoubleClickCurrent();
    // repaint() paints at once, where update() would only queue it. The cells are thus drawn after
    // the choice and before the loop ends, and drawing reads other rows into RowBuffer.
    grid->viewport()->repaint();
  }});
  ShowTableViewer();
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(ExitKey, kExitKeyConfirmed);
  // MakeList gave row 3 the key 3. Another number here would be the key of a row painted after the
  // choice.
  EXPECT_EQ(RowBuffer.key, 3);
  EXPECT_EQ(CurrentLevel().currentRow, 3);
  CloseList();
}

// Enter chooses the current row as soon as the viewer waits, whether or not the window system has
// made it the active window yet (on a loaded display it may not have): the key goes to the grid,
// the window's focused control.
TEST_F(ViewerWindow, EnterChoosesBeforeTheWindowIsActive) {
  ui::SetWorkArea(1024, 768);
  MakeList(20, 50);
  QWidget other;
  WindowDriver driver({[&](ui::Form& f) {
    auto* grid = dynamic_cast<ui::StringGrid*>(f.FindControl("tab"));
    grid->SetCurrentRow(4);
    other.show();
    other.activateWindow();
    // Makes Qt treat the other window as active right away, without waiting for the window system.
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(f.isActiveWindow());
    ASSERT_EQ(f.focusWidget(), grid);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    // Delivered directly to the grid, so the active window plays no part in the routing. The
    // assertion above shows that the grid is the control the form would pass a key to.
    QApplication::sendEvent(grid, &press);
  }});
  ShowTableViewer();
  other.hide();
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(ExitKey, kExitKeyConfirmed);
  EXPECT_EQ(RowBuffer.key, 4);
  CloseList();
}

// The first paint may widen the grid to the real end of its last column: 164 + 1 + 156 = 321
// instead of 320, and 20 more with a vertical bar, 341. The 972 pixel grid keeps its width, and
// the one with both bars grows from 1004 to the full 1024.
TEST_F(ViewerWindow, TheFirstDrawingOfTheLastColumnFitsTheGrid) {
  struct Case {
    const char* what;
    int rows, width;
    ColumnPositions positions;
    int before, after;
  } cases[] = {
      // Two columns of 164 and 156 pixels with the line between them end at 321.
      {"few rows", 3, 40, {21}, 320, 321},
      {"a vertical bar", 200, 40, {21}, 340, 341},
      {"wider than 779", 5, 122, {41, 82}, 972, 972},
      {"wider, with both bars", 100, 126, {42, 84}, 1004, 1024},
  };
  ui::SetWorkArea(1024, 768);
  // The line between the columns is the one pixel in that sum, so the lines must be switched on
  // for these widths.
  GridLinesShown = true;
  for (const Case& c : cases) {
    MakeList(c.rows, c.width, c.positions);
    Tbtabfrm form;
    EXPECT_EQ(form.tab->width(), c.before) << c.what;
    int drawn = 0;
    // Measured while the window waits, as the width before showing is still the one the
    // constructor set.
    ShowAndLook(form, [&] { drawn = form.tab->width(); });
    EXPECT_EQ(drawn, c.after) << c.what;
    CloseList();
  }
}

TEST_F(ViewerWindow, TheWheelDoesNotScrollTheGrid) {
  ui::SetWorkArea(1024, 768);
  // 100 rows are far more than fit, so the grid would have room to scroll if it obeyed the wheel.
  MakeList(100, 50);
  Tbtabfrm form;
  ShowAndLook(form, [&] {
    QPointF at(20, 40);
    // An angle delta of -120 is one notch downwards. The event goes to the viewport, where a Qt
    // scroll area receives its mouse and wheel events.
    QWheelEvent wheel(at, form.tab->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.tab->viewport(), &wheel);
    EXPECT_EQ(form.tab->Row(), 1);
    EXPECT_EQ(form.tab->TopRow(), 1);
  });
}

// What drawing one cell left behind: the colours and style on the canvas, and the key of the row
// in RowBuffer.
struct Drawn {
  QColor brush;
  QColor font;
  ui::FontStyle style;
  std::int32_t key;
};

// Draws cell (0, row) of the viewer as the grid would, starting from the grid's colours.
Drawn DrawCell(Tbtabfrm& form, int row, bool selected) {
  // The image is declared before the painter so that it outlives it; a painter must end before its
  // device goes away.
  QImage image(500, 30, QImage::Format_RGB32);
  QPainter painter(&image);
  ui::GridCanvas canvas(painter);
  canvas.font = form.tab->font();
  // Starting colours as for a normal or a selected cell. A code that changes nothing shows up as
  // exactly these, as in the case "0"/"x".
  canvas.brushColor = selected ? ui::color::kHighlight : ui::color::kWhite;
  canvas.fontColor = selected ? ui::color::kHighlightText : ui::color::kBlack;
  ui::GridDrawState state;
  state.selected = selected;
  form.tabDrawCell(0, row, QRect(0, 0, 404, 20), state, canvas);
  return {canvas.brushColor, canvas.fontColor, canvas.GetFontStyle(), RowBuffer.key};
}

// In choose mode a selected row keeps the highlight behind it, and font code 3 still turns its
// text red. In view mode the selection is ignored and the row's own codes win.
TEST_F(ViewerWindow, RowCodesGiveColoursAndStyles) {
  using namespace ui::color;
  struct Case {
    const char* font;
    const char* back;
    int strike, italic;
    bool choose, selected;
    QColor brush, text;
    bool isItalic, isStruck;
  } cases[] = {
      {"5", "1", 0, 0, true, false, kBlack, kWhite, false, false},
      {"1", "4", 0, 0, true, false, kWhite, kBlack, false, false},
      {"2", "6", 0, 0, true, false, kYellow, kNavy, false, false},
      {"9", "7", 0, 0, true, false, kSkyBlue, kGreen, false, false},
      {"8", "3", 0, 0, true, false, kRed, kMaroon, false, false},
      {"1", "9", 0, 0, true, false, kGreen, kBlack, false, false},
      {"3", "4", 0, 0, true, false, kWhite, kRed, false, false},
      {"3", "4", 0, 0, true, true, kHighlight, kRed, false, false},  // red also when selected
      {"5", "1", 0, 0, true, true, kHighlight, kHighlightText, false, false},
      {"5", "1", 0, 0, false, true, kBlack, kWhite, false, false},  // view mode: the row's own
      {"0", "x", 0, 0, true, false, kWhite, kBlack, false, false},  // unknown codes change nothing
      {"1", "4", 0, 1, true, false, kWhite, kBlack, true, false},
      {"1", "4", 1, 0, true, false, kWhite, kBlack, false, true},
      {"1", "4", 1, 1, true, false, kWhite, kBlack, false, true},  // both: struck, not italic
  };
  ASSERT_TRUE(OpenList(50, {}, "Farben"));
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    NewListRow();
    RowBuffer.fontCode = cases[i].font;
    RowBuffer.backgroundCode = cases[i].back;
    RowBuffer.strikeThrough = static_cast<std::uint8_t>(cases[i].strike);
    RowBuffer.italic = static_cast<std::uint8_t>(cases[i].italic);
    // Keys start at 100 so that they differ from row numbers: case 7 is drawn as row 8 and must
    // bring key 107.
    RowBuffer.key = 100 + i;
    AppendListRow(201);
  }
  Tbtabfrm form;
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    // Switched per case on the same form, which works because the mode is read when a cell is
    // drawn, not when the form is built.
    ChooseMode = c.choose;
    Drawn d = DrawCell(form, i + 1, c.selected);
    SCOPED_TRACE(std::string(c.font) + "/" + c.back + " row " + std::to_string(i + 1));
    EXPECT_EQ(d.brush, c.brush);
    EXPECT_EQ(d.font, c.text);
    EXPECT_EQ(d.style.italic, c.isItalic);
    EXPECT_EQ(d.style.strikeOut, c.isStruck);
    EXPECT_EQ(d.key, 100 + i);  // the row drawn is in RowBuffer
  }
}

TEST_F(ViewerWindow, AWhiteOnBlackRowIsPaintedBlack) {
  ui::SetWorkArea(1024, 738);
  ASSERT_TRUE(OpenList(50, {}, "Titel"));
  // Rows 1, 2 and 3 get white, black and yellow as their own background.
  for (const char* back : {"4", "1", "6"}) {
    NewListRow();
    PutRowText(1, "Zeile");
    RowBuffer.fontCode = "5";
    RowBuffer.backgroundCode = back;
    AppendListRow(201);
  }
  // Keeps the highlight on row 1, so that rows 2 and 3 show their own colours.
  CurrentLevel().currentRow = 1;
  Tbtabfrm form;
  QImage shot;
  ShowAndLook(form, [&] { shot = form.grab().toImage(); });
  auto at = [&](int row) {
    QRect cell = form.tab->CellRect(0, row);
    // Takes a pixel 20 left of and 5 below the cell's top right corner, clear of the short text at
    // the left; subtracting -5 moves down. A corner at (403, 42) gives (383, 47). The cell is in
    // viewport coordinates and the picture shows the whole form, hence mapTo.
    return shot.pixelColor(form.tab->viewport()->mapTo(&form, cell.topRight() - QPoint(20, -5)));
  };
  EXPECT_EQ(at(2), ui::color::kBlack);
  EXPECT_EQ(at(3), ui::color::kYellow);
  EXPECT_EQ(at(1), ui::color::kHighlight);  // the current row in choose mode
}

}  // namespace
}  // namespace kolva::test
