// dialogs_program: runs the dialog operations named in the environment variable DIALOG_STEPS on
// the windows, for scripted runs. Steps are separated by ";", their words by blanks:
//
//   info N TOPIC CANCEL            ShowInfo (CANCEL 0 or 1)
//   error N TOPIC                  ShowError
//   question N TOPIC PRESET CANCEL AskQuestion (PRESET 1 yes, 0 no)
//   textbox TOPIC TITLE MESSAGE    ShowTextBox ("_" in TITLE and MESSAGE stands for a blank)
//   help N                         HelpNumber := N, then ShowHelp
//   insert-info TEXT               InfoInsert := TEXT
//   insert-help TEXT               HelpInsert := TEXT
//   fatalio LOCATION CODE          FatalIoError
//   fatalstop LOCATION             FatalStop
//   fatalfile LOCATION FILE KIND CODE   FatalFileError
//
// The catalogue is C:\WKOLVAD\TDB\text.txt of the drive map; signals are on. After each step a
// line "STEP: ExitKey=E AnswerYes=A HelpNumber=H" goes to standard output.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/masterrecord.h"
#include "platform/process.h"
#include "platform/ui/application.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"
#include "shared/dialogwindows.h"
#include "shared/fatal.h"
#include "support/program_steps.h"

namespace {

using namespace kolva;

std::string Blanked(std::string s) {
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

void NoteExitHandler() {
  std::printf("ExitHandler ran\n");
}

void RunStep(const std::string& step) {
  std::istringstream in(step);
  std::string op;
  in >> op;
  int a = 0, b = 0, c = 0, d = 0;
  if (op == "info") {
    in >> a >> b >> c;
    ShowInfo(static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b), c != 0);
  } else if (op == "error") {
    in >> a >> b;
    ShowError(static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b));
  } else if (op == "question") {
    in >> a >> b >> c >> d;
    AskQuestion(static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b), c != 0, d != 0);
  } else if (op == "textbox") {
    std::string title, message;
    in >> a >> title >> message;
    ShowTextBox(Blanked(title), Blanked(message), static_cast<std::uint16_t>(a));
  } else if (op == "help") {
    in >> a;
    HelpNumber = static_cast<std::uint16_t>(a);
    ShowHelp();
  } else if (op == "insert-info") {
    std::string text;
    in >> text;
    InfoInsert = Blanked(text);
  } else if (op == "insert-help") {
    std::string text;
    in >> text;
    HelpInsert = Blanked(text);
  } else if (op == "fatalio") {
    in >> a >> b;
    FatalIoError(a, b);
  } else if (op == "fatalstop") {
    in >> a;
    FatalStop(a);
  } else if (op == "fatalfile") {
    in >> a >> b >> c >> d;
    FatalFileError(a, static_cast<std::uint16_t>(b), static_cast<std::uint8_t>(c),
                   static_cast<std::uint16_t>(d));
  } else {
    std::fprintf(stderr, "dialogs_program: unknown step '%s'\n", step.c_str());
    ExitProgram(9);
  }
  std::printf("%s: ExitKey=%d AnswerYes=%d HelpNumber=%d\n", step.c_str(), ExitKey, AnswerYes,
              HelpNumber);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  kolva::ui::StartApplication(argc, argv);
  MasterRecord[kSignalsOnOffset] = 1;
  LoadCatalogue("\\WKOLVAD\\TDB");
  if (!CatalogueOk) {
    std::fprintf(stderr, "dialogs_program: catalogue not loaded (%d)\n", IoStatus);
    ExitProgram(8);
  }
  ReportMissingTexts = true;
  SetExitHandler(NoteExitHandler);
  InstallDialogWindows();
  kolva::test::RunStepsOf("DIALOG_STEPS", RunStep);
  ExitProgram(0);
}
