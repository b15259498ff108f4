// The string grid: text cells in columns and rows, at most one fixed header row, owner-drawn cells,
// scroll bars, a top row and the selection of one cell or of whole rows.
//
// Geometry: column c is ColWidth(c) pixels wide and row r RowHeight(r) high, each followed by a
// grid line of one pixel when grid lines are on. The fixed row stays at the top; the rows below it
// start at TopRow. Painting a cell prepares the canvas (brush and font colours of the cell's state:
// fixed, selected) and then, with default drawing on, fills the cell and writes its text 2 pixels
// in from its top left corner; then the draw-cell handler, when set, paints over it.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/controls.h"

class QPainter;

namespace kolva::ui {

struct GridDrawState {
  bool selected = false;
  bool focused = false;
  bool fixed = false;
};

// What a draw-cell handler paints with.
class GridCanvas {
 public:
  explicit GridCanvas(QPainter& painter) : painter_(painter) {}
  QColor brushColor;
  QColor fontColor;
  QFont font;
  void SetFontStyle(FontStyle style);
  FontStyle GetFontStyle() const;
  // Fills the rectangle with the brush colour.
  void FillRect(const QRect& rect);
  // Writes code page 1252 text with its top left corner at x, y, clipped to the cell.
  void TextOut(int x, int y, std::string_view cp1252);
  void SetClip(const QRect& rect) { clip_ = rect; }

 private:
  QPainter& painter_;
  QRect clip_;
};

enum class ScrollBars { kNone, kHorizontal, kVertical, kBoth };

class StringGrid : public QAbstractScrollArea, public Control {
 public:
  using DrawCellHandler = std::function<void(int col, int row, const QRect& rect,
                                             GridDrawState state, GridCanvas& canvas)>;
  using WheelHandler = std::function<void(bool& handled)>;

  StringGrid(Form* form, std::string_view name, QRect bounds);

  // Shape. Changing the counts keeps the cells that remain.
  void SetColCount(int n);
  int ColCount() const { return cols_; }
  void SetRowCount(int n);
  int RowCount() const { return rows_; }
  void SetFixedRows(int n);  // 0 or 1
  int FixedRows() const { return fixedRows_; }
  void SetColWidth(int col, int width);
  int ColWidth(int col) const;
  void SetDefaultRowHeight(int height);
  void SetRowHeight(int row, int height);
  int RowHeight(int row) const;
  void SetGridLines(bool on);
  int LineWidth() const { return gridLines_ ? 1 : 0; }
  void SetRowSelect(bool on);
  bool RowSelect() const { return rowSelect_; }
  void SetDrawFocusSelected(bool on);
  void SetScrollBars(ScrollBars bars);
  void SetColor(const QColor& color);
  void SetFont(std::string_view designFamily, int pixelSize);
  void SetDefaultDrawing(bool on) { defaultDrawing_ = on; }
  // Width and height of the control, border and scroll bars included.
  void SetBounds(QRect bounds) { setGeometry(bounds); }

  // Cells, code page 1252.
  void SetCell(int col, int row, std::string_view cp1252);
  const std::string& Cell(int col, int row) const;

  // The current cell and the view.
  int Row() const { return row_; }
  int Col() const { return col_; }
  // Makes the cell current and scrolls it into view.
  void SetCurrent(int col, int row);
  void SetCurrentRow(int row) { SetCurrent(col_, row); }
  // Makes the cell current without scrolling, as a program sets the selection.
  void SelectCell(int col, int row);
  int TopRow() const { return topRow_; }
  // Any row below the fixed row can be made the top row, even one that leaves room below the last
  // row; the user's scrolling stops where the last row is at the bottom.
  void SetTopRow(int row);
  // Rows below the fixed row that fit whole from TopRow.
  int VisibleRowCount() const;

  // Events.
  void OnDrawCell(DrawCellHandler handler) { onDrawCell_ = std::move(handler); }
  void OnDblClick(std::function<void()> handler) { onDblClick_ = std::move(handler); }
  void OnMouseWheelDown(WheelHandler handler) { onWheelDown_ = std::move(handler); }
  void OnMouseWheelUp(WheelHandler handler) { onWheelUp_ = std::move(handler); }
  // A double click on the current cell, as the user's.
  void DoubleClickCurrent();
  // The rectangle of the cell in the viewport (empty when it is not in view).
  QRect CellRect(int col, int row) const;

  void SetVisible(bool on) { setVisible(on); }
  void SetEnabled(bool on) { setEnabled(on); }
  const char* Kind() const override { return "grid"; }
  std::string TextUtf8() const override { return {}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void AddState(ControlState& s) const override;

 private:
  // Every cell in view, through the draw-cell handler, onto an image of the viewport.
  void PaintCells(QImage& image);
  void UpdateScrollBars();
  void ScrollIntoView();
  int MaxTopRow() const;
  int TotalWidth() const;
  bool CellAt(QPoint pos, int& col, int& row) const;

  int cols_ = 5;
  int rows_ = 5;
  int fixedRows_ = 1;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  std::vector<int> colWidths_;
  std::vector<int> rowHeights_;
  std::vector<std::vector<std::string>> cells_;  // [row][col]
  bool gridLines_ = true;
  bool rowSelect_ = false;
  bool drawFocusSelected_ = false;
  bool defaultDrawing_ = true;
  int row_ = 1;
  int col_ = 0;
  int topRow_ = 1;
  int left_ = 0;  // horizontal scroll in pixels
  QColor color_{255, 255, 255};
  // The viewport as the last paint left it; a picture of the window shows it instead of running
  // the draw-cell handler, which may change the program's state.
  QImage lastPaint_;
  DrawCellHandler onDrawCell_;
  std::function<void()> onDblClick_;
  WheelHandler onWheelDown_;
  WheelHandler onWheelUp_;
};

}  // namespace kolva::ui
