// kolva-tool pack: builds the installation archive (k_olvaD.000 and k_olvaD.dat) from a manifest.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "payload/archive.h"
#include "platform/cp1252.h"
#include "platform/little_endian.h"
#include "platform/names.h"
#include "shared/catalogue_file.h"
#include "tool.h"

namespace kolva::tool {
namespace {

// Turns a manifest into two files: one with the contents of the source files as length-prefixed
// chunks, back to back, and a fixed-size directory with the target names and chunk counts. The
// manifest is read and checked in full before an output is opened, so a bad line leaves an earlier
// archive untouched. The data goes out first and the directory last, because the chunk counts come
// from reading the sources. The directory is given names and counts but no offsets, so its entries
// must stay in the order of the chunks.
constexpr char kHelp[] =
    "usage: kolva-tool pack MANIFEST OUTDIR\n"
    "\n"
    "Writes OUTDIR/k_olvaD.000 (the directory) and OUTDIR/k_olvaD.dat (the chunks) from MANIFEST.\n"
    "\n"
    "MANIFEST (UTF-8) has one line per file: the target path on the installation drive, then the\n"
    "source file, separated by blanks; a field holding blanks is written in double quotes. Source\n"
    "paths are relative to the manifest's folder. Blank lines and lines starting with '#' are\n"
    "skipped. Example:\n"
    "\n"
    "  \\WKOLVAD\\TDB\\text.txt   text.txt\n"
    "  \"\\WKOLVAD\\Ratgeber für Vereinsbuchführung.pdf\"   docs/ratgeber.pdf\n"
    "\n"
    "Rules: at most 30 files; each target begins with a backslash and is at most 60 bytes in\n"
    "code page 1252; the first target is the message catalogue \\WKOLVAD\\TDB\\text.txt, which\n"
    "the setup loads right after writing it. Files are cut into chunks of 16384 bytes.\n";

struct ManifestEntry {
  std::size_t line = 0;
  std::string name;  // code page 1252
  std::filesystem::path source;
};

// Splits a manifest line into blank-separated fields, double quotes grouping blanks. False when a
// quote is not closed.
bool SplitFields(const std::string& line, std::vector<std::string>& fields) {
  fields.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string field;
    if (line[i] == '"') {
      std::size_t end = line.find('"', i + 1);
      if (end == std::string::npos) return false;
      field = line.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') field += line[i++];
    }
    fields.push_back(field);
  }
  return true;
}

// Reads and checks the manifest; on a fault prints the line and returns 1.
int ReadManifest(const std::string& manifestPath, std::vector<ManifestEntry>& entries) {
  std::ifstream in(manifestPath, std::ios::binary);
  if (!in) return Fail(manifestPath, "cannot be read");
  std::filesystem::path base = std::filesystem::path(manifestPath).parent_path();
  std::string text;
  std::size_t lineNumber = 0;
  std::vector<std::string> fields;
  while (std::getline(in, text)) {
    ++lineNumber;
    // The stream is binary, so a CRLF line still carries its '\r', which would otherwise end up in
    // the source path.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::string where = manifestPath + ":" + std::to_string(lineNumber);
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#') continue;
    if (!SplitFields(text, fields)) return Fail(where, "unclosed double quote");
    if (fields.size() != 2)
      return Fail(where, "expected a target path and a source file, found " +
                             std::to_string(fields.size()) + " fields");
    // Tested before the push, so the list never outgrows the directory's table.
    if (entries.size() == kArchiveMaxEntries)
      return Fail(where, "more than " + std::to_string(kArchiveMaxEntries) + " files");
    ManifestEntry e;
    e.line = lineNumber;
    std::size_t bad = 0;
    if (!Utf8ToCp1252(fields[0], e.name, &bad))
      return Fail(where, "target path has a character outside code page 1252 at byte " +
                             std::to_string(bad));
    // An empty name is possible here because a quoted empty field counts as a field; testing it
    // first keeps name[0] meaningful.
    if (e.name.empty() || e.name[0] != '\\')
      return Fail(where, "target path '" + fields[0] + "' does not begin with a backslash");
    // Measured after conversion: a letter such as ü counts as one byte here, though it takes two
    // in UTF-8.
    if (e.name.size() > kArchiveNameMax)
      return Fail(where, "target path '" + fields[0] + "' is " + std::to_string(e.name.size()) +
                             " bytes, more than " + std::to_string(kArchiveNameMax));
    if (entries.empty() && !SameAsciiName(e.name, kCatalogueTarget))
      return Fail(where, "the first file must be the message catalogue " +
                             std::string(kCatalogueTarget) + ", not '" + fields[0] + "'");
    // An absolute source path replaces base instead of being appended to it.
    e.source = base / fields[1];
    std::error_code ec;
    if (!std::filesystem::is_regular_file(e.source, ec))
      return Fail(where, "source file '" + e.source.string() + "' is not there");
    auto size = std::filesystem::file_size(e.source, ec);
    // The chunk count is stored in 16 bits. With chunks of 16384 bytes the limit is 65535 * 16384
    // = 1073725440 bytes.
    if (ec || size > std::uintmax_t{0xFFFF} * kArchiveChunkMax)
      return Fail(where, "source file '" + e.source.string() + "' is too large for 65535 chunks");
    entries.push_back(e);
  }
  if (entries.empty()) return Fail(manifestPath, "names no file");
  return 0;
}

int Pack(const std::string& manifestPath, const std::string& outDir) {
  std::vector<ManifestEntry> entries;
  if (int status = ReadManifest(manifestPath, entries); status != 0) return status;

  std::error_code ec;
  // The error code is not examined: if the folder could not be made, opening the data file below
  // fails and reports it.
  std::filesystem::create_directories(outDir, ec);
  std::string dataPath = outDir + "/" + std::string(kArchiveDataFile);
  std::string directoryPath = outDir + "/" + std::string(kArchiveDirectoryFile);
  std::ofstream data(dataPath, std::ios::binary | std::ios::trunc);
  if (!data) return Fail(dataPath, "cannot be written");

  ArchiveDirectory dir;
  dir.count = static_cast<std::uint8_t>(entries.size());
  std::vector<char> chunk(kArchiveChunkMax);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::ifstream source(entries[i].source, std::ios::binary);
    if (!source) return Fail(entries[i].source.string(), "cannot be read");
    std::uint32_t chunks = 0;
    // Each pass writes one chunk: a length header, then the bytes. A source of 40000 bytes gives
    // chunks of 16384, 16384 and 7232, so a count of 3; an empty source writes nothing and gets a
    // count of 0.
    for (;;) {
      source.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      std::streamsize n = source.gcount();
      if (n == 0) break;
      // The size was checked while reading the manifest, but the file may have grown since;
      // without this the cast to 16 bits below would wrap.
      if (++chunks > 0xFFFF) return Fail(entries[i].source.string(), "grew past 65535 chunks");
      std::uint8_t header[kArchiveChunkHeaderSize];
      PutU16Le(header, static_cast<std::uint16_t>(n));
      data.write(reinterpret_cast<const char*>(header), kArchiveChunkHeaderSize);
      data.write(chunk.data(), n);
    }
    // A normal end of file sets the fail bit as well, so only bad() tells a read error apart.
    if (source.bad()) return Fail(entries[i].source.string(), "cannot be read");
    dir.entries[i].name = entries[i].name;
    dir.entries[i].chunkCount = static_cast<std::uint16_t>(chunks);
  }
  // Closing flushes the buffered bytes, and stream errors stick, so this one test covers all the
  // writes above.
  data.close();
  if (!data) return Fail(dataPath, "cannot be written");

  std::string record(kArchiveDirectorySize, '\0');
  EncodeArchiveDirectory(dir, reinterpret_cast<std::uint8_t*>(record.data()));
  if (!WriteWholeFile(directoryPath, record)) return Fail(directoryPath, "cannot be written");
  return 0;
}

int Run(const std::vector<std::string>& args) {
  ToolArgs a;
  // The option table is empty, so an argument beginning with "--" is refused as unknown.
  if (int status = ReadToolArgs(args, {}, "pack", kHelp, a)) return status;
  if (a.words.size() != 2) return UsageError("pack", "expected MANIFEST OUTDIR", kHelp);
  return Pack(a.words[0], a.words[1]);
}

// Run is reached through this object, whose constructor receives it; nothing here calls it by
// name.
const Subcommand kPack("pack", "build the installation archive from a manifest", kHelp, Run);

}  // namespace
}  // namespace kolva::tool
