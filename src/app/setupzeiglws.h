// The drive-choice dialog: shown when installations were found on several drives.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace kolva {

class Tsetupzeiglwsfrm : public ui::Form {
 public:
  explicit Tsetupzeiglwsfrm(ui::Form* owner);

  ui::Label* Label1;
  ui::Label* Label3;
  ui::RadioGroup* RadioGroup1;
  ui::Button* button_ok;

  void FormActivate() override;
  // The dialog has no way out without a choice: a close request without one is refused.
  void FormCloseQuery(bool& canClose) override;
  void RadioGroup1Click();
  void button_okClick();
};

}  // namespace kolva
