// Unit frage: the question dialog Tfragefrm and AskQuestion shown on it.
//
// Tfragefrm (form fragefrm): client 621 x 131, single border, no border icons, centred, MS Sans
// Serif 11 px, key preview, design caption "Frage".
//   CONTROL       KIND      PLACE, SIZE         DESIGN
//   Label1        label     56,16  537 x 49     Arial 15 px, word wrap, vertically centred
//   Image1        picture   0,0    65 x 105     symbol
//   button_ja     OK        32,88  113 x 33     "&OK", default, closes with OK
//   button_nein   No        176,88 113 x 33     closes with No
//   button_esc    Cancel    320,88 113 x 33     "&Abbrechen", Esc, closes with cancel
//   button_Hilfe  Help      464,88 113 x 33
// Tab order: button_ja, button_nein, button_esc, button_Hilfe.
#pragma once

#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace kolva {

class Tfragefrm : public ui::Form {
 public:
  Tfragefrm();

  ui::Label* Label1;
  ui::Picture* Image1;
  ui::Button* button_ja;
  ui::Button* button_nein;
  ui::Button* button_esc;
  ui::Button* button_Hilfe;

  void button_jaClick();
  void button_neinClick();
  void button_escClick();
  void button_HilfeClick();
  void FormActivate() override;
  void FormKeyDown(int& key, ui::ShiftState shift) override;
  void FormKeyUp(int& key, ui::ShiftState shift) override;
  void FormCloseQuery(bool& canClose) override;

 private:
  bool closingByButton_ = false;
};

// The window form of AskQuestion (shared/dialogs.h).
void AskQuestionWindow(std::uint16_t number, std::uint16_t helpTopic, bool presetYes,
                       bool cancelAllowed);

}  // namespace kolva
