// The keyed record engine's reporter hook.
#include "conversion/engine_report.h"

namespace kolva {
namespace {

FileErrorReporter g_reporter = nullptr;

}  // namespace

void SetFileErrorReporter(FileErrorReporter reporter) {
  g_reporter = reporter;
}

FileErrorReporter GetFileErrorReporter() {
  return g_reporter;
}

}  // namespace kolva
