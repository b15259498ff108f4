// Fatal reports: a failed file operation at a numbered location, a failed internal check, and an
// error of the keyed record files. Each shows one plain box, notes the error in the in-memory
// master record (LastErrorKind, LastErrorCode, LastErrorLocation) and runs the exit handler;
// FatalIoError then ends the program with status 1, the other two return to their callers.
//
// Messages (E and T texts from the catalogue; NumberText right-aligns, a wider number is whole):
//   FatalIoError    E 9603 + " " + location in 4 + ":" + code in 3      box title T 9929
//   FatalStop       E 9602 + " " + location                              box title empty
//   FatalFileError  E 9604 + T file + " " + location in 4 + ":" + code in 4   box title T 9930
// The box shows the first 80 characters of the message.
#pragma once

#include <cstdint>

#include "shared/globals.h"  // IoStatus

namespace kolva {

// Kinds noted in LastErrorKind.
constexpr std::uint8_t kErrorKindMemberFile = 1;
constexpr std::uint8_t kErrorKindIo = 2;
constexpr std::uint8_t kErrorKindStop = 4;
constexpr std::uint8_t kErrorKindBankFile = 8;

using Procedure = void (*)();
// Run by every report before it stops or returns, and as an exit procedure of the normal
// termination path (so a fatal stop runs it twice, EndProgram never). None (nullptr) until the
// program frame start registers one; the reports then skip it.
extern Procedure ExitHandler;
// Makes handler the exit handler. The exit procedure that runs it is registered once per process,
// however often this is called.
void SetExitHandler(Procedure handler);

// IoStatus := the pending result code (taking it); a nonzero code is a FatalIoError there.
void CheckIo(std::int32_t location);
// Reports code at location and ends the program through the normal termination path with exit
// status 1.
[[noreturn]] void FatalIoError(std::int32_t location, std::int32_t code);
// Reports a failed internal check at location and returns.
void FatalStop(std::int32_t location);
// Reports an error of a keyed record file (fileText: its name, a T text) and returns.
void FatalFileError(std::int32_t location, std::uint16_t fileText, std::uint8_t kind,
                    std::uint16_t code);

}  // namespace kolva
