// Reset of backup and restore: the backup drive C with no drives found, no drive-letter dialog, the
// progress count at zero and shown nowhere, no cursor procedures.
#include "backup/backupdrive.h"
#include "backup/progress.h"
#include "backup/restore.h"
#include "shared/globals.h"
#include "support/system_reset.h"

namespace kolva::test {
namespace {

void ResetBackupState() {
  BackupDrive = 'C';
  BackupDriveCount = 0;
  BackupDriveList = {};
  ChosenBackupDriveIndex = 0;
  SetBackupDriveDialog(nullptr);
  ProgressCounter = 0;
  ProgressDivisor = 0;
  ProgressPercent = 0;
  SetProgressDisplay({});
  SetRestoreCursorProcs(NoOpProcedure, NoOpProcedure);
}

const ResetStep kStep(ResetBackupState);

}  // namespace
}  // namespace kolva::test
