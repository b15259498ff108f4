// Unit btab: the table viewer Tbtabfrm, which shows the current list level (backup/listfacility.h)
// as a grid of text cells and lets the user choose a row.
//
// Tbtabfrm (form btabfrm): client 790 x 545 before it sizes itself, single border, button face,
// MS Sans Serif 11 px, key preview, centred.
//   CONTROL       KIND          PLACE, SIZE          DESIGN
//   button_mail   button        16,8   121 x 33      "Export &Mailadressen", hidden
//   button_ende   button        176,8  113 x 33      "&Beenden"
//   button_druck  button        328,8  113 x 33      "&Drucken"
//   button_hilfe  help button   480,8  113 x 33
//   button_db     button        632,8  153 x 33      "Daten für &Korrespondenz-DB"
//   button_extra  button        648,8  121 x 33      hidden
//   tab           string grid   16,48  20 x 20       white, Lucida Console 13 px; rows 20 px high
//                                                    with a 1-pixel line, so 21 px a row
// Tab order: tab, button_ende, button_druck, button_hilfe, button_db, button_mail, button_extra.
//
// Sizing (FormCreate), with H x W the screen's work area and the level's columns of widths w_k:
//   VisibleRows = (H - 100) div 21, at most the row count + 1 (the header row counts);
//   window height = VisibleRows * 21 + 100, and 100 more when VisibleRows is below 5;
//   grid column k = w_k * 8 + 4 pixels; the window takes the whole width W when the columns
//   together pass 770 pixels; the grid gets the scroll bars it needs and is centred in a window
//   narrower than 800; the window then shrinks to 32 pixels past the grid or button_db.
// Width and height here are the client area's.
//
// Results: ExitKey 13 (a row chosen: RowBuffer holds it, RowChosen is set and the level's current
// row is the grid row), 27 (ended in any other way) or 30 (the extra button).
#pragma once

#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "viewer/listfacility.h"

namespace kolva {

// Location codes of the viewer's reads of the list file.
inline constexpr std::int32_t kDrawSeekLocation = 101;
inline constexpr std::int32_t kDrawReadLocation = 102;
inline constexpr std::int32_t kFillSeekLocation = 103;
inline constexpr std::int32_t kFillReadLocation = 104;
inline constexpr std::int32_t kDblClickSeekLocation = 105;
inline constexpr std::int32_t kDblClickReadLocation = 106;
inline constexpr std::int32_t kEnterSeekLocation = 107;
inline constexpr std::int32_t kEnterReadLocation = 108;

class Tbtabfrm : public ui::Form {
 public:
  Tbtabfrm();

  ui::Button* button_mail;
  ui::Button* button_ende;
  ui::Button* button_druck;
  ui::Button* button_hilfe;
  ui::Button* button_db;
  ui::Button* button_extra;
  ui::StringGrid* tab;

  void FormCreate();
  void FormActivate() override;
  void FormKeyPress(char& key) override;
  void FormKeyDown(int& key, ui::ShiftState shift) override;
  void FormKeyUp(int& key, ui::ShiftState shift) override;
  void tabDrawCell(int col, int row, const QRect& rect, ui::GridDrawState state,
                   ui::GridCanvas& canvas);
  void tabDblClick();
  void tabMouseWheelDown(bool& handled);
  void tabMouseWheelUp(bool& handled);
  void button_endeClick();
  void button_hilfeClick();
  void button_druckClick();
  void button_dbClick();
  void button_mailClick();
  void button_extraClick();

  // Grid rows, header included, that fit without scrolling.
  int VisibleRows() const { return visibleRows_; }
  // After a choice: puts the chosen row back into RowBuffer. Cells painted between the choice and
  // the end of the window's loop re-read their rows into it.
  void KeepChosenRow() const;

 private:
  void SizeWindow();
  void ShapeGrid();
  void FillGrid();
  void ChooseCurrentRow(std::int32_t seekLocation, std::int32_t readLocation);
  void FitGridToLastColumn(const QRect& lastCell);

  int visibleRows_ = 0;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  // The grid's width is still to be fitted when its last column is first drawn.
  bool sizePending_ = false;
  bool chosen_ = false;
  ListRow chosenRow_{};
};

// Creates the viewer for the current list level, shows it modally and releases it.
void ShowTableViewer();

// Makes ShowList show the table viewer and its plain message box in windows. The application calls
// it once at start-up.
void InstallListWindows();

}  // namespace kolva
