// The hold of the installation run on its target drive.
#include "app/target_hold.h"

#include <string>

#include "platform/drive_hold.h"
#include "platform/process.h"
#include "platform/ui/messagebox.h"
#include "shared/globals.h"

namespace kolva {

void HoldTargetDriveOrEnd(const ShortText<1>& letter) {
  if (HoldDriveForInstallation(letter.str()[0])) return;
  std::string message = "Auf Laufwerk " + letter.str() + " wird ";
  message += ProductName;
  message +=
      " gerade von einem anderen Setup installiert. Bitte starten Sie das Setup erneut, wenn diese "
      "Installation beendet ist.";
  ui::ShowMessage(message);
  ExitProgram(0);
}

}  // namespace kolva
