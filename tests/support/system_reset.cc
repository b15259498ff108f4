// The reset steps, and the platform layer's own.
//
// Not reset: what a program sets up once for its whole life and the tests in process never start
// (exit hooks, the window layer's message processor and key filter, the transcript file, the
// scripted user's steps, the start-up guard's mutex handle).
#include "support/system_reset.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/faults.h"
#include "platform/file_mapping.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/mutex.h"
#include "platform/own_files.h"

namespace kolva::test {
namespace {

std::vector<void (*)()>& Steps() {
  static std::vector<void (*)()> steps;
  return steps;
}

// An empty drive map in the build tree: between tests no path reaches a drive, so a test that
// forgets to lay out its own map finds nothing instead of the folders of the test before it.
const char* EmptyDriveMapDir() {
  mkdir(KOLVA_NO_DRIVES_DIR, 0755);  // made at configure time; again should a clean remove it
  return KOLVA_NO_DRIVES_DIR;
}

void ResetPlatformState() {
  std::string error;
  EXPECT_TRUE(LoadDriveMap(EmptyDriveMapDir(), &error)) << error;
  SetErrorMode(0);
  SetOpenMode(2);
  ClearIoResult();
  ClearFaults();
  SetFastClock(false);
  SetTicksStart(0);
  SetMutexDir("");
  ForgetOwnFiles();
  ResetFileMapping();
}

}  // namespace

ResetStep::ResetStep(void (*reset)()) {
  Steps().push_back(reset);
}

void ResetSystemState() {
  ResetPlatformState();
  for (auto reset : Steps()) reset();
}

}  // namespace kolva::test
