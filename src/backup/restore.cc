// The restore is not part of this build yet: the job says so and stops the run.
#include "backup/restore.h"

#include "platform/cp1252_literal.h"
#include "platform/ui/messagebox.h"
#include "shared/globals.h"

namespace kolva {

void RestoreBackup() {
  ui::ShowMessage("Die Rücksicherung der Daten ist in dieser Version noch nicht verfügbar."_cp);
  RunOk = false;
}

}  // namespace kolva
