// kolva-tool inspect archive: lists the installation archive of a medium folder and checks it.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "examine.h"
#include "payload/archive.h"
#include "platform/cp1252.h"
#include "tool.h"

namespace kolva::tool {
namespace {

// Reads the fixed-size directory record of an installation archive, then walks the data file chunk
// by chunk to see whether it holds what the record announces. The data file has no index: an entry
// starts where the chunks of the named entries before it end, so the entries must be visited in
// order with one running position. Faults go to stderr as they are met while the listing goes to
// stdout, and their count decides the exit status. An unreadable file or a short directory ends
// the run at once; other faults let the listing continue.
constexpr std::string_view kCatalogueTarget = "\\WKOLVAD\\TDB\\text.txt";

// Collects the faults, one line each on stderr, as they are found.
struct Faults {
  // Any value above 0 makes InspectArchive return 1, however much of the listing was printed.
  int count = 0;
  void Add(const std::string& file, const std::string& what) {
    Fail(file, what);
    ++count;
  }
};

// Folds a to z by subtracting 32 (97 becomes 65) and compares other bytes exactly, so accented
// code page 1252 letters must match in case. The result does not depend on the locale.
bool SameAsciiName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

std::string EntryLabel(std::size_t number, const ArchiveEntry& e) {
  return "entry " + std::to_string(number) + " (" + Cp1252ToUtf8(e.name) + ")";
}

}  // namespace

int InspectArchive(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: kolva-tool inspect archive DIR\n", stderr);
    return 2;
  }
  const std::string directoryPath = args[0] + "/" + std::string(kArchiveDirectoryFile);
  const std::string dataPath = args[0] + "/" + std::string(kArchiveDataFile);

  // Opening at the end makes tellg return the file size; the seekg(0) further down is needed
  // before the record can be read.
  std::ifstream directoryFile(directoryPath, std::ios::binary | std::ios::ate);
  if (!directoryFile) return Fail(directoryPath, "cannot be read");
  std::int64_t directorySize = directoryFile.tellg();
  // The size is tested before the read, so that a short file is reported with its length and
  // DecodeArchiveDirectory gets a full record.
  if (directorySize < static_cast<std::int64_t>(kArchiveDirectorySize))
    return Fail(directoryPath, "is " + std::to_string(directorySize) + " bytes, shorter than the " +
                                   std::to_string(kArchiveDirectorySize) + "-byte record");
  std::vector<std::uint8_t> record(kArchiveDirectorySize);
  directoryFile.seekg(0);
  directoryFile.read(reinterpret_cast<char*>(record.data()), kArchiveDirectorySize);
  if (!directoryFile) return Fail(directoryPath, "cannot be read");
  ArchiveDirectory dir;
  DecodeArchiveDirectory(record.data(), dir);

  std::ifstream data(dataPath, std::ios::binary | std::ios::ate);
  if (!data) return Fail(dataPath, "cannot be read");
  const std::int64_t dataSize = data.tellg();

  Faults faults;
  if (dir.count == 0)
    faults.Add(directoryPath, "offset 0: entry count 0: the archive names no file");
  if (dir.count > kArchiveMaxEntries)
    faults.Add(directoryPath, "offset 0: entry count " + std::to_string(dir.count) +
                                  ", more than " + std::to_string(kArchiveMaxEntries));
  // A count above the limit is a fault but does not stop the run. The loop below is cut to the
  // limit, so dir.entries is not indexed by an unchecked count from the file.
  const std::size_t entries = std::min<std::size_t>(dir.count, kArchiveMaxEntries);

  std::printf("%s: %zu entries, %lld bytes (%lld after the record ignored)\n",
              directoryPath.c_str(), entries, static_cast<long long>(directorySize),
              static_cast<long long>(directorySize - kArchiveDirectorySize));
  std::printf("%s: %lld bytes\n", dataPath.c_str(), static_cast<long long>(dataSize));
  std::printf("%5s  %-60s %7s %12s %12s\n", "entry", "name", "chunks", "bytes", "data offset");

