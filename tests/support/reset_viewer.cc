// Reset of the list facility: no list level open (the current list file closed), an empty row
// buffer, the viewer's options, hooks and extra button as the program frame leaves them, and the
// headless viewer and message behind ShowList.
#include "platform/files.h"
#include "platform/io_result.h"
#include "shared/globals.h"
#include "support/system_reset.h"
#include "viewer/listfacility.h"

namespace kolva::test {
namespace {

void ResetViewerState() {
  if (ListFile.isOpen()) FileClose(ListFile);
  ClearIoResult();
  ListFile = File{};
  ListLevel = 0;
  LevelDescriptors = {};
  RowBuffer = {};
  ChooseMode = false;
  PrintAllowed = false;
  GridLinesShown = false;
  ExportAllowed = false;
  RowChosen = false;
  PrintHook = NoOpProcedure;
  ExportHook = NoOpProcedure;
  MailHook = NoOpProcedure;
  CorrespondenceExport = true;
  ExtraButtonMode = false;
  ExtraButtonCaption = Text{};
  SetListWindowProcs(HeadlessListWindowProcs());
}

const ResetStep kStep(ResetViewerState);

}  // namespace
}  // namespace kolva::test
