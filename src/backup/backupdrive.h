// The backup drive: the letter restores come from, the check that it can be read, the search for
// drives that hold the backup folder, and the drive-letter dialog as the rest of the program calls
// it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace kolva {

// The backup drive letter, 'A'..'Z'. OpenBackupWindow sets it; the drive dialogs may change it.
extern char BackupDrive;

inline constexpr int kMaxBackupDrives = 10;

// Filled by SearchBackupFolders; the drive-letter and drive-choice dialogs read them.
extern std::uint8_t BackupDriveCount;                                   // 0 .. 10
extern std::array<ShortText<1>, kMaxBackupDrives + 1> BackupDriveList;  // positions 1 .. 10 used
extern std::uint8_t ChosenBackupDriveIndex;  // 1 .. BackupDriveCount; 0 = none yet

// Returns when the backup drive can be used for a restore, or the user cancelled (ExitKey 27).
// Probes the drive by creating the file "xxx" in its current directory and deleting it again;
// only "path not found" (3) and "drive not ready" (21) make it unusable, so a write-protected
// medium (19) is accepted. An existing file of that name is never touched: it shows the drive can
// be read. An unusable drive gets I 9403 with the letter, then the question F 9910 (Cancel
// offered, preset no): yes opens the drive-letter dialog; either way the drive is probed again.
void CheckBackupDrive();

// True when the first character of text is one of allowed. Otherwise, when messageNumber is not
// 0, shows the error E messageNumber with helpNumber; false. An empty text is never accepted.
bool IsLetterIn(std::string_view text, std::string_view allowed, std::uint16_t helpNumber,
                std::uint16_t messageNumber);

// The letters A to Z, as IsLetterIn takes them.
inline constexpr std::string_view kDriveLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Looks on drives C to Z, in order, for a root entry named WSICH-KOLVAD (any case) that the
// folder search returns (not hidden or system); stops for good at ten drives. Never reports an
// error; clears the pending result code at the end.
void SearchBackupFolders();

// The drive-letter dialog: afterwards ExitKey is 27 (cancelled) or 0 (a letter was accepted and
// is now BackupDrive). Without windows installed it writes one line on standard error and
// cancels.
void ShowBackupDriveDialog();
// Installs the dialog behind ShowBackupDriveDialog; returns the one installed before (nullptr:
// none).
using BackupDriveDialogProc = void (*)();
BackupDriveDialogProc SetBackupDriveDialog(BackupDriveDialogProc dialog);

}  // namespace kolva
