// The string grid.
#include "platform/ui/grid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "platform/cp1252.h"
#include "platform/ui/colors.h"
#include "platform/ui/fonts.h"
#include "platform/ui/form.h"
#include "platform/ui/qtext.h"

namespace kolva::ui {
namespace {

const QColor kLineColor{192, 192, 192};
const QColor kFixedLineColor{128, 128, 128};
// Cell returns a reference, so an out-of-range request needs a string that outlives the call.
const std::string kNoText;

}  // namespace

// ---- GridCanvas

void GridCanvas::SetFontStyle(FontStyle style) {
  // Family and size stay as they are; only these three attributes change.
  font.setBold(style.bold);
  font.setItalic(style.italic);
  font.setStrikeOut(style.strikeOut);
}

FontStyle GridCanvas::GetFontStyle() const {
  return {font.bold(), font.italic(), font.strikeOut()};
}

void GridCanvas::FillRect(const QRect& rect) {
  painter_.fillRect(rect, brushColor);
}

void GridCanvas::TextOut(int x, int y, std::string_view cp1252) {
  painter_.save();
  // Save and restore confine the clip, font and pen to this one call. With no clip set the text is
  // not cut off. FillRect does not look at the clip at all, so a handler's rectangle may reach
  // beyond its cell.
  if (!clip_.isNull()) painter_.setClipRect(clip_);
  painter_.setFont(font);
  painter_.setPen(fontColor);
  QFontMetrics fm(font);
  // drawText takes the baseline while callers pass the top edge, hence the ascent: y 10 with an
  // ascent of 12 draws at 22.
  painter_.drawText(QPoint(x, y + fm.ascent()), ToQString(cp1252));
  painter_.restore();
}

// ---- StringGrid

StringGrid::StringGrid(Form* form, std::string_view name, QRect bounds)
    : QAbstractScrollArea(form), Control(form, this, name) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The vertical bar counts rows, not pixels, so one step is one row.
  verticalScrollBar()->setSingleStep(1);
  // The tables must match cols_ and rows_ at all times: the range checks in ColWidth, RowHeight
  // and Cell compare with the counts, not with the vector sizes.
  colWidths_.assign(static_cast<std::size_t>(cols_), defaultColWidth_);
  rowHeights_.assign(static_cast<std::size_t>(rows_), defaultRowHeight_);
  cells_.assign(static_cast<std::size_t>(rows_),
                std::vector<std::string>(static_cast<std::size_t>(cols_)));
  setGeometry(bounds);
}

void StringGrid::SetColCount(int n) {
  // A grid keeps at least one column and one row, so that cols_ - 1 and rows_ - 1 are valid
  // indexes and upper bounds for the clamps.
  cols_ = std::max(n, 1);
  colWidths_.resize(static_cast<std::size_t>(cols_), defaultColWidth_);
  for (auto& r : cells_) r.resize(static_cast<std::size_t>(cols_));
  col_ = std::min(col_, cols_ - 1);
  UpdateScrollBars();
}

void StringGrid::SetRowCount(int n) {
  rows_ = std::max(n, 1);
  rowHeights_.resize(static_cast<std::size_t>(rows_), defaultRowHeight_);
  cells_.resize(static_cast<std::size_t>(rows_));
  // Rows just added start as empty vectors and need their columns before Cell may index them.
  for (auto& r : cells_) r.resize(static_cast<std::size_t>(cols_));
  // The current row stays below the header, except when the header is the only row. The inner min
  // covers that case: with fixedRows_ 1 and rows_ 1 the lower bound is 0, as clamp must not get a
  // lower bound above the upper one.
  row_ = std::clamp(row_, std::min(fixedRows_, rows_ - 1), rows_ - 1);
  topRow_ = std::clamp(topRow_, std::min(fixedRows_, rows_ - 1), rows_ - 1);
  UpdateScrollBars();
}

void StringGrid::SetFixedRows(int n) {
  fixedRows_ = std::clamp(n, 0, 1);
  // Only adding the header moves the current and top rows; removing it leaves both where they are.
  if (row_ < fixedRows_) row_ = std::min(fixedRows_, rows_ - 1);
  if (topRow_ < fixedRows_) topRow_ = std::min(fixedRows_, rows_ - 1);
  UpdateScrollBars();
}

