// Fatal reports of failed file operations, internal checks and keyed record files.
#include "shared/fatal.h"

#include "platform/io_result.h"
#include "platform/process.h"
#include "platform/text.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"
#include "shared/masterfields.h"
#include "shared/utils.h"

namespace kolva {

// Turns a failure into a message box, a note in the master record and a call of the exit handler,
// in that order. CheckIo leads into FatalIoError, which does not come back, while callers of
// FatalStop and FatalFileError go on running and must cope with the failure themselves. The
// handler is shared state that SetExitHandler may replace at any time.
Procedure ExitHandler = nullptr;

namespace {

// The prefixes number E texts, read through ErrorText; the dialog labels use some of the same
// numbers for T texts, read through LabelText.
constexpr std::uint16_t kIoErrorPrefix = 9603;
constexpr std::uint16_t kStopPrefix = 9602;
constexpr std::uint16_t kFileErrorPrefix = 9604;
constexpr std::uint16_t kIoErrorTitle = 9929;
constexpr std::uint16_t kFileErrorTitle = 9930;

void Record(std::uint8_t kind, std::int32_t location, std::uint16_t code) {
  SetLastErrorKind(kind);
  SetLastErrorLocation(location);
  SetLastErrorCode(code);
}

// Looks the handler up when it runs, so the one registration serves whichever handler is set by
// then.
void RunExitHandler() {
  if (ExitHandler != nullptr) ExitHandler();
}

}  // namespace

void SetExitHandler(Procedure handler) {
  ExitHandler = handler;
  static bool registered = false;
  // A null handler clears the slot but registers nothing; a later real handler still gets
  // registered.
  if (handler == nullptr || registered) return;
  AddExitProcedure(RunExitHandler);
  registered = true;
}

void CheckIo(std::int32_t location) {
  IoStatus = IoResult();
  if (IoStatus != 0) FatalIoError(location, IoStatus);
}

void FatalIoError(std::int32_t location, std::int32_t code) {
  Text message = ErrorText(kIoErrorPrefix);
  message += " ";
  // Location 12 and code 5 give "  12", ":" and "  5" after the prefix and its blank.
  message += NumberText(location, 4);
  message += ":";
  message += NumberText(code, 3);
  ShowTextBox(LabelText(kIoErrorTitle), message, 0);
  // The field is 16 bits wide; result codes fit it.
  Record(kErrorKindIo, location, static_cast<std::uint16_t>(code));
  RunExitHandler();
  ExitProgram(1);
}

void FatalStop(std::int32_t location) {
  Text message = ErrorText(kStopPrefix);
  message += " ";
  message += NumberText(location, 0);
  ShowTextBox("", message, 0);
  // Code 0 overwrites the code of an earlier report, which would otherwise seem to belong to this
  // stop.
  Record(kErrorKindStop, location, 0);
  RunExitHandler();
}

void FatalFileError(std::int32_t location, std::uint16_t fileText, std::uint8_t kind,
                    std::uint16_t code) {
  Text message = ErrorText(kFileErrorPrefix);
  message += LabelText(fileText);
  message += " ";
  message += NumberText(location, 4);
  message += ":";
  message += NumberText(code, 4);
  ShowTextBox(LabelText(kFileErrorTitle), message, 0);
  Record(kind, location, code);
  RunExitHandler();
}

}  // namespace kolva
