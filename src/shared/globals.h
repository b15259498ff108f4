// Process-wide state shared by the setup's subsystems (each value's owner is named beside it).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace kolva {

// Outcome of the current run step: true go on or completed, false stopped or cancelled. Each step
// of the installation run sets it; the setup window decides by it.
extern bool RunOk;

// Result code of the last file operation taken where a later step needs it (0 success).
extern std::int32_t IoStatus;

// The folder the setup was started from, with a trailing backslash ("D:\SETUP\", "D:\\" at a
// root). Set when the setup window is activated.
extern ShortText<255> SetupSourceDir;

// The product's name, used to form the archive's and the documents' file names.
inline constexpr std::string_view ProductName = "KOLVA";

// The product's folder in the root of the installation drive; every path of the product's files
// begins with it.
inline constexpr std::string_view kProductFolder = "\\WKOLVAD";

// Drive prefix of the installation in use ("D:"); empty until the program frame has started.
extern ShortText<2> ProgramDrive;

// Set by the installation run before it opens the restore window, cleared by the frame start.
extern bool RestoreFromSetup;

// Caption of the restore window and of the table viewer opened from it.
extern ShortText<164> WindowTitle;

// The procedure that does nothing: the exit handler and the default of the shared procedure slots.
void NoOpProcedure();

}  // namespace kolva
