// The keyed record engine's reporter hook.
#include "conversion/engine_report.h"

#include "shared/fatal.h"

namespace kolva {
namespace {

FileErrorReporter g_reporter = nullptr;

// The engine's codes (100, 101, 1000..1007 and I/O results) and text numbers fit the fields.
void ReportThroughFatalFileError(std::int32_t location, int textNumber, int kind, int code) {
  FatalFileError(location, static_cast<std::uint16_t>(textNumber), static_cast<std::uint8_t>(kind),
                 static_cast<std::uint16_t>(code));
}

}  // namespace

void SetFileErrorReporter(FileErrorReporter reporter) {
  g_reporter = reporter;
}

FileErrorReporter GetFileErrorReporter() {
  return g_reporter;
}

void InstallFileErrorReporter() {
  SetFileErrorReporter(ReportThroughFatalFileError);
}

}  // namespace kolva
