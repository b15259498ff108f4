// kolva-tool drives: what the drive map holds, drive by drive.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "tool.h"

namespace kolva::tool {
namespace {

// Prints one line per existing drive of a drive map, with its host root, state and free bytes. Run
// settles the map folder first and loads the map from it, then asks Drive and DiskFree letter by
// letter, so the load has to succeed before a drive is looked up. The static kDrives at the end
// hands Run and the help text to the subcommand table that main searches.
constexpr const char* kHelp =
    "usage: kolva-tool drives [--drives DIR]\n"
    "\n"
    "Prints the drive map (--drives DIR, else KOLVA_DRIVES, else the default folder): each\n"
    "drive with its host root, whether it is ready and write-protected, and the free bytes it\n"
    "reports (from drives.ini or the host's).\n";

int Run(const std::vector<std::string>& args) {
  static constexpr ToolOption kOptions[] = {{"--drives", "DIR"}};
  ToolArgs a;
  if (int status = ReadToolArgs(args, kOptions, "drives", kHelp, a)) return status;
  if (!a.words.empty())
    return UsageError("drives", "unexpected argument '" + a.words[0] + "'", kHelp);
  const std::string* given = a.Value("--drives");
  std::string dir = given ? *given : "";
  // An empty value is treated like a missing option and takes the default folder too.
  if (dir.empty()) dir = DefaultDriveMapDir();
  std::string error;
  if (!LoadDriveMap(dir, &error)) return Fail(dir, error.empty() ? "cannot load" : error);
  std::printf("drive map %s\n", dir.c_str());
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const DriveProps& d = Drive(letter);
    if (!d.exists) continue;
    std::string free = "-";
    // DiskFree counts drives from 1, so letter C asks for 3. A drive that is not ready is not
    // asked and shows "-".
    if (d.ready) {
      std::int64_t bytes = DiskFree(letter - 'A' + 1);
      free = std::to_string(bytes) + (d.freeSet ? " (drives.ini)" : " (host)");
    }
    std::printf("%c:  %-40s  %-9s  %-9s  free %s\n", letter, d.realRoot.c_str(),
                d.ready ? "ready" : "not ready", d.writeProtected ? "protected" : "writable",
                free.c_str());
  }
  return 0;
}

const Subcommand kDrives("drives", "show the drive map: roots, ready, protected, free space", kHelp,
                         Run);

}  // namespace
}  // namespace kolva::tool