void StringGrid::SetColWidth(int col, int width) {
  if (col < 0 || col >= cols_) return;
  colWidths_[static_cast<std::size_t>(col)] = width;
  UpdateScrollBars();
  viewport()->update();
}

int StringGrid::ColWidth(int col) const {
  return col >= 0 && col < cols_ ? colWidths_[static_cast<std::size_t>(col)] : 0;
}

void StringGrid::SetDefaultRowHeight(int height) {
  defaultRowHeight_ = height;
  // This overwrites heights set for single rows, so SetRowHeight has to come after it. Rows added
  // later by SetRowCount take the new default too.
  std::fill(rowHeights_.begin(), rowHeights_.end(), height);
  UpdateScrollBars();
}

void StringGrid::SetRowHeight(int row, int height) {
  if (row < 0 || row >= rows_) return;
  rowHeights_[static_cast<std::size_t>(row)] = height;
  UpdateScrollBars();
}

int StringGrid::RowHeight(int row) const {
  return row >= 0 && row < rows_ ? rowHeights_[static_cast<std::size_t>(row)] : 0;
}

void StringGrid::SetGridLines(bool on) {
  gridLines_ = on;
  // Each line adds a pixel to every row and column, so the total width and the number of rows that
  // fit change as well.
  UpdateScrollBars();
}

void StringGrid::SetRowSelect(bool on) {
  rowSelect_ = on;
  viewport()->update();
}

void StringGrid::SetDrawFocusSelected(bool on) {
  drawFocusSelected_ = on;
  viewport()->update();
}

void StringGrid::SetScrollBars(ScrollBars bars) {
  bool h = bars == ScrollBars::kHorizontal || bars == ScrollBars::kBoth;
  bool v = bars == ScrollBars::kVertical || bars == ScrollBars::kBoth;
  // A bar that is switched off still holds its range and value, and ScrollIntoView goes on
  // scrolling sideways through it.
  setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  UpdateScrollBars();
}

void StringGrid::SetColor(const QColor& color) {
  color_ = color;
  viewport()->update();
}

void StringGrid::SetFont(std::string_view designFamily, int pixelSize) {
  setFont(MakeFont(designFamily, pixelSize));
}

void StringGrid::SetCell(int col, int row, std::string_view cp1252) {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return;
  cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::string(cp1252);
  // update only schedules a repaint, so filling many cells in a row does not paint the grid once
  // for each.
  viewport()->update();
}

