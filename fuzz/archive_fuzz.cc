// Fuzz target: the installation archive through the extraction. The input's first 1891 bytes are
// the directory file k_olvaD.000 (all of it when shorter), the rest the data file k_olvaD.dat; the
// medium is drive D, the target drive C with the product's folder tree.
//
// Checked: the run ends with RunOk and no message, or without RunOk and exactly one message of
// the archive's error text; every file it opened is closed again; nothing is written outside the
// drives' folders.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "payload/archive.h"
#include "platform/io_result.h"
#include "shared/globals.h"
#include "support/temp_drive_map.h"

namespace {

using namespace kolva;
using fuzz::Require;

constexpr std::string_view kErrorOpening = "Probleme bei der Installation;Fehler :";

// The names in the drive map's folder, sorted.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = std::min(size, kArchiveDirectorySize);

  test::TempDriveMap drives("cd");
  drives.Put('d', std::string(kArchiveDirectoryFile), input.substr(0, split));
  drives.Put('d', std::string(kArchiveDataFile), input.substr(split));
  for (const char* folder : {"MIT", "TDB", "EXPORT", "SEPA", "BILDER", "SPOOL"})
    std::filesystem::create_directories(drives.Host('c', std::string("WKOLVAD/") + folder));
  const std::vector<std::string> before = Listing(drives.dir());
  SetupSourceDir = "D:\\";

  std::vector<std::string> messages;
  std::string lastStatus;
  ExtractHooks hooks;
  hooks.showMessage = [&](std::string_view text) { messages.emplace_back(text); };
  hooks.showStatus = [&](std::string_view text) { lastStatus = text; };
  hooks.startProgramFrame = [] { RunOk = true; };

  const int descriptors = fuzz::OpenDescriptors();
  ExtractArchive(hooks);
  ClearIoResult();

  Require(fuzz::OpenDescriptors() == descriptors, "the extraction left a file open");
  Require(Listing(drives.dir()) == before, "something was written beside the drives' folders");
  if (RunOk) {
    Require(messages.empty(), "a message was shown in a run that succeeded");
    Require(lastStatus == "Alle Programmdateien erfolgreich kopiert",
            "the status line does not say the files were copied");
  } else {
    Require(messages.size() == 1, std::to_string(messages.size()) + " messages for one failure");
    Require(messages[0].starts_with(kErrorOpening), "unexpected message: " + messages[0]);
  }
  return 0;
}
