// The restore of the product's data from a backup set: the job the restore window runs.
#pragma once

namespace kolva {

// Restores the product's data files from a set the user picks on BackupDrive, advancing the
// window's progress through ProgressStep. RunOk afterwards: true when every file was restored,
// false when the restore was cancelled or failed (its message shown).
void RestoreBackup();

}  // namespace kolva
