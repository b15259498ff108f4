// The backup and restore window's entry point.
#pragma once

#include <cstdint>

namespace kolva {

// Runs one restore in the restore window titled U titleNumber, starting on the backup drive
// driveLetter. RunOk afterwards: true when the restore completed, false when it was cancelled or
// failed.
void OpenBackupWindow(std::uint16_t titleNumber, char driveLetter);

}  // namespace kolva
