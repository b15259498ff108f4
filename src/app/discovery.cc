// SearchInstallations: which drives hold an installation.
#include "app/discovery.h"

#include <string>

#include "platform/drives.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/names.h"
#include "platform/search.h"
#include "shared/globals.h"

namespace kolva {

std::uint8_t FoundDriveCount = 0;
std::array<ShortText<1>, kMaxFoundDrives + 1> FoundDrives;
std::uint8_t ChosenDriveIndex = 0;

void SearchInstallations() {
  FoundDriveCount = 0;
  const std::string_view wanted = kProductFolder.substr(1);
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    // An empty removable drive must not bring up a system box; the mode stays for the whole run.
    SetErrorMode(kSemFailCriticalErrors + kSemNoOpenFileErrorBox);
    std::string pattern{letter, ':'};
    pattern += kProductFolder;
    SearchRec rec;
    int found = FindFirst(pattern, kFaDirectory, rec);
    while (found == 0) {
      if (SameAsciiName(rec.name, wanted) && FoundDriveCount < kMaxFoundDrives) {
        ++FoundDriveCount;
        FoundDrives[FoundDriveCount] = std::string_view(&letter, 1);
      }
      found = FindNext(rec);
    }
    FindClose(rec);
  }
  ClearIoResult();
}

}  // namespace kolva
