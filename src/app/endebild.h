// The closing screen: the maker's name, contact block and pictures for two seconds.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

namespace kolva {

// Tested once per process when the first closing screen is created.
extern bool ScreenChecked;
extern bool WideScreen;  // the work area is wider than 800 pixels

class Tendebildfrm : public ui::Form {
 public:
  Tendebildfrm();

  ui::Label* Label1;
  ui::Label* Label2;
  ui::Label* Label3;
  ui::Picture* Image1;
  ui::Picture* Image2;
  ui::Picture* Image3;
  ui::Label* Label7;
  ui::Label* Label9;
  ui::Timer* Timer1;

  void FormCreate();
  void Timer1Timer();
};

}  // namespace kolva