const std::string& StringGrid::Cell(int col, int row) const {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return kNoText;
  return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

int StringGrid::TotalWidth() const {
  int w = 0;
  for (int c = 0; c < cols_; ++c) w += ColWidth(c) + LineWidth();
  return w;
}

int StringGrid::VisibleRowCount() const {
  int room = viewport()->height();
  for (int r = 0; r < fixedRows_ && r < rows_; ++r) room -= RowHeight(r) + LineWidth();
  int n = 0;
  for (int r = topRow_; r < rows_; ++r) {
    room -= RowHeight(r) + LineWidth();
    // A row cut off at the bottom is not counted. The result is 0 when not even the top row fits,
    // which is why callers raise it to 1 before using it as a page.
    if (room < 0) break;
    ++n;
  }
  return n;
}

// The largest top row that still fills the view.
int StringGrid::MaxTopRow() const {
  int room = viewport()->height();
  for (int r = 0; r < fixedRows_ && r < rows_; ++r) room -= RowHeight(r) + LineWidth();
  int top = rows_;
  // Rows are taken from the last one upwards while they fit whole. With 11 rows of 24 pixels plus
  // line, one of them fixed, and a view of 125, the header leaves 100, rows 10 to 7 use it up, and
  // the result is 7.
  while (top > fixedRows_) {
    room -= RowHeight(top - 1) + LineWidth();
    if (room < 0) break;
    --top;
  }
  // When not even the last row fits, top is still rows_, one past the end; the min brings it back
  // to the last row.
  return std::max(std::min(top, rows_ - 1), std::min(fixedRows_, rows_ - 1));
}

void StringGrid::SetTopRow(int row) {
  topRow_ = std::clamp(row, std::min(fixedRows_, rows_ - 1), rows_ - 1);
  UpdateScrollBars();
  viewport()->update();
}

void StringGrid::SetCurrent(int col, int row) {
  SelectCell(col, row);
  ScrollIntoView();
}

void StringGrid::SelectCell(int col, int row) {
  col_ = std::clamp(col, 0, cols_ - 1);
  row_ = std::clamp(row, std::min(fixedRows_, rows_ - 1), rows_ - 1);
  viewport()->update();
}

void StringGrid::ScrollIntoView() {
  // This holds only when the header is the grid's sole row, so there is nothing to scroll to.
  if (row_ < fixedRows_) return;
  if (row_ < topRow_) {
    SetTopRow(row_);
  } else {
    int visible = std::max(VisibleRowCount(), 1);
    // The current row becomes the last whole one in view: with top row 1 and 5 rows visible, going
    // to row 6 makes row 2 the top.
    if (row_ >= topRow_ + visible) SetTopRow(row_ - visible + 1);
  }
  // Sideways the grid scrolls by whole columns, as far as the current one needs: the leftmost
  // column shown starts at the left edge, and a current column wider than the view is shown from
  // its start. So a grid whose rows hold one column never scrolls sideways.
  std::vector<int> x(static_cast<std::size_t>(cols_) + 1, 0);
  // x holds the start of each column plus, at index cols_, the total width. The extra entry is
  // needed because the search below may run to cols_ when the view starts inside the last column.
  for (int c = 0; c < cols_; ++c)
    x[static_cast<std::size_t>(c) + 1] = x[static_cast<std::size_t>(c)] + ColWidth(c) + LineWidth();
  auto at = [&x](int c) { return x[static_cast<std::size_t>(c)]; };
  int first = 0;
  while (first < cols_ && at(first) < left_) ++first;
  // A column left of the first whole one is brought to the left edge. Otherwise columns are
  // dropped on the left until the current one ends inside the view or is itself the first.
  if (col_ < first) {
    first = col_;
  } else {
    while (first < col_ && at(col_) + ColWidth(col_) > at(first) + viewport()->width()) ++first;
  }
  // left_ is not set here: the bar's change of value calls scrollContentsBy, which reads it back.
  if (at(first) != left_) horizontalScrollBar()->setValue(at(first));
}

void StringGrid::UpdateScrollBars() {
  QScrollBar* v = verticalScrollBar();
  // Signals are blocked so that setting up the bar does not call scrollContentsBy, which would
  // copy the bar's value into topRow_. The two may differ: a top row set beyond MaxTopRow puts the
  // bar at its maximum only.
  v->blockSignals(true);
  v->setRange(std::min(fixedRows_, rows_ - 1),
              std::max(MaxTopRow(), std::min(fixedRows_, rows_ - 1)));
  v->setPageStep(std::max(VisibleRowCount(), 1));
  v->setValue(topRow_);
  v->blockSignals(false);
  QScrollBar* h = horizontalScrollBar();
  // The range ends at the start of the column from which the last ones fill the view.
  int need = TotalWidth() - viewport()->width();
  int end = 0;
  // With three columns of 100 plus line in a view of 200, the total is 303 and need is 103. The
  // starts 0 and 101 fall short, so the range ends at 202; stopping at 101 would leave the third
  // column cut off. When everything fits, end stays 0.
  for (int c = 0, x = 0; c < cols_ && need > 0; x += ColWidth(c) + LineWidth(), ++c) {
    end = x;
    if (x >= need) break;
  }
  h->setRange(0, end);
  h->setPageStep(std::max(viewport()->width(), 1));
  h->setSingleStep(8);
  // A smaller range may have pulled the value back, so the offset is read again from the bar.
  left_ = h->value();
}

void StringGrid::scrollContentsBy(int, int) {
  // The distances passed in are ignored: the bars hold the absolute position, the vertical one as
  // a row number and the horizontal one in pixels.
  topRow_ = verticalScrollBar()->value();
  left_ = horizontalScrollBar()->value();
  viewport()->update();
}

void StringGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

QRect StringGrid::CellRect(int col, int row) const {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return {};
  // Rows scrolled away between the header and the top row have no place in the view.
  if (row >= fixedRows_ && row < topRow_) return {};
  int x = -left_;
  for (int c = 0; c < col; ++c) x += ColWidth(c) + LineWidth();
  int y = 0;
  if (row < fixedRows_) {
    for (int r = 0; r < row; ++r) y += RowHeight(r) + LineWidth();
  } else {
    for (int r = 0; r < fixedRows_; ++r) y += RowHeight(r) + LineWidth();
    for (int r = topRow_; r < row; ++r) y += RowHeight(r) + LineWidth();
  }
  // Only the vertical position decides whether a cell counts as in view. A cell scrolled out
  // sideways still gets its rectangle, perhaps with a negative x, so PaintCells and CellAt can use
  // column 0 to test a whole row.
  if (y >= viewport()->height()) return {};
  return QRect(x, y, ColWidth(col), RowHeight(row));
}

bool StringGrid::CellAt(QPoint pos, int& col, int& row) const {
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < cols_; ++c) {
      QRect rect = CellRect(c, r);
      // The grid line to the right of and below a cell belongs to it, so a click on the line still
      // hits a cell.
      if (!rect.isNull() && rect.adjusted(0, 0, LineWidth(), LineWidth()).contains(pos)) {
        col = c;
        row = r;
        return true;
      }
    }
    // The first row below the view ends the search. The test against topRow_ matters because rows
    // above the top row have empty rectangles too and must not stop it.
    if (r >= fixedRows_ && CellRect(0, r).isNull() && r > topRow_) break;
  }
  return false;
}

