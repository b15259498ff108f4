// kolva-setup: the program entry.
#include <cstdio>
#include <memory>

#include "app/frame.h"
#include "app/setupunit.h"
#include "backup/datensicher.h"
#include "backup/restore.h"
#include "conversion/engine_report.h"
#include "platform/drives.h"
#include "platform/process.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "shared/dialogwindows.h"
#include "shared/fatal.h"
#include "viewer/btab.h"

int main(int argc, char** argv) {
  kolva::ui::StartApplication(argc, argv);
  // Has to come before the window exists: its activation reads the current directory as the
  // setup's source folder.
  if (!kolva::AdoptHostCurrentDir()) {
    std::fprintf(stderr,
                 "kolva-setup: the current directory lies on no drive of the drive map %s\n",
                 kolva::DriveMapDir().c_str());
    kolva::ExitProgram(2);
  }
  // The shared units receive their windows, cursor procedures and error reporter here, before the
  // main window can start any work that uses them.
  kolva::InstallDialogWindows();
  kolva::InstallListWindows();
  kolva::InstallBackupWindows();
  kolva::SetRestoreCursorProcs(kolva::ShowWaitCursor, kolva::ShowNormalCursor);
  kolva::InstallFileErrorReporter();

  // May end the process, so it runs before the main window is created.
  kolva::SetupUnitInitialization();
  kolva::ui::SetApplicationTitle("KOLVA-Setup");
  auto setupfrm = std::make_unique<kolva::Tsetupfrm>();
  kolva::ui::RunApplication(*setupfrm);
}