  // Position of the next chunk in the data file, carried from entry to entry.
  std::int64_t at = 0;
  // Turns false at the first chunk that cannot be followed. Without its length the start of later
  // chunks is unknown, so from then on entries are listed but their chunks are not read.
  bool dataSound = true;
  for (std::size_t i = 1; i <= entries; ++i) {
    const ArchiveEntry& e = dir.entries[i - 1];
    // Byte 0 holds the entry count, so entry 1 starts at offset 1 and entry 2 at 1 +
    // kArchiveEntrySize. The entry's first byte is the name length; the name follows at offset +
    // 1.
    const std::size_t offset = 1 + (i - 1) * kArchiveEntrySize;
    if (e.rawNameLength > kArchiveNameMax)
      faults.Add(directoryPath, "offset " + std::to_string(offset) + ": entry " +
                                    std::to_string(i) + ": name length " +
                                    std::to_string(e.rawNameLength) + ", more than " +
                                    std::to_string(kArchiveNameMax));
    // A nameless entry is passed over whatever its chunk count says: the position stays put, and
    // the next named entry starts at the same data offset.
    if (e.name.empty()) {
      if (i == 1)
        faults.Add(directoryPath,
                   "offset 1: entry 1 has no name, so the setup would never start "
                   "its program frame");
      std::printf("%5zu  %-60s %7s\n", i, "(no name: skipped)", "-");
      continue;
    }
    if (e.name[0] != '\\')
      faults.Add(directoryPath, "offset " + std::to_string(offset + 1) + ": " + EntryLabel(i, e) +
                                    ": the name does not begin with a backslash");
    if (i == 1 && !SameAsciiName(e.name, kCatalogueTarget))
      faults.Add(directoryPath, "offset 1: " + EntryLabel(i, e) + ": not the message catalogue " +
                                    std::string(kCatalogueTarget));

    const std::int64_t first = at;
    std::int64_t bytes = 0;
    for (std::uint32_t c = 1; dataSound && c <= e.chunkCount; ++c) {
      std::string where = "offset " + std::to_string(at) + ": " + EntryLabel(i, e) + ": chunk " +
                          std::to_string(c) + " of " + std::to_string(e.chunkCount) + ": ";
      if (at + 2 > dataSize) {
        faults.Add(dataPath, where + "the data file ends before the chunk's length");
        dataSound = false;
        break;
      }
      unsigned char header[2];
      data.seekg(at);
      data.read(reinterpret_cast<char*>(header), 2);
      // The length is stored low byte first: the bytes 0x34 0x12 give 0x1234, or 4660.
      std::int64_t n = header[0] | (header[1] << 8);
      if (n > static_cast<std::int64_t>(kArchiveChunkMax)) {
        faults.Add(dataPath, where + "length " + std::to_string(n) + ", more than " +
                                 std::to_string(kArchiveChunkMax));
        dataSound = false;
        break;
      }
      // Example: a chunk at 100 with length 50 needs 152 bytes, so a data file of 140 bytes ends
      // 12 bytes too early.
      if (at + 2 + n > dataSize) {
        faults.Add(dataPath, where + "the data file ends " + std::to_string(at + 2 + n - dataSize) +
                                 " bytes before the chunk's end");
        dataSound = false;
        break;
      }
      // The position moves over the two length bytes as well, the entry's size does not count
      // them: chunks of 512 and 100 bytes move it by 616 and add 612.
      at += 2 + n;
      bytes += n;
    }
    std::printf("%5zu  %-60s %7u %12lld %12lld\n", i, Cp1252ToUtf8(e.name).c_str(),
                static_cast<unsigned>(e.chunkCount), static_cast<long long>(bytes),
                static_cast<long long>(first));
  }
  // Bytes left over are mentioned but are no fault. After a broken chunk the remainder would mean
  // nothing, so it is not printed.
  if (dataSound && at < dataSize)
    std::printf("%s: %lld bytes after the last chunk ignored\n", dataPath.c_str(),
                static_cast<long long>(dataSize - at));
  return faults.count == 0 ? 0 : 1;
}

}  // namespace kolva::tool
