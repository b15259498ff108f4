// kolva-setup: the program entry.
#include <cstdio>
#include <memory>

#include "app/setupunit.h"
#include "conversion/engine_report.h"
#include "platform/drives.h"
#include "platform/process.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "shared/dialogwindows.h"
#include "shared/fatal.h"

namespace {

void ReportEngineFailure(std::int32_t location, int textNumber, int kind, int code) {
  kolva::FatalFileError(location, static_cast<std::uint16_t>(textNumber),
                        static_cast<std::uint8_t>(kind), static_cast<std::uint16_t>(code));
}

}  // namespace

int main(int argc, char** argv) {
  kolva::ui::StartApplication(argc, argv);
  if (!kolva::AdoptHostCurrentDir()) {
    std::fprintf(stderr, "kolva-setup: the current directory lies on no drive of the drive map %s\n",
                 kolva::DriveMapDir().c_str());
    kolva::ExitProgram(2);
  }
  kolva::InstallDialogWindows();
  kolva::SetFileErrorReporter(ReportEngineFailure);

  kolva::SetupUnitInitialization();
  kolva::ui::SetApplicationTitle("KOLVA-Setup");
  auto setupfrm = std::make_unique<kolva::Tsetupfrm>();
  kolva::ui::RunApplication(*setupfrm);
}
