// ui_testwindow: the test window as a program, for scripted runs of the window layer.
#include <memory>

#include "conversion/masterrecord.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "testforms.h"

int main(int argc, char** argv) {
  kolva::ui::StartApplication(argc, argv);
  kolva::ui::SetApplicationTitle("KOLVA-Setup");
  kolva::MasterRecord[kolva::kSignalsOnOffset] = 1;
  auto form = std::make_unique<kolva::test::Ttestfrm>();
  kolva::ui::RunApplication(*form);
}
