// Reset of the shared services: the run's globals, the in-memory master record, the dialogs'
// answers and procedures, the catalogue and its insertion slots, the exit handler.
#include "shared/catalogue.h"
#include "shared/dialogs.h"
#include "shared/fatal.h"
#include "shared/globals.h"
#include "shared/masterfields.h"
#include "support/system_reset.h"

namespace kolva::test {
namespace {

void ResetSharedState() {
  RunOk = false;
  IoStatus = 0;
  SetupSourceDir = "";
  ProgramDrive = "";
  RestoreFromSetup = false;
  WindowTitle = "";
  MasterRecord.fill(0);
  ExitKey = 0;
  AnswerYes = 0;
  HelpNumber = 0;
  SetDialogProcs(HeadlessDialogProcs());
  UnloadCatalogue();
  ReportMissingTexts = false;
  ErrorInsert = "";
  QuestionInsert = "";
  HelpInsert = "";
  InfoInsert = "";
  LabelInsert = "";
  SetExitHandler(nullptr);
}

const ResetStep kStep(ResetSharedState);

}  // namespace
}  // namespace kolva::test
