// CheckBackupDrive, IsLetterIn, the search for backup folders and the drive-letter dialog's slot.
#include "backup/backupdrive.h"

#include <cstdio>
#include <string>

#include "backup/backupset.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/names.h"
#include "platform/search.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"

namespace kolva {

// Keeps the backup drive's letter and the list of drives that hold the backup folder, and tests
// whether the current letter can be used. CheckBackupDrive tries to create a file there and goes
// round through message, question and drive-letter dialog until the attempt passes or the user
// cancels; ExitKey carries the cancel from each dialog back to the loop. The dialog is called
// through a replaceable function pointer, so this code does not depend on the window that asks.
char BackupDrive = 'C';
std::uint8_t BackupDriveCount = 0;
std::array<ShortText<1>, kMaxBackupDrives + 1> BackupDriveList;
std::uint8_t ChosenBackupDriveIndex = 0;

namespace {

constexpr std::string_view kProbeFile = "xxx";
constexpr std::uint32_t kProbeRecordSize = 128;
constexpr std::uint16_t kDriveMissingInfo = 9403;
constexpr std::uint16_t kOtherDriveQuestion = 9910;

void HeadlessBackupDriveDialog() {
  std::fputs("Sicherungslaufwerk: no window to ask for a drive letter; cancelled\n", stderr);
  ExitKey = kExitKeyCancelled;
}

BackupDriveDialogProc& Dialog() {
  // A static inside the function is initialised at the latest on the first call, so the slot can
  // be used at any point of start-up. It is returned by reference because SetBackupDriveDialog
  // assigns through it.
  static BackupDriveDialogProc dialog = nullptr;
  return dialog;
}

// The result code of creating the probe file on the backup drive; the file is deleted again.
int ProbeBackupDrive() {
  std::string probe{BackupDrive, ':'};
  probe += kProbeFile;
  if (FileExists(probe)) return kIoOk;
  File f;
  FileCreate(f, probe, kProbeRecordSize);
  int status = IoResult();
  if (status == kIoOk) {
    FileClose(f);
    EraseFile(probe);
  }
  // status was read straight after the create, so a failed close or erase does not change the
  // answer; a code they leave behind is dropped here.
  ClearIoResult();
  return status;
}

}  // namespace

void CheckBackupDrive() {
  ExitKey = 0;
  for (;;) {
    int status = ProbeBackupDrive();
    if (status != kIoPathNotFound && status != kIoNotReady) return;
    InfoInsert = std::string_view(&BackupDrive, 1);
    ShowInfo(kDriveMissingInfo, 0, true);
    if (ExitKey == kExitKeyCancelled) return;
    // Cleared first so that an older yes cannot count. With no, the letter stays and the same
    // drive is probed again, for instance after a medium has been inserted.
    AnswerYes = 0;
    AskQuestion(kOtherDriveQuestion, 0, false, true);
    if (ExitKey == kExitKeyCancelled) return;
    if (AnswerYes == 1) {
      ShowBackupDriveDialog();
      if (ExitKey == kExitKeyCancelled) return;
    }
  }
}

bool IsLetterIn(std::string_view text, std::string_view allowed, std::uint16_t helpNumber,
                std::uint16_t messageNumber) {
  // The empty test must come first, as text[0] needs a character. Case counts: with kDriveLetters,
  // "C" is accepted and "c" is not.
  if (!text.empty() && allowed.find(text[0]) != std::string_view::npos) return true;
  if (messageNumber != 0) ShowError(messageNumber, helpNumber);
  return false;
}

void SearchBackupFolders() {
  BackupDriveCount = 0;
  const std::string wanted = NameKey(kBackupFolder.substr(1));
  for (char letter = 'C'; letter <= 'Z' && BackupDriveCount < kMaxBackupDrives; ++letter) {
    // An empty removable drive must not bring up a system box; the mode stays for the whole run.
    SetErrorMode(kSemFailCriticalErrors + kSemNoOpenFileErrorBox);
    std::string pattern{letter, ':'};
    pattern += kBackupFolder;
    SearchRec rec;
    int found = FindFirst(pattern, kFaDirectory, rec);
    // The limit is tested here too, because each hit raises the count and position 10 is the last
    // one in the list.
    while (found == 0 && BackupDriveCount < kMaxBackupDrives) {
      if (NameKey(rec.name) == wanted) {
        // Counting before storing leaves position 0 unused: the first drive found goes to position
        // 1.
        ++BackupDriveCount;
        BackupDriveList[BackupDriveCount] = std::string_view(&letter, 1);
      }
      found = FindNext(rec);
    }
    FindClose(rec);
  }
  ClearIoResult();
}

void ShowBackupDriveDialog() {
  (Dialog() ? Dialog() : HeadlessBackupDriveDialog)();
}

BackupDriveDialogProc SetBackupDriveDialog(BackupDriveDialogProc dialog) {
  BackupDriveDialogProc before = Dialog();
  Dialog() = dialog;
  return before;
}

}  // namespace kolva
