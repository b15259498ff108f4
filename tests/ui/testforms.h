// A test-only window with every control kind, and a modal window with a timer that opens a message
// on top of itself. Used by the window tests in process and by the program ui_testwindow.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/timer.h"

namespace kolva::test {

using namespace kolva::ui;

// Modal, no border icons, key preview. Activation counts itself and starts Timer1 (2000 ms, one
// shot); Timer1Timer shows a message on top. OK and Cancel end it.
class Tmodalfrm : public Form {
 public:
  Tmodalfrm();
  Label* Label1;
  Label* Label2;
  Button* button_ok;
  Button* button_esc;
  Timer* Timer1;
  int activations = 0;

  void FormActivate() override;
  void Timer1Timer();
};

// The main window. RadioGroup1 enables k_ok; k_ok shows Tmodalfrm and writes its modal result
// into Label2; k_esc closes the window; button_hilfe (and F1 under key preview) shows a message;
// "+" is swallowed by FormKeyPress and counted in Label2; k_ton plays the long alert sound.
class Ttestfrm : public Form {
 public:
  Ttestfrm();
  Label* Label1;
  Label* Label2;
  Edit* Edit1;
  RadioGroup* RadioGroup1;
  Button* k_ok;
  Button* k_esc;
  Button* button_hilfe;
  Button* k_ton;
  Picture* Image1;
  ProgressBar* ProgressBar1;
  StaticText* StaticText1;
  StringGrid* tab;
  int activations = 0;
  int cellsDrawn = 0;
  int doubleClicks = 0;
  int wheelEvents = 0;

  void FormActivate() override;
  void FormKeyDown(int& key, ShiftState shift) override;
  void FormKeyPress(char& key) override;
  void RadioGroup1Click();
  void k_okClick();
  void button_hilfeClick();
  void k_tonClick();
  void tabDrawCell(int col, int row, const QRect& rect, GridDrawState state, GridCanvas& canvas);
  void tabDblClick();
};

}  // namespace kolva::test
