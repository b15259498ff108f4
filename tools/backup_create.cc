// kolva-tool backup create: a set from every file of a data folder, the product's files known by
// name, others by --file.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "backup.h"
#include "backup/backupset.h"
#include "backup/setblock.h"
#include "backup/setwriter.h"
#include "conversion/data_files.h"
#include "platform/cp1252.h"
#include "platform/names.h"
#include "tool.h"

namespace kolva::tool {
namespace {

namespace fs = std::filesystem;

struct SourceFile {
  fs::path path;
  std::string upper;  // code page 1252, upper case
  std::size_t recordSize = 0;
  bool keyed = false;
  std::size_t order = 0;  // position in kProductDataFiles, or past them
};

struct GivenKind {
  std::size_t recordSize = 0;
  bool keyed = false;
};

// --file NAME:SIZE:KEYED, keyed by the name in upper case (code page 1252).
bool ParseFileOption(const std::string& value, std::map<std::string, GivenKind>& given,
                     std::string* error) {
  std::size_t c2 = value.rfind(':');
  std::size_t c1 =
      c2 == std::string::npos || c2 == 0 ? std::string::npos : value.rfind(':', c2 - 1);
  long size = 0;
  long keyed = 0;
  if (c1 == std::string::npos || c1 == 0 ||
      !ParseNumber(value.substr(c1 + 1, c2 - c1 - 1), 1, 65535, &size) ||
      !ParseNumber(value.substr(c2 + 1), 0, 1, &keyed)) {
    *error = "--file " + value + ": expected NAME:SIZE:KEYED (SIZE 1..65535, KEYED 0 or 1)";
    return false;
  }
  std::string cp;
  if (!Utf8ToCp1252(value.substr(0, c1), cp)) {
    *error = "--file " + value + ": the name has a character outside code page 1252";
    return false;
  }
  given[NameKey(cp)] = GivenKind{static_cast<std::size_t>(size), keyed == 1};
  return true;
}

// Writes every record of one source file into the set.
int AddSourceFile(SetWriter& writer, const SourceFile& src) {
  const std::string stored = DataFilePath(src.upper);
  SetWriteStatus status =
      writer.BeginFile(stored, static_cast<std::uint16_t>(src.recordSize), src.keyed);
  std::ifstream in(src.path, std::ios::binary);
  if (!in) return Fail(src.path.string(), "cannot be read");
  std::vector<std::uint8_t> record(src.recordSize);
  while (status == SetWriteStatus::kOk && in.read(reinterpret_cast<char*>(record.data()),
                                                  static_cast<std::streamsize>(record.size())))
    status = writer.AddRecord(record.data());
  if (status == SetWriteStatus::kOk) status = writer.EndFile();
  if (status != SetWriteStatus::kOk) return Fail(src.path.string(), DescribeSetWriteStatus(status));
  return 0;
}

}  // namespace

int BackupCreate(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  std::map<std::string, GivenKind> given;
  long stamp = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--file" || a == "--stamp") {
      if (i + 1 == args.size()) return BackupUsage(a + " needs a value");
      std::string error;
      if (a == "--file" && !ParseFileOption(args[++i], given, &error)) return BackupUsage(error);
      if (a == "--stamp" && !ParseNumber(args[++i], INT32_MIN, INT32_MAX, &stamp))
        return BackupUsage("--stamp " + args[i] + ": not a 32-bit number");
    } else if (a.rfind("--", 0) == 0) {
      return BackupUsage("unexpected option '" + a + "'");
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 3) return BackupUsage("create needs DATADIR SETDIR NUMBER");
  long number = 0;
  if (!ParseNumber(positional[2], 0, kMaxSetNameNumber, &number))
    return BackupUsage("NUMBER " + positional[2] + ": not a set number of 0 to 99999");
  const fs::path dataDir = positional[0];
  const fs::path setDir = positional[1];

  std::error_code ec;
  std::vector<SourceFile> sources;
  for (const auto& entry : fs::directory_iterator(dataDir, ec)) {
    if (!entry.is_regular_file()) continue;
    SourceFile src;
    src.path = entry.path();
    std::string cp;
    if (!Utf8ToCp1252(src.path.filename().string(), cp))
      return Fail(src.path.string(), "name has a character outside code page 1252");
    src.upper = NameKey(cp);
    // The restore writes the master record under this name: a set holding it is damaged.
    if (src.upper == NameKey(kMasterRestoringName))
      return Fail(src.path.string(), "the name the restore writes the master record under");
    src.order = std::size(kProductDataFiles);
    if (const ProductDataFile* known = FindProductDataFile(src.upper)) {
      src.order = static_cast<std::size_t>(known - kProductDataFiles);
      src.recordSize = known->recordSize;
      src.keyed = known->keyed;
    }
    if (auto it = given.find(src.upper); it != given.end()) {
      src.recordSize = it->second.recordSize;
      src.keyed = it->second.keyed;
    }
    if (src.recordSize == 0)
      return Fail(src.path.string(),
                  "not one of the product's files: give its record size with --file "
                  "NAME:SIZE:KEYED");
    std::uintmax_t size = entry.file_size();
    if (size % src.recordSize != 0)
      return Fail(src.path.string(), "size " + std::to_string(size) +
                                         " bytes is not a whole number of " +
                                         std::to_string(src.recordSize) + "-byte records");
    sources.push_back(src);
  }
  if (ec) return Fail(dataDir.string(), "cannot be read: " + ec.message());
  std::sort(sources.begin(), sources.end(), [](const SourceFile& a, const SourceFile& b) {
    return a.order != b.order ? a.order < b.order : a.upper < b.upper;
  });
  if (sources.size() > kMaxSetFiles)
    return Fail(dataDir.string(), "holds " + std::to_string(sources.size()) +
                                      " files; a set holds at most " +
                                      std::to_string(kMaxSetFiles));

  fs::create_directories(setDir, ec);
  const auto number32 = static_cast<std::uint32_t>(number);
  const fs::path dataPath = setDir / SetFileName(number32, kSetDataExtension);
  const fs::path headerPath = setDir / SetFileName(number32, kSetHeaderExtension);
  std::ofstream data(dataPath, std::ios::binary | std::ios::trunc);
  if (!data) return Fail(dataPath.string(), "cannot be created");
  std::uint64_t blocks = 0;
  SetWriter writer(
      [&](const std::uint8_t* block) {
        ++blocks;
        return static_cast<bool>(data.write(reinterpret_cast<const char*>(block), kBlockSize));
      },
      static_cast<std::int32_t>(stamp));
  auto discard = [&] {
    data.close();
    fs::remove(dataPath, ec);
    fs::remove(headerPath, ec);
  };
  for (const SourceFile& src : sources) {
    if (AddSourceFile(writer, src) != 0) {
      discard();
      return 1;
    }
  }
  SetHeader header;
  if (writer.Finish(header) != SetWriteStatus::kOk || !data.flush()) {
    discard();
    return Fail(dataPath.string(), "cannot be written");
  }
  data.close();
  std::vector<std::uint8_t> record(kSetHeaderSize);
  EncodeSetHeader(header, record.data());
  std::ofstream head(headerPath, std::ios::binary | std::ios::trunc);
  if (!head.write(reinterpret_cast<const char*>(record.data()),
                  static_cast<std::streamsize>(record.size())) ||
      !head.flush()) {
    discard();
    return Fail(headerPath.string(), "cannot be written");
  }
  std::printf("%s: %zu files, %llu blocks\n", SetName(number32).str().c_str(), sources.size(),
              static_cast<unsigned long long>(blocks));
  return 0;
}

}  // namespace kolva::tool
