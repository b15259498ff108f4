// Unit umsetzrout: the conversion window Tumsetzroutfrm, which asks the user to wait while its
// one-shot timer converts the data to the current data version (version_steps.h).
//
// Tumsetzroutfrm (form umsetzroutfrm): client 536 x 348, empty caption, border icons minimise and
// maximise only (no close box), single border, navy, MS Sans Serif 11 px, centred.
//   CONTROL   KIND    PLACE, SIZE          DESIGN
//   Label1    label   56,136  335 x 48     "KOLVA wird auf die aktuelle Version umgesetzt, bitte
//                                          haben Sie Geduld.", centred both ways, word wrap,
//                                          yellow Arial 21 px
//   Timer1    timer   100 ms               Timer1Timer
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

namespace kolva {

class Tumsetzroutfrm : public ui::Form {
 public:
  explicit Tumsetzroutfrm(ui::Form* owner);

  ui::Label* Label1;
  ui::Timer* Timer1;

  // Runs the conversion once, then closes the window with modal result cancel.
  void Timer1Timer();
  // The window ends only when the conversion has run: a close request before the timer fired
  // would end it over data that was never converted, with RunOk as the caller had set it.
  void FormCloseQuery(bool& canClose) override;

 private:
  bool converted_ = false;
};

// Creates the conversion window with owner, shows it modally (it converts the data) and releases
// it. RunOk afterwards: true when the data is current.
void RunConversionWindow(ui::Form* owner);

}  // namespace kolva
