// Unit btab: the table viewer.
#include "viewer/btab.h"

#include <QMetaObject>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "platform/cp1252_literal.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/colors.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/screen.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"
#include "shared/fatal.h"
#include "shared/globals.h"
#include "shared/utils.h"
#include "viewer/listfacility.h"

namespace kolva {
namespace {

constexpr std::uint16_t kEndLabel = 9604;
constexpr std::uint16_t kPrintLabel = 9510;
constexpr std::uint16_t kHelpLabel = 9608;

constexpr int kRowPitch = 21;          // a row of 20 pixels and its line
constexpr int kWindowFrame = 100;      // height beyond the rows: buttons, margins
constexpr int kFewRows = 5;            // below this many rows the window gets 100 pixels more
constexpr int kCharWidth = 8;          // pixels of a character of the grid's font
constexpr int kCellPadding = 4;        // pixels a column has beyond its characters
constexpr int kScrollBarRoom = 20;     // pixels kept for a scroll bar
constexpr int kNarrowColumns = 770;    // columns wider than this take the screen's whole width
constexpr int kCentredBelow = 800;     // a window narrower than this centres its grid
constexpr int kButtonsFollowAt = 810;  // a grid wider than this moves the buttons with it
constexpr int kFitBelow = 779;         // a grid narrower than this is fitted to its last column
constexpr int kRightMargin = 32;
constexpr int kGridTop = 48;
constexpr int kGridLeft = 2;
constexpr std::size_t kRowNumberWidth = 5;  // the first cell begins with the row's number

// The characters of s from 1-based position index on, at most count of them (fewer at its end).
std::string_view Copy(std::string_view s, int index, int count) {
  if (index < 1) index = 1;
  if (count <= 0 || static_cast<std::size_t>(index) > s.size()) return {};
  return s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

void ReplaceFirst(std::string& s, char from, char to) {
  if (std::size_t at = s.find(from); at != std::string::npos) s[at] = to;
}

// The text of column k (from 0) of a row text: column 1 from the row's start, column k >= 2 from
// the character after the start position of the column before it.
std::string_view ColumnText(std::string_view text, const LevelDescriptor& level, int k) {
  int start = k == 0 ? 1 : level.columnStart[static_cast<std::size_t>(k - 1)] + 1;
  return Copy(text, start, level.columnWidth[static_cast<std::size_t>(k)]);
}

// The record number held in the first five characters of a row's first cell.
int RowNumberOf(std::string_view firstCell) {
  int n = 0;
  for (char c : firstCell.substr(0, kRowNumberWidth))
    if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
  return n;
}

void ReadListRow(int recordNumber, std::int32_t seekLocation, std::int32_t readLocation) {
  FileSeek(ListFile, static_cast<std::int64_t>(recordNumber) - 1);
  CheckIo(seekLocation);
  std::uint8_t record[kListRowSize] = {};
  FileRead(ListFile, record);
  CheckIo(readLocation);
  LoadListRow(record, RowBuffer);
}

void ApplyFontCode(std::string_view code, QColor& color) {
  if (code == "1") color = ui::color::kBlack;
  if (code == "2") color = ui::color::kNavy;
  if (code == "9") color = ui::color::kGreen;
  if (code == "8") color = ui::color::kMaroon;
  if (code == "5") color = ui::color::kWhite;
}

void ApplyBackgroundCode(std::string_view code, QColor& color) {
  if (code == "1") color = ui::color::kBlack;
  if (code == "4") color = ui::color::kWhite;
  if (code == "6") color = ui::color::kYellow;
  if (code == "7") color = ui::color::kSkyBlue;
  if (code == "3") color = ui::color::kRed;
  if (code == "9") color = ui::color::kGreen;
}

void RunHook(Procedure hook) {
  if (hook != nullptr) hook();
}

}  // namespace

Tbtabfrm::Tbtabfrm() : Form("Tbtabfrm") {
  SetClientSize(790, 545);
  SetColor(ui::color::kBtnFace);
  SetFont("MS Sans Serif", 11);
  SetKeyPreview(true);
  SetPosition(ui::FormPosition::kScreenCenter);

  button_mail = new ui::Button(this, "button_mail", ui::ButtonKind::kCustom, QRect(16, 8, 121, 33));
  button_mail->SetCaption("Export &Mailadressen");
  button_mail->SetVisible(false);
  button_ende =
      new ui::Button(this, "button_ende", ui::ButtonKind::kCustom, QRect(176, 8, 113, 33));
  button_ende->SetCaption("&Beenden");
  button_druck =
      new ui::Button(this, "button_druck", ui::ButtonKind::kCustom, QRect(328, 8, 113, 33));
  button_druck->SetCaption("&Drucken");
  button_hilfe =
      new ui::Button(this, "button_hilfe", ui::ButtonKind::kHelp, QRect(480, 8, 113, 33));
  button_db = new ui::Button(this, "button_db", ui::ButtonKind::kCustom, QRect(632, 8, 153, 33));
  button_db->SetCaption("Daten für &Korrespondenz-DB"_cp);
  button_extra =
      new ui::Button(this, "button_extra", ui::ButtonKind::kCustom, QRect(648, 8, 121, 33));
  button_extra->SetVisible(false);
  tab = new ui::StringGrid(this, "tab", QRect(16, kGridTop, 20, 20));
  tab->SetColor(ui::color::kWhite);
  tab->SetFont("Lucida Console", 13);
  tab->SetColCount(1);
  tab->SetRowCount(1);
  tab->SetFixedRows(0);
  tab->SetDefaultRowHeight(20);
  tab->SetGridLines(true);
  tab->SetDefaultDrawing(false);
  SetTabOrder({tab, button_ende, button_druck, button_hilfe, button_db, button_mail, button_extra});

  button_mail->OnClick([this] { button_mailClick(); });
  button_ende->OnClick([this] { button_endeClick(); });
  button_druck->OnClick([this] { button_druckClick(); });
  button_hilfe->OnClick([this] { button_hilfeClick(); });
  button_db->OnClick([this] { button_dbClick(); });
  button_extra->OnClick([this] { button_extraClick(); });
  tab->OnDrawCell([this](int c, int r, const QRect& rect, ui::GridDrawState s,
                         ui::GridCanvas& canvas) { tabDrawCell(c, r, rect, s, canvas); });
  tab->OnDblClick([this] { tabDblClick(); });
  tab->OnMouseWheelDown([this](bool& handled) { tabMouseWheelDown(handled); });
  tab->OnMouseWheelUp([this](bool& handled) { tabMouseWheelUp(handled); });

  FormCreate();
}

void Tbtabfrm::FormCreate() {
  SizeWindow();
  ShapeGrid();
  FillGrid();
}

// The window's size from the work area and the list, its captions and which buttons it offers.
void Tbtabfrm::SizeWindow() {
  const LevelDescriptor& level = CurrentLevel();
  QRect area = ui::WorkArea();
  visibleRows_ = std::max((area.height() - kWindowFrame) / kRowPitch, 0);
  if (level.rowCount + 1 < visibleRows_) visibleRows_ = level.rowCount + 1;
  windowHeight_ = visibleRows_ * kRowPitch + kWindowFrame;
  if (visibleRows_ < kFewRows) windowHeight_ += kWindowFrame;
  int extent = 0;
  for (int k = 0; k < level.columnCount; ++k)
    extent += level.columnWidth[static_cast<std::size_t>(k)] * kCharWidth + kCellPadding;
  windowWidth_ = width();
  if (extent > kNarrowColumns) windowWidth_ = area.width();

  Text caption = "&";
  caption += LabelText(kEndLabel);
  button_ende->SetCaption(caption);
  caption = "&";
  caption += LabelText(kPrintLabel);
  button_druck->SetCaption(caption);
  caption = "&";
  caption += LabelText(kHelpLabel);
  button_hilfe->SetCaption(caption);

  sizePending_ = true;
  // Any way of closing other than a choice or the extra button counts as ended.
  ExitKey = kExitKeyCancelled;

  SetCaption(WindowTitle.view());
  button_druck->SetEnabled(PrintAllowed);
  button_hilfe->SetEnabled(HelpNumber != 0);
  if (ExtraButtonMode) {
    button_db->SetVisible(false);
    button_extra->SetVisible(true);
    button_extra->SetCaption(ExtraButtonCaption.view());
  } else {
    button_db->SetVisible(ExportHook != NoOpProcedure && ExportAllowed);
    if (!CorrespondenceExport) button_db->SetCaption("Daten für &Export-DB"_cp);
  }
  button_mail->SetVisible(MailHook != NoOpProcedure);
}

// The grid's rows, columns, lines, scroll bars and place.
void Tbtabfrm::ShapeGrid() {
  const LevelDescriptor& level = CurrentLevel();
  tab->SetRowCount(level.rowCount + 1);
  tab->SetColCount(std::max<int>(level.columnCount, 1));
  tab->SetFixedRows(1);
  tab->SetGridLines(GridLinesShown);
  tab->SetRowSelect(ChooseMode);
  tab->SetDrawFocusSelected(true);

  int extent = kScrollBarRoom;
  for (int k = 0; k < level.columnCount; ++k) {
    int pixels = level.columnWidth[static_cast<std::size_t>(k)] * kCharWidth + kCellPadding;
    tab->SetColWidth(k, pixels);
    extent += pixels;
  }

  const int room = windowWidth_ - kScrollBarRoom;
  const int rows = visibleRows_ * kRowPitch + 4;
  ui::ScrollBars bars = ui::ScrollBars::kNone;
  int gridWidth = extent;
  int gridHeight = 0;
  if (extent >= room) {
    gridWidth = room;
    bars = ui::ScrollBars::kHorizontal;
  }
  if (level.rowCount < visibleRows_) {
    gridHeight = rows;
    if (extent > room)
      gridHeight += kRowPitch;
    else
      gridWidth -= kScrollBarRoom;
  } else {
    bars = ui::ScrollBars::kVertical;
    gridHeight = rows;
  }
  int left = kGridLeft;
  if (extent > gridWidth && visibleRows_ < tab->RowCount()) {
    bars = ui::ScrollBars::kBoth;
    gridHeight = visibleRows_ * kRowPitch - kRowPitch;
  } else if (windowWidth_ < kCentredBelow) {
    left = (windowWidth_ - gridWidth) / 2;
  }
  tab->SetScrollBars(bars);
  tab->SetBounds(QRect(left, kGridTop, gridWidth, gridHeight));

  if (gridWidth > kButtonsFollowAt) {
    button_mail->move(left + 36, button_mail->y());
    button_ende->move(left + 196, button_ende->y());
    button_druck->move(left + 348, button_druck->y());
    button_hilfe->move(left + 500, button_hilfe->y());
    button_db->move(left + 652, button_db->y());
  }
}

// The header and every row of the list file, the start row, and the window's final width.
void Tbtabfrm::FillGrid() {
  const LevelDescriptor& level = CurrentLevel();
  FileSeek(ListFile, 0);
  CheckIo(kFillSeekLocation);

  std::string title(level.title.view());
  ReplaceFirst(title, '~', ' ');
  ReplaceFirst(title, '\xB3', ' ');
  for (int k = 0; k < level.columnCount; ++k) {
    std::string cell = k == 0 ? std::string(kRowNumberWidth, ' ') : std::string();
    cell += ColumnText(title, level, k);
    tab->SetCell(k, 0, cell);
  }

  for (int i = 1; i <= level.rowCount; ++i) {
    std::uint8_t record[kListRowSize] = {};
    FileRead(ListFile, record);
    CheckIo(kFillReadLocation);
    LoadListRow(record, RowBuffer);
    std::string text(RowBuffer.text.view());
    ReplaceFirst(text, '~', ' ');
    std::replace(text.begin(), text.end(), '\xB3', ' ');
    std::replace(text.begin(), text.end(), '\xDD', '_');
    for (int k = 0; k < level.columnCount; ++k) {
      std::string cell =
          k == 0 ? std::string(NumberText(i, kRowNumberWidth).view()) : std::string();
      cell += ColumnText(text, level, k);
      tab->SetCell(k, i, cell);
    }
  }

  // The start row is set before the selection, which does not scroll: a current row near the end
  // shows the last rows.
  const int gridRows = tab->RowCount();
  if (gridRows > visibleRows_) {
    if (level.currentRow + visibleRows_ > gridRows)
      tab->SetTopRow(gridRows - visibleRows_ + 2);
    else
      tab->SetTopRow(level.currentRow);
  }
  tab->SelectCell(0, level.currentRow);

  SetKeyPreview(ChooseMode);
  SetModalResult(ui::kMrNone);

  const QRect grid = tab->geometry();
  const int right = std::max(grid.x() + grid.width(), button_db->x() + button_db->width());
  if (right + kRightMargin < windowWidth_) windowWidth_ = right + kRightMargin;
  SetClientSize(windowWidth_, windowHeight_);
  CenterOnScreen();
}

void Tbtabfrm::FormActivate() {
  if (!ChooseMode) button_ende->SetFocus();
}

void Tbtabfrm::tabDrawCell(int col, int row, const QRect& rect, ui::GridDrawState state,
                           ui::GridCanvas& canvas) {
  if (row > 0) {
    ReadListRow(RowNumberOf(tab->Cell(0, row)), kDrawSeekLocation, kDrawReadLocation);
    if (RowBuffer.fontCode == "3") canvas.fontColor = ui::color::kRed;
    if (!(ChooseMode && (state.selected || state.focused))) {
      canvas.brushColor = ui::color::kWhite;
      ApplyFontCode(RowBuffer.fontCode.view(), canvas.fontColor);
      ApplyBackgroundCode(RowBuffer.backgroundCode.view(), canvas.brushColor);
    }
    // Each cell starts from the grid's plain font, so a row's style never carries into the next.
    if (RowBuffer.italic != 0) canvas.SetFontStyle({.italic = true});
    if (RowBuffer.strikeThrough != 0) {
      canvas.SetFontStyle({.strikeOut = true});
    } else {
      ui::FontStyle style = canvas.GetFontStyle();
      style.strikeOut = false;
      canvas.SetFontStyle(style);
    }
  }
  std::string_view text = tab->Cell(col, row);
  if (col == 0) text = text.substr(std::min(kRowNumberWidth, text.size()));
  canvas.FillRect(rect);
  canvas.TextOut(rect.left() + 1, rect.top() + 2, text);

  if (sizePending_ && col == tab->ColCount() - 1) {
    sizePending_ = false;
    FitGridToLastColumn(rect);
  }
}

// Applied after the paint that asked for it: the grid is not resized while it paints.
void Tbtabfrm::FitGridToLastColumn(const QRect& lastCell) {
  const int rightEdge = lastCell.x() + lastCell.width();
  QMetaObject::invokeMethod(
      tab,
      [this, rightEdge] {
        int gridWidth = tab->width();
        if (gridWidth < kFitBelow) gridWidth = rightEdge;
        if (visibleRows_ < tab->RowCount()) gridWidth += kScrollBarRoom;
        tab->resize(gridWidth, tab->height());
      },
      Qt::QueuedConnection);
}

void Tbtabfrm::ChooseCurrentRow(std::int32_t seekLocation, std::int32_t readLocation) {
  ReadListRow(RowNumberOf(tab->Cell(0, tab->Row())), seekLocation, readLocation);
  chosen_ = true;
  chosenRow_ = RowBuffer;
  RowChosen = true;
  ExitKey = kExitKeyConfirmed;
  CurrentLevel().currentRow = static_cast<std::uint16_t>(tab->Row());
  Close();
}

void Tbtabfrm::tabDblClick() {
  if (ChooseMode) ChooseCurrentRow(kDblClickSeekLocation, kDblClickReadLocation);
}

// Enter chooses only while the grid has the focus: a focused button takes Enter (and Space) for
// itself, as buttons do, so that Enter on "Schließen" ends the viewer instead of choosing a row.
// The focus is the window's own: a key this window receives goes to its focused control, whether
// or not the window system has made the window active yet.
void Tbtabfrm::FormKeyPress(char& key) {
  if (key != '\r' || focusWidget() != tab) return;
  key = 0;
  ChooseCurrentRow(kEnterSeekLocation, kEnterReadLocation);
}

// F1 opens the help, on key down and on key up alike: the release of an F1 that opened the help
// window is released in that window.
void Tbtabfrm::FormKeyDown(int& key, ui::ShiftState) {
  if (key != ui::kVkF1) return;
  key = 0;
  button_hilfe->Click();
}

void Tbtabfrm::FormKeyUp(int& key, ui::ShiftState shift) {
  FormKeyDown(key, shift);
}

void Tbtabfrm::tabMouseWheelDown(bool& handled) {
  handled = true;
}

void Tbtabfrm::tabMouseWheelUp(bool& handled) {
  handled = true;
}

void Tbtabfrm::button_endeClick() {
  ExitKey = kExitKeyCancelled;
  Close();
}

void Tbtabfrm::button_hilfeClick() {
  ShowHelp();
}

void Tbtabfrm::button_druckClick() {
  RunHook(PrintHook);
  button_ende->SetFocus();
}

void Tbtabfrm::button_dbClick() {
  RunHook(ExportHook);
  button_ende->SetFocus();
}

void Tbtabfrm::button_mailClick() {
  RunHook(MailHook);
  button_ende->SetFocus();
}

void Tbtabfrm::button_extraClick() {
  ExitKey = kExitKeyExtraButton;
  Close();
}

void Tbtabfrm::KeepChosenRow() const {
  if (chosen_) RowBuffer = chosenRow_;
}

void ShowTableViewer() {
  auto form = std::make_unique<Tbtabfrm>();
  form->ShowModal();
  form->KeepChosenRow();
}

void InstallListWindows() {
  SetListWindowProcs({ShowTableViewer, ui::ShowMessage});
}

}  // namespace kolva
