// Unit info: the information dialog Tinfofrm, and the plain text box, error and information
// dialogs shown on it.
//
// Tinfofrm (form infofrm): client 588 x 145, single border, no border icons, centred, MS Sans Serif
// 11 px, key preview.
//   CONTROL       KIND      PLACE, SIZE         DESIGN
//   Image1        picture   0,0    65 x 105     symbol, proportional, transparent
//   Label1        label     56,16  513 x 57     Arial 15 px, word wrap, vertically centred
//   button_ok     OK        56,96  113 x 33     "&OK", default, closes with OK
//   button_esc    Cancel    224,96 113 x 33     "&Abbrechen", Esc, closes with cancel
//   button_Hilfe  Help      392,96 113 x 33
// Tab order: button_ok, button_esc, button_Hilfe.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace kolva {

class Tinfofrm : public ui::Form {
 public:
  Tinfofrm();

  ui::Picture* Image1;
  ui::Label* Label1;
  ui::Button* button_ok;
  ui::Button* button_esc;
  ui::Button* button_Hilfe;

  void button_okClick();
  void button_escClick();
  void button_HilfeClick();
  void FormActivate() override;
  void FormKeyDown(int& key, ui::ShiftState shift) override;
  void FormKeyUp(int& key, ui::ShiftState shift) override;
  void FormCloseQuery(bool& canClose) override;

 private:
  bool closingByButton_ = false;
};

// The window forms of ShowTextBox, ShowError and ShowInfo (shared/dialogs.h).
void ShowTextBoxWindow(std::string_view title, std::string_view message, std::uint16_t helpTopic);
void ShowErrorWindow(std::uint16_t number, std::uint16_t helpTopic);
void ShowInfoWindow(std::uint16_t number, std::uint16_t helpTopic, bool cancelAllowed);

}  // namespace kolva
