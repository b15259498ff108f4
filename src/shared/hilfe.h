// Unit hilfe: the help window Thilfefrm and ShowHelp shown on it.
//
// Thilfefrm (form hilfefrm): client 633 x 341, single border, centred, MS Sans Serif 11 px, key
// preview, design caption "Hilfe".
//   CONTROL       KIND      PLACE, SIZE         DESIGN
//   Image1        picture   0,0    65 x 105     symbol
//   StaticText1   static    8,72   601 x 201    Lucida Console 13 px, no auto size
//   button_ende   Close     264,296 113 x 33    closes the window
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace kolva {

class Thilfefrm : public ui::Form {
 public:
  Thilfefrm();

  ui::Picture* Image1;
  ui::StaticText* StaticText1;
  ui::Button* button_ende;

  void button_endeClick();
  void FormActivate() override;
};

// The window form of ShowHelp (shared/dialogs.h): topic HelpNumber, 965 when it is 0.
void ShowHelpWindow();

}  // namespace kolva
