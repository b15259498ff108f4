// The test windows.
#include "testforms.h"

#include <QImage>
#include <string>

#include "platform/cp1252_literal.h"
#include "platform/ui/colors.h"
#include "platform/ui/messagebox.h"
#include "shared/signals.h"

namespace kolva::test {

// Timer1 is created disabled, so its 2000 ms start with the first activation and not with
// construction. Its callback captures this and must not run once the form is gone.
Tmodalfrm::Tmodalfrm() : Form("Tmodalfrm") {
  SetClientSize(320, 140);
  SetBorderIcons(kNoBorderIcons);
  SetPosition(FormPosition::kScreenCenter);
  SetKeyPreview(true);
  SetCaption("Warten"_cp);
  Label1 = new Label(this, "Label1", QRect(16, 16, 280, 20));
  Label2 = new Label(this, "Label2", QRect(16, 44, 280, 20));
  button_ok = new Button(this, "button_ok", ButtonKind::kOk, QRect(16, 96, 113, 33));
  button_ok->SetCaption("&OK");
  button_esc = new Button(this, "button_esc", ButtonKind::kCancel, QRect(160, 96, 113, 33));
  button_esc->SetCaption("&Abbrechen");
  Timer1 = new Timer(this, "Timer1", 2000, false);
  Timer1->OnTimer([this] { Timer1Timer(); });
}

void Tmodalfrm::FormActivate() {
  ++activations;
  Label1->SetText("Aktivierungen: " + std::to_string(activations));
  Timer1->SetEnabled(true);
}

// The timer is switched off first because ShowMessage returns only when the message is closed;
// left on, it could fire again meanwhile and stack a second message. For the same reason Label2
// changes only after the message is gone.
void Tmodalfrm::Timer1Timer() {
  Timer1->SetEnabled(false);
  ShowMessage("Zeit abgelaufen"_cp);
  Label2->SetText("nach der Meldung"_cp);
}

// The order in which the controls are created is the order in which the transcript lists them, and
// the scripted test compares that list exactly.
Ttestfrm::Ttestfrm() : Form("Ttestfrm") {
  SetClientSize(560, 400);
  SetBorderIcons(kSystemMenu | kMinimize);
  SetPosition(FormPosition::kScreenCenter);
  SetKeyPreview(true);
  SetCaption("Prüffenster"_cp);
  Label1 = new Label(this, "Label1", QRect(16, 8, 250, 20));
  Label1->SetFontColor(color::kNavy);
  Label1->SetBold(true);
  Label2 = new Label(this, "Label2", QRect(280, 8, 250, 20));
  Label2->SetFont("Arial", 15);
  Edit1 = new Edit(this, "Edit1", QRect(16, 36, 60, 24));
  Edit1->SetUpperCase(true);
  Edit1->SetMaxLength(3);
  Edit1->SetText("C");
  RadioGroup1 = new RadioGroup(this, "RadioGroup1", QRect(16, 70, 185, 3 * 20 + 32));
  RadioGroup1->SetCaption("Laufwerke");
  for (const char* item : {"C   ", "D   ", "E   "}) RadioGroup1->AddItem(item);
  RadioGroup1->OnClick([this] { RadioGroup1Click(); });
  k_ok = new Button(this, "k_ok", ButtonKind::kOk, QRect(16, 350, 113, 33));
  // Stays disabled until RadioGroup1Click enables it; nothing in this class disables it again.
  k_ok->SetEnabled(false);
  k_ok->OnClick([this] { k_okClick(); });
  k_esc = new Button(this, "k_esc", ButtonKind::kCancel, QRect(140, 350, 113, 33));
  k_esc->OnClick([this] { Close(); });
  button_hilfe = new Button(this, "button_hilfe", ButtonKind::kHelp, QRect(264, 350, 113, 33));
  // Remains disabled for good, yet F1 still shows the help, because FormKeyDown calls Click on the
  // button directly.
  button_hilfe->SetEnabled(false);
  button_hilfe->OnClick([this] { button_hilfeClick(); });
  k_ton = new Button(this, "k_ton", ButtonKind::kCustom, QRect(388, 350, 113, 33));
  k_ton->SetCaption("&Ton");
  k_ton->OnClick([this] { k_tonClick(); });
  Image1 = new Picture(this, "Image1", QRect(480, 36, 64, 64));
  // The image is half as wide and high as its 64 by 64 control, so stretching has something to do.
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(color::kGreen);
  Image1->SetImage(image);
  Image1->SetStretch(true);
  ProgressBar1 = new ProgressBar(this, "ProgressBar1", QRect(220, 70, 250, 24));
  ProgressBar1->SetPosition(40);
  StaticText1 = new StaticText(this, "StaticText1", QRect(220, 100, 250, 60));
  StaticText1->SetFont("Lucida Console", 13);
  StaticText1->SetText("Zeile 1\rZeile 2\r");
  // A row takes 21 pixels, 20 for the cell and 1 for the line. The height of 4 * 21 + 4 = 88 thus
  // shows the headings and three of the five data rows, and reaching row 5 has to scroll.
  tab = new StringGrid(this, "tab", QRect(16, 180, 420, 4 * 21 + 4));
  tab->SetFont("Lucida Console", 13);
  tab->SetColCount(2);
  tab->SetRowCount(6);
  tab->SetDefaultRowHeight(20);
  tab->SetColWidth(0, 200);
  tab->SetColWidth(1, 150);
  tab->SetRowSelect(true);
  tab->SetScrollBars(ScrollBars::kVertical);
  tab->SetCell(0, 0, "Name");
  tab->SetCell(1, 0, "Ort");
  const std::string_view names[] = {"Müller"_cp, "Schmidt"_cp, "Weiß"_cp, "Öztürk"_cp, "Kühn"_cp};
  // Row 0 holds the headings, so the names are shifted by one: row 1 takes names[0] and row 5
  // takes names[4].
  for (int r = 1; r < 6; ++r) {
    tab->SetCell(0, r, names[r - 1]);
    tab->SetCell(1, r, "Ort " + std::to_string(r));
  }
  tab->OnDrawCell([this](int c, int r, const QRect& rect, GridDrawState s, GridCanvas& canvas) {
    tabDrawCell(c, r, rect, s, canvas);
  });
  tab->OnDblClick([this] { tabDblClick(); });
  tab->OnMouseWheelDown([this](bool& handled) {
    ++wheelEvents;
    handled = true;
  });
  // Differs from the creation order: the grid is created last but comes third here.
  SetTabOrder({Edit1, RadioGroup1, tab, k_ok, k_esc, button_hilfe, k_ton});
}

// The focus goes to Edit1 on every activation, which is why a script can send keys to it without
// clicking first.
void Ttestfrm::FormActivate() {
  ++activations;
  Label1->SetText("Aktivierungen: " + std::to_string(activations));
  Edit1->SetFocus();
}

void Ttestfrm::FormKeyDown(int& key, ShiftState) {
  if (key == kVkF1) button_hilfe->Click();
}

void Ttestfrm::FormKeyPress(char& key) {
  if (key == '+') {
    // A zero tells the caller that the key is used up, so the focused control does not get it.
    key = 0;
    Label2->SetText("Plus");
  }
}

void Ttestfrm::RadioGroup1Click() {
  k_ok->SetEnabled(true);
  // ItemIndex counts from 0 and the text from 1: the second item has index 1 and gives "Wahl 2".
  Label2->SetText("Wahl " + std::to_string(RadioGroup1->ItemIndex() + 1));
}

void Ttestfrm::k_okClick() {
  // The window lives on the stack and ShowModal blocks until it ends, so it is gone when this
  // handler returns. OK yields 1, and "Ergebnis 1" replaces the earlier "Wahl 2".
  Tmodalfrm modal;
  int result = modal.ShowModal();
  Label2->SetText("Ergebnis " + std::to_string(result));
}

void Ttestfrm::button_hilfeClick() {
  ShowMessage("Hilfe für den Test"_cp);
}

void Ttestfrm::k_tonClick() {
  AlertSound(false);
}

// Row 2 on red, row 3 in italics, everything else as prepared; counts the cells drawn.
void Ttestfrm::tabDrawCell(int col, int row, const QRect& rect, GridDrawState state,
                           GridCanvas& canvas) {
  ++cellsDrawn;
  // A selected cell keeps the brush it was given, so the selection stays visible on row 2 as well.
  // Brush and font must be set before the two drawing calls that use them, and the fill must
  // precede the text or it would cover it.
  if (row == 2 && !state.selected) canvas.brushColor = color::kRed;
  if (row == 3) canvas.SetFontStyle({false, true, false});
  canvas.FillRect(rect);
  canvas.TextOut(rect.left() + 1, rect.top() + 2, tab->Cell(col, row));
}

void Ttestfrm::tabDblClick() {
  ++doubleClicks;
  // The headings are row 0, so the number shown is that of the data row.
  Label2->SetText("Zeile " + std::to_string(tab->Row()));
}

}  // namespace kolva::test
