// kolva-tool inspect archive: lists the installation archive of a medium folder and prints what
// its check finds (payload/archive_check.h).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "examine.h"
#include "payload/archive.h"
#include "payload/archive_check.h"
#include "platform/cp1252.h"
#include "tool.h"

namespace kolva::tool {

// Reads the directory and data files into memory, has CheckArchive judge them together, then
// prints faults to stderr and a table of entries to stdout. The table is printed for a damaged
// archive too, provided the directory could be interpreted. The exit status after the table
// depends on the fault list alone.
int InspectArchive(const std::vector<std::string>& args) {
  constexpr char kUsage[] = "usage: kolva-tool inspect archive DIR\n";
  ToolArgs a;
  if (int status = ReadToolArgs(args, {}, "inspect archive", kUsage, a)) return status;
  if (a.words.size() != 1) return UsageError("inspect archive", "expected DIR", kUsage);
  const std::string directoryPath = a.words[0] + "/" + std::string(kArchiveDirectoryFile);
  const std::string dataPath = a.words[0] + "/" + std::string(kArchiveDataFile);
  std::string directory;
  std::string data;
  if (!ReadWholeFile(directoryPath, directory)) return Fail(directoryPath, "cannot be read");
  // A failed read is remembered rather than reported at once, so that the directory is still
  // checked and its own faults can take precedence.
  const bool dataRead = ReadWholeFile(dataPath, data);

  const ArchiveCheck check = CheckArchive(directory, data);
  if (check.directoryRead && !dataRead) return Fail(dataPath, "cannot be read");
  for (const ArchiveFault& f : check.faults)
    Fail(f.file == ArchiveFile::kDirectory ? directoryPath : dataPath, f.what);
  // Leaves before the size line below, where the subtraction is unsigned and would wrap for a
  // directory shorter than kArchiveDirectorySize.
  if (!check.directoryRead) return 1;

  std::printf("%s: %zu entries, %zu bytes (%zu after the record ignored)\n", directoryPath.c_str(),
              check.entries.size(), directory.size(), directory.size() - kArchiveDirectorySize);
  std::printf("%s: %zu bytes\n", dataPath.c_str(), data.size());
  std::printf("%5s  %-60s %7s %12s %12s\n", "entry", "name", "chunks", "bytes", "data offset");
  for (const ArchiveListing& e : check.entries) {
    // A nameless entry keeps its row and number, so the numbering printed stays that of the
    // directory.
    if (e.name.empty()) {
      std::printf("%5zu  %-60s %7s\n", e.number, "(no name: skipped)", "-");
      continue;
    }
    std::printf("%5zu  %-60s %7u %12lld %12lld\n", e.number, Cp1252ToUtf8(e.name).c_str(),
                static_cast<unsigned>(e.chunks), static_cast<long long>(e.bytes),
                static_cast<long long>(e.offset));
  }
  // dataUsed is consulted only when the data is sound. With 1000 bytes read and 900 used, 100 are
  // reported as ignored; this leaves the exit status as it is.
  if (check.dataSound && static_cast<std::size_t>(check.dataUsed) < data.size())
    std::printf("%s: %lld bytes after the last chunk ignored\n", dataPath.c_str(),
                static_cast<long long>(data.size() - static_cast<std::size_t>(check.dataUsed)));
  return check.faults.empty() ? 0 : 1;
}

}  // namespace kolva::tool
