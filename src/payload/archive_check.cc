// Full check of the installation archive: directory record, entries and chunks.
#include "payload/archive_check.h"

#include <algorithm>

#include "payload/archive.h"
#include "platform/cp1252.h"
#include "platform/little_endian.h"
#include "platform/names.h"
#include "shared/catalogue_file.h"

namespace kolva {
namespace {

// Checks the directory record first, then follows the data stream entry by entry, gathering faults
// in a list instead of stopping at the first. Once a whole record is there, directory faults do
// not end the walk; the first data fault clears dataSound, which stops chunk reading for the later
// entries while their directory fields are still checked. One running offset ties the two inputs
// together: a chunk does not say which entry owns it, so its place follows only from the lengths
// before it.
std::string EntryLabel(const ArchiveListing& e) {
  return "entry " + std::to_string(e.number) + " (" + Cp1252ToUtf8(e.name) + ")";
}

}  // namespace

ArchiveCheck CheckArchive(std::string_view directory, std::string_view data) {
  ArchiveCheck c;
  auto fault = [&c](ArchiveFile file, std::string what) {
    c.faults.push_back({file, std::move(what)});
  };
  // Must come before the decoding, which takes no length and reads all 30 entries, up to byte 1 +
  // 30 * 63 = 1891.
  if (directory.size() < kArchiveDirectorySize) {
    fault(ArchiveFile::kDirectory, "is " + std::to_string(directory.size()) +
                                       " bytes, shorter than the " +
                                       std::to_string(kArchiveDirectorySize) + "-byte record");
    return c;
  }
  c.directoryRead = true;
  ArchiveDirectory dir;
  const auto* record = reinterpret_cast<const std::uint8_t*>(directory.data());
  DecodeArchiveDirectory(record, dir);
  if (dir.count == 0)
    fault(ArchiveFile::kDirectory, "offset 0: entry count 0: the archive names no file");
  if (dir.count > kArchiveMaxEntries)
    fault(ArchiveFile::kDirectory, "offset 0: entry count " + std::to_string(dir.count) +
                                       ", more than " + std::to_string(kArchiveMaxEntries));
  // A stored count of 200 is reported, yet the walk covers 30 entries and stays inside
  // dir.entries.
  const std::size_t count = std::min<std::size_t>(dir.count, kArchiveMaxEntries);

  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  const auto dataSize = static_cast<std::int64_t>(data.size());
  std::int64_t at = 0;
  c.dataSound = true;
  for (std::size_t i = 1; i <= count; ++i) {
    const ArchiveEntry& stored = dir.entries[i - 1];
    const std::size_t offset = ArchiveEntryOffset(i);
    // After a data fault the running offset stands still, so later named entries are listed with
    // the faulty chunk's offset and 0 bytes.
    ArchiveListing e{i, stored.name.str(), stored.chunkCount, 0, at};
    if (stored.rawNameLength > kArchiveNameMax)
      fault(ArchiveFile::kDirectory, "offset " + std::to_string(offset) + ": entry " +
                                         std::to_string(i) + ": name length " +
                                         std::to_string(stored.rawNameLength) + ", more than " +
                                         std::to_string(kArchiveNameMax));
    // An unnamed entry owns no chunks: whatever its stored chunk count, the offset stays for the
    // next named entry.
    if (e.name.empty()) {
      if (i == 1)
        fault(ArchiveFile::kDirectory,
              "offset " + std::to_string(offset) +
                  ": entry 1 has no name, so the setup would never start its program frame");
      c.entries.push_back(e);
      continue;
    }
    if (e.name[0] != '\\')
      fault(ArchiveFile::kDirectory, "offset " + std::to_string(offset + 1) + ": " + EntryLabel(e) +
                                         ": the name does not begin with a backslash");
    if (i == 1 && !SameAsciiName(e.name, kCatalogueTarget))
      fault(ArchiveFile::kDirectory, "offset " + std::to_string(offset) + ": " + EntryLabel(e) +
                                         ": not the message catalogue " +
                                         std::string(kCatalogueTarget));
    // The counter is wider than the 16-bit chunk count; at 65535 chunks a 16-bit one would wrap
    // and never pass the limit.
    for (std::uint32_t chunk = 1; c.dataSound && chunk <= e.chunks; ++chunk) {
      const std::string where = "offset " + std::to_string(at) + ": " + EntryLabel(e) + ": chunk " +
                                std::to_string(chunk) + " of " + std::to_string(e.chunks) + ": ";
      const auto header = static_cast<std::int64_t>(kArchiveChunkHeaderSize);
      // Ending exactly after the length is allowed here, since a last chunk of length 0 has no
      // content.
      if (at + header > dataSize) {
        fault(ArchiveFile::kData, where + "the data file ends before the chunk's length");
        c.dataSound = false;
        break;
      }
      const std::int64_t n = GetU16Le(bytes + at);
      if (n > static_cast<std::int64_t>(kArchiveChunkMax)) {
        fault(ArchiveFile::kData, where + "length " + std::to_string(n) + ", more than " +
                                      std::to_string(kArchiveChunkMax));
        c.dataSound = false;
        break;
      }
      // With a chunk at 100, length 500 and 550 bytes of data, 100 + 2 + 500 - 550 = 52 bytes are
      // missing.
      if (at + header + n > dataSize) {
        fault(ArchiveFile::kData, where + "the data file ends " +
                                      std::to_string(at + header + n - dataSize) +
                                      " bytes before the chunk's end");
        c.dataSound = false;
        break;
      }
      at += header + n;
      e.bytes += n;
    }
    c.entries.push_back(e);
  }
  // After a data fault this is the offset of the chunk that failed.
  c.dataUsed = at;
  return c;
}

}  // namespace kolva
