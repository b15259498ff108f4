// StartProgramFrame and EndProgram.
#include "app/frame.h"

#include <memory>
#include <string>

#include "app/endebild.h"
#include "platform/cp1252_literal.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/process.h"
#include "platform/search.h"
#include "platform/ui/colors.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/screen.h"
#include "shared/catalogue.h"
#include "shared/catalogue_file.h"
#include "shared/dialogs.h"
#include "shared/fatal.h"
#include "shared/globals.h"
#include "shared/utils.h"
#include "viewer/listfacility.h"

namespace kolva {
namespace {

constexpr int kListFileCount = 100;

}  // namespace

// RunOk is cleared first and set again only after the last check, so each early return leaves it
// false. The checks build on each other: the folder must exist before the catalogue in it is
// loaded, and the low-space message takes its text from that catalogue. The first two failures
// therefore use fixed texts.
void StartProgramFrame(void (*exitHandler)()) {
  SetExitHandler(exitHandler);
  RunOk = false;
  // Keeps the letter and colon: "C:\WKOLVAD" gives "C:".
  ProgramDrive = CurrentDir().substr(0, 2);

  SearchRec rec;
  // The search result is kept in IoStatus, so it survives the clearing of the pending code below
  // and can still be tested.
  IoStatus =
      FindFirst(std::string(ProgramDrive.view()) + std::string(kProductFolder), kFaDirectory, rec);
  FindClose(rec);
  ClearIoResult();
  if (IoStatus != 0) {
    ui::ShowMessage("Ordner \\WKOLVAD gelöscht oder in einen Unterordner verschoben."_cp);
    return;
  }

  LoadCatalogue(kCatalogueFolder);
  if (!CatalogueOk) {
    ui::ShowMessage("DATEIEN fehlen; führen Sie bitte den SETUP-Lauf nochmals durch."_cp);
    return;
  }

  // The shared settings of the message, dialog, list and viewer units; LabelInsert is left as it
  // is.
  ErrorInsert = "";
  QuestionInsert = "";
  HelpInsert = "";
  InfoInsert = "";
  HelpNumber = 0;
  ExportHook = NoOpProcedure;
  CorrespondenceExport = true;
  MailHook = NoOpProcedure;
  RowChosen = false;
  ListLevel = 0;
  ExtraButtonMode = false;
  ExtraButtonCaption = "";
  ReportMissingTexts = true;

  // Exactly 20,000,000 free bytes pass. The insert has to be set before ShowInfo, which builds the
  // message with it.
  if (DiskFree(0) < kRequiredFreeBytes) {
    InfoInsert = NumberText(kRequiredMegabytes, 0);
    ShowInfo(9601, 0, false);
    return;
  }
  RunOk = true;
  RestoreFromSetup = false;
  ExitKey = kExitKeyAnswered;
}

void RemoveScratchText() {
  std::string scratch = std::string(ProgramDrive.view()) + std::string(kProductFolder) + "\\ddd";
  if (FileExists(scratch)) EraseFile(scratch);
  ClearIoResult();
}

void EndProgram(std::string_view title) {
  ShortText<80> caption = title;
  // The list file is closed before the loop erases the files; fetching the result keeps a failed
  // close from affecting the steps after it.
  FileClose(ListFile);
  IoStatus = IoResult();
  for (int n = 1; n <= kListLevelMax; ++n) {
    std::string name = std::string(kProductFolder) + "\\bbb" + std::string(NumberText(n, 0).view());
    if (FileExists(name)) EraseFile(name);
    ClearIoResult();
  }
  RemoveScratchText();

  {
    // The inner block destroys the form before ExitProcessNow, which would not run the destructors
    // of locals.
    auto screen = std::make_unique<Tendebildfrm>();
    screen->SetColor(ui::color::kNavy);
    screen->Label1->SetText(LabelText(9610).view());
    screen->SetCaption(caption.view());
    screen->ShowModal();
  }
  ExitProcessNow(0);
}

void ShowWaitCursor() {
  ui::SetScreenCursor(ui::ScreenCursor::kHourglass);
}
void ShowNormalCursor() {
  ui::SetScreenCursor(ui::ScreenCursor::kArrow);
}

}  // namespace kolva
