// Process-wide state shared by the setup's subsystems.
#include "shared/globals.h"

namespace kolva {

bool RunOk = false;
std::int32_t IoStatus = 0;
ShortText<255> SetupSourceDir;
ShortText<2> ProgramDrive;
bool RestoreFromSetup = false;
ShortText<164> WindowTitle;

void NoOpProcedure() {}

}  // namespace kolva
