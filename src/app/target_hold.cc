// The holds of the installation run on its target drive and folders.
#include "app/target_hold.h"

#include <string>

#include "conversion/data_files.h"
#include "platform/drive_hold.h"
#include "platform/process.h"
#include "platform/ui/messagebox.h"
#include "shared/globals.h"

namespace kolva {
namespace {

// Never returns, so when either function below comes back to its caller, the holds it asked for
// have been taken.
[[noreturn]] void RefuseAndEnd(const ShortText<1>& letter) {
  std::string message = "Auf Laufwerk " + letter.str() + " wird ";
  message += ProductName;
  message +=
      " gerade von einem anderen Setup installiert. Bitte starten Sie das Setup erneut, wenn diese "
      "Installation beendet ist.";
  ui::ShowMessage(message);
  ExitProgram(0);
}

}  // namespace

void HoldTargetDriveOrEnd(const ShortText<1>& letter) {
  if (!HoldDriveForInstallation(letter.str()[0])) RefuseAndEnd(letter);
}

// The letter only fills in the message; the folder paths carry no drive, so the current drive must
// already be the target.
void HoldTargetFoldersOrEnd(const ShortText<1>& letter) {
  std::string_view dataFolder = kDataFolder.substr(0, kDataFolder.size() - 1);  // no last '\'
  // The product folder is tried first; a refusal on either folder ends the run, even if the other
  // hold was obtained.
  for (std::string_view folder : {kProductFolder, dataFolder})
    if (!HoldFolderForInstallation(folder)) RefuseAndEnd(letter);
}

}  // namespace kolva
