// The conversion is not part of this build yet: the entry point says so and stops the run.
#include "conversion/umsetzrout.h"

#include "platform/cp1252_literal.h"
#include "platform/ui/messagebox.h"
#include "shared/globals.h"

namespace kolva {

void RunConversionWindow(ui::Form* /*owner*/) {
  ui::ShowMessage(
      "Die Umsetzung der Daten auf die aktuelle Datenversion ist in dieser Version noch nicht "
      "verfügbar."_cp);
  RunOk = false;
}

}  // namespace kolva
