// Reset of the setup application: the drives found and chosen, the closing screen's screen check.
#include "app/discovery.h"
#include "app/endebild.h"
#include "support/system_reset.h"

namespace kolva::test {
namespace {

void ResetAppState() {
  FoundDriveCount = 0;
  for (auto& d : FoundDrives) d = "";
  ChosenDriveIndex = 0;
  ScreenChecked = false;
  WideScreen = false;
}

const ResetStep kStep(ResetAppState);

}  // namespace
}  // namespace kolva::test