void StringGrid::paintEvent(QPaintEvent*) {
  QPainter out(viewport());
  // While a shot is taken the stored image is drawn again and no draw-cell handler runs; before
  // the first paint only the background shows.
  if (Form::TakingShot()) {
    out.fillRect(viewport()->rect(), color_);
    if (!lastPaint_.isNull()) out.drawImage(0, 0, lastPaint_);
    return;
  }
  const qreal ratio = viewport()->devicePixelRatioF();
  // The image has device pixels but is painted in logical ones: at a ratio of 2 a view of 300 by
  // 200 gets an image of 600 by 400, and text stays sharp.
  lastPaint_ = QImage(viewport()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
  lastPaint_.setDevicePixelRatio(ratio);
  PaintCells(lastPaint_);
  out.drawImage(0, 0, lastPaint_);
}

void StringGrid::PaintCells(QImage& image) {
  QPainter p(&image);
  p.fillRect(viewport()->rect(), color_);
  QFont baseFont = font();
  QColor textColor = palette().color(QPalette::Text);
  std::vector<int> order;
  for (int r = 0; r < fixedRows_ && r < rows_; ++r) order.push_back(r);
  for (int r = topRow_; r < rows_; ++r) order.push_back(r);
  for (int r : order) {
    QRect first = CellRect(0, r);
    // Rows come in order from the top, so once one lies below the view the rest do too.
    if (first.isNull()) break;
    for (int c = 0; c < cols_; ++c) {
      QRect rect = CellRect(c, r);
      if (rect.right() < 0 || rect.left() > viewport()->width()) continue;
      GridDrawState state;
      state.fixed = r < fixedRows_;
      state.focused = r == row_ && c == col_ && hasFocus();
      state.selected = !state.fixed && r == row_ && (rowSelect_ || c == col_);
      // Each cell gets a fresh canvas, so the colours or font a handler changes do not carry over
      // to the next cell.
      GridCanvas canvas(p);
      canvas.SetClip(rect);
      canvas.font = baseFont;
      canvas.fontColor = textColor;
      canvas.brushColor = state.fixed ? color::kBtnFace : color_;
      bool isFocusCell = r == row_ && c == col_;
      // Without row selection and DrawFocusSelected the current cell keeps its normal colours, yet
      // the handler still receives state.selected as true.
      if (state.selected && (!isFocusCell || drawFocusSelected_ || rowSelect_)) {
        canvas.brushColor = color::kHighlight;
        canvas.fontColor = color::kHighlightText;
      }
      if (defaultDrawing_) {
        canvas.FillRect(rect);
        canvas.TextOut(rect.left() + 2, rect.top() + 2, Cell(c, r));
      }
      if (onDrawCell_) onDrawCell_(c, r, rect, state, canvas);
      if (state.focused && !rowSelect_) {
        p.save();
        QPen pen(Qt::DotLine);
        // The handler has run by now, so a font colour it set also colours the focus frame.
        pen.setColor(canvas.fontColor);
        p.setPen(pen);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
        p.restore();
      }
      if (gridLines_) {
        p.setPen(state.fixed ? kFixedLineColor : kLineColor);
        // right() is the last pixel inside the cell: a 64 pixel cell at x 0 ends at 63, its line
        // is at 64 and the next cell starts at 65.
        p.drawLine(rect.right() + 1, rect.top(), rect.right() + 1, rect.bottom() + 1);
        p.drawLine(rect.left(), rect.bottom() + 1, rect.right() + 1, rect.bottom() + 1);
      }
    }
  }
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
  // The page is measured before anything scrolls, so that the view and the current row move by the
  // same count.
  int page = std::max(VisibleRowCount(), 1);
  int firstData = std::min(fixedRows_, rows_ - 1);
  switch (event->key()) {
    case Qt::Key_Up:
      SetCurrent(col_, row_ - 1);
      break;
    case Qt::Key_Down:
      SetCurrent(col_, row_ + 1);
      break;
    case Qt::Key_PageUp:
      SetTopRow(topRow_ - page);
      SetCurrent(col_, row_ - page);
      break;
    case Qt::Key_PageDown:
      // Paging down stops at MaxTopRow, but never moves the view back up when the top row was
      // already set beyond it. With 11 rows, a page of 4 and MaxTopRow 7, top row 5 goes to 7, not
      // 9.
      SetTopRow(std::min(topRow_ + page, std::max(MaxTopRow(), topRow_)));
      SetCurrent(col_, row_ + page);
      break;
    case Qt::Key_Home:
      if (rowSelect_ || event->modifiers().testFlag(Qt::ControlModifier))
        SetCurrent(col_, firstData);
      else
        SetCurrent(0, row_);
      break;
    case Qt::Key_End:
      if (rowSelect_ || event->modifiers().testFlag(Qt::ControlModifier))
        SetCurrent(col_, rows_ - 1);
      else
        SetCurrent(cols_ - 1, row_);
      break;
    case Qt::Key_Left:
      // With row selection the key does nothing, but it still counts as used and does not go on to
      // the form.
      if (!rowSelect_) SetCurrent(col_ - 1, row_);
      break;
    case Qt::Key_Right:
      if (!rowSelect_) SetCurrent(col_ + 1, row_);
      break;
    default:
      // An ignored key goes on to the parent, which is how Enter and Esc reach the form's default
      // and cancel buttons.
      event->ignore();
      return;
  }
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  int c = 0, r = 0;
  // A click on the header or on empty space takes the focus but leaves the current cell alone.
  if (CellAt(event->position().toPoint(), c, r) && r >= fixedRows_) SetCurrent(c, r);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  int c = 0, r = 0;
  if (CellAt(event->position().toPoint(), c, r) && r >= fixedRows_) SetCurrent(c, r);
  // The handler runs wherever the double click fell, the header and empty space included; it then
  // finds the earlier current cell.
  if (onDblClick_) onDblClick_();
}

void StringGrid::DoubleClickCurrent() {
  ScrollIntoView();
  if (onDblClick_) onDblClick_();
}

// Without a handler that takes it, the wheel moves the current row.
void StringGrid::wheelEvent(QWheelEvent* event) {
  bool down = event->angleDelta().y() < 0;
  bool handled = false;
  // The handler sets handled to true to keep the current row from moving.
  if (down && onWheelDown_) onWheelDown_(handled);
  if (!down && onWheelUp_) onWheelUp_(handled);
  event->accept();
  if (!handled) SetCurrent(col_, row_ + (down ? 1 : -1));
}

void StringGrid::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // The focus frame and the state passed to the draw-cell handler depend on the focus, so the
  // cells must be painted again.
  viewport()->update();
}

void StringGrid::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void StringGrid::AddState(ControlState& s) const {
  s.hasFocus = true;
  s.isGrid = true;
  // The header row is included, so current and top index directly into rows.
  for (const auto& row : cells_) {
    std::vector<std::string> texts;
    for (const std::string& cell : row) texts.push_back(Cp1252ToUtf8(cell));
    s.rows.push_back(std::move(texts));
  }
  s.current = row_;
  s.top = topRow_;
  s.left = left_;
}

}  // namespace kolva::ui
