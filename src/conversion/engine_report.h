// The keyed record engine's way to the fatal file error report.
//
// The engine knows nothing of dialogs or the master record: it hands each failure to one reporter
// that the application installs at start-up (the fatal file error report of the shared services).
// The reporter returns, and the engine goes on with the next step of its operation.
#pragma once

#include <cstdint>

namespace kolva {

// location: the call site's code; textNumber: catalogue text (category T) naming the file family;
// kind: error kind noted in the master record; code: the engine's result code.
using FileErrorReporter = void (*)(std::int32_t location, int textNumber, int kind, int code);

// Installs the reporter (nullptr: failures are kept in the result code only).
void SetFileErrorReporter(FileErrorReporter reporter);
FileErrorReporter GetFileErrorReporter();

// Makes FatalFileError of the shared services (shared/fatal.h) the reporter. The application
// calls it at start-up; the engine itself never does.
void InstallFileErrorReporter();

}  // namespace kolva
