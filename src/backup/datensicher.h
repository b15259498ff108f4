// Unit datensicher: the backup and restore window Tdatensicherfrm, a small modal progress window
// that runs one restore from its timer and closes itself when the restore has returned, and its
// entry OpenBackupWindow.
//
// Tdatensicherfrm (form datensicherfrm): client 549 x 231, single border, no border icons,
// centred, Arial 11 px.
//   PART          KIND      PLACE, SIZE       DESIGN
//   ProgressBar1  progress  16,104  520 x 33  range 0 to 100
//   Timer1        timer                       10 ms, disabled; starts the job once
//   Label1        label     20,72             navy Arial 15 px; T 9601 while the job runs
//   Label2        label     20,152            navy Arial 15 px; the percentage text
// The user cannot close it: it has no close box and no buttons, and a close request of the window
// system is refused until the job has returned.
#pragma once

#include <cstdint>

#include "backup/progress.h"
#include "backup/restore.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

namespace kolva {

class Tdatensicherfrm : public ui::Form {
 public:
  // The window's job, run once from Timer1 after the window has become active.
  using Job = void (*)();

  explicit Tdatensicherfrm(Job job = RestoreBackup);
  ~Tdatensicherfrm() override;

  ui::ProgressBar* ProgressBar1;
  ui::Timer* Timer1;
  ui::Label* Label1;
  ui::Label* Label2;

  void FormActivate() override;
  void FormCloseQuery(bool& canClose) override;
  void Timer1Timer();

 private:
  Job job_;
  bool jobReturned_ = false;
  ProgressDisplay displayBefore_;
  std::int32_t shownPercent_ = -1;  // the percentage Label2 shows, -1 before the first step
};

// Runs one restore in the restore window titled U titleNumber, starting on the backup drive
// driveLetter: WindowTitle and BackupDrive are set, the window is created without an owner, shown
// modally and released. RunOk afterwards: true when the restore completed, false when it was
// cancelled or failed.
void OpenBackupWindow(std::uint16_t titleNumber, char driveLetter);

// Puts the drive-letter dialog behind ShowBackupDriveDialog. The application calls it once at
// start-up, beside InstallDialogWindows.
void InstallBackupWindows();

}  // namespace kolva
