// Unit inputzeiglws: the drive-choice dialog Tinputzeiglwsfrm, shown by the drive-letter dialog
// when the backup folder lies on several drives.
//
// Tinputzeiglwsfrm (form inputzeiglwsfrm): client 478 x 315, single border, no border icons,
// centred, MS Sans Serif 11 px, no caption of its own.
//   PART         KIND   PLACE, SIZE        DESIGN
//   Label1       label  20,16   437 x 25   fixed size, vertically centred, Arial 15 px
//   button_ok    Close  128,256 113 x 33   disabled until a drive is chosen
//   RadioGroup1  radio  96,88   185 wide   "Laufwerke"; 20 pixels per drive and 32 more
//   Label3       label  20,48   437 x 25   fixed size, vertically centred, Arial 15 px (333 wide
//                                          in Arial; the host's font needs more)
// It can be left only through button_ok: without a choice a close request of the window system
// is refused, and Esc has no button to press.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace kolva {

class Tinputzeiglwsfrm : public ui::Form {
 public:
  explicit Tinputzeiglwsfrm(ui::Form* owner);

  ui::Label* Label1;
  ui::Button* button_ok;
  ui::RadioGroup* RadioGroup1;
  ui::Label* Label3;

  void FormActivate() override;
  void FormCloseQuery(bool& canClose) override;
  void RadioGroup1Click();
  void button_okClick();
};

}  // namespace kolva
