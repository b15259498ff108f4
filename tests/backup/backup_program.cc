// backup_program: runs the backup drive operations and the restore window named in the
// environment variable BACKUP_STEPS, for scripted runs. Steps are separated by ";", their words by
// blanks:
//
//   drive X        BackupDrive := X
//   check          CheckBackupDrive
//   letter         ShowBackupDriveDialog (the drive-letter dialog)
//   window N X     OpenBackupWindow(N, X)
//
// The catalogue is C:\WKOLVAD\TDB\text.txt of the drive map. After each step a line
// "STEP: ExitKey=E AnswerYes=A BackupDrive=D RunOk=R" goes to standard output.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "backup/backupdrive.h"
#include "backup/datensicher.h"
#include "platform/process.h"
#include "platform/ui/application.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"
#include "shared/dialogwindows.h"
#include "shared/globals.h"
#include "support/program_steps.h"

namespace {

using namespace kolva;

void RunStep(const std::string& step) {
  std::istringstream in(step);
  std::string op;
  in >> op;
  if (op == "drive") {
    std::string letter;
    in >> letter;
    BackupDrive = letter.empty() ? '?' : letter[0];
  } else if (op == "check") {
    CheckBackupDrive();
  } else if (op == "letter") {
    ShowBackupDriveDialog();
  } else if (op == "window") {
    int title = 0;
    std::string letter;
    in >> title >> letter;
    OpenBackupWindow(static_cast<std::uint16_t>(title), letter.empty() ? '?' : letter[0]);
  } else {
    std::fprintf(stderr, "backup_program: unknown step '%s'\n", step.c_str());
    ExitProgram(9);
  }
  std::printf("%s: ExitKey=%d AnswerYes=%d BackupDrive=%c RunOk=%d\n", step.c_str(), ExitKey,
              AnswerYes, BackupDrive, RunOk ? 1 : 0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  kolva::ui::StartApplication(argc, argv);
  LoadCatalogue("\\WKOLVAD\\TDB");
  if (!CatalogueOk) {
    std::fprintf(stderr, "backup_program: catalogue not loaded (%d)\n", IoStatus);
    ExitProgram(8);
  }
  ReportMissingTexts = true;
  InstallDialogWindows();
  InstallBackupWindows();
  RunOk = true;  // as the installation run has it when it opens the restore window
  kolva::test::RunStepsOf("BACKUP_STEPS", RunStep);
  ExitProgram(0);
}
