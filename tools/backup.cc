// kolva-tool backup: writes a backup set from a data folder by every rule of the encoding, and
// lists, verifies and extracts sets (formats in src/backup/backupset.h and setblock.h).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backupset.h"
#include "backup/setblock.h"
#include "backup/setcheck.h"
#include "backup/setwriter.h"
#include "conversion/bankndb.h"
#include "conversion/keyed_store.h"
#include "conversion/masterrecord.h"
#include "conversion/mitdb.h"
#include "platform/cp1252.h"
#include "platform/names.h"
#include "tool.h"

namespace kolva::tool {
namespace {

namespace fs = std::filesystem;

constexpr char kHelp[] =
    "usage: kolva-tool backup create DATADIR SETDIR NUMBER [--file NAME:SIZE:KEYED]... [--stamp "
    "S]\n"
    "       kolva-tool backup list SETDIR\n"
    "       kolva-tool backup verify SETDIR NUMBER\n"
    "       kolva-tool backup extract SETDIR NUMBER OUTDIR\n"
    "\n"
    "A backup set NUMBER (0..99999; the product numbers its sets 1..9999, the seed set is 0) is\n"
    "the two files SETDIR/MITnnnnn.W01 (the set header) and SETDIR/MITnnnnn.001 (the blocks).\n"
    "\n"
    "create   writes set NUMBER from every file of DATADIR, restored later as\n"
    "         \\WKOLVAD\\MIT\\ + the name in upper case; STAMM.DAT first, then the product's "
    "keyed\n"
    "         files, then the rest by name. The product's files are known:\n"
    "           STAMM.DAT 3024, MITDAT.DAT 507, MITDAT.IX1 481, MITDAT.IX2 187, MITDAT.IX3 593,\n"
    "           BANKDAT.DAT 52, BANKDAT.IX1 243 (all but STAMM.DAT keyed record files);\n"
    "         any other file needs --file NAME:SIZE:KEYED (record size, KEYED 1 for a keyed "
    "record\n"
    "         file whose first record is its 14-byte header, else 0), which also overrides a "
    "known\n"
    "         one. --stamp S stores the backup stamp S (default 0). At most 50 files; each file's\n"
    "         size must be a whole number of records.\n"
    "list     prints every set in SETDIR: its files' sizes and times, and the header's entries.\n"
    "verify   checks set NUMBER: every count and length inside its block, no length above the\n"
    "         record size, every rule of the encoding, at most 50 files, stored paths in\n"
    "         \\WKOLVAD\\MIT\\, block counts matching the data file. One line per fault naming "
    "the\n"
    "         file, entry or block and offset; status 1 for a damaged set.\n"
    "extract  decodes set NUMBER into OUTDIR, one file per entry as the restore rebuilds it.\n"
    "         A damaged set is reported as verify does, and nothing is written.\n";

struct FileKind {
  std::string_view name;  // upper case
  std::size_t recordSize;
  bool keyed;
};

// The product's data files in the order a set holds them; the master record comes first.
const FileKind kProductFiles[] = {
    {kMasterFileName, kMasterRecordSize, false},
    {"MITDAT.DAT", kMemberEngineConfig.largestRecordLength, true},
    {"MITDAT.IX1", static_cast<std::size_t>(IndexRecordLength(25)), true},
    {"MITDAT.IX2", static_cast<std::size_t>(IndexRecordLength(4)), true},
    {"MITDAT.IX3", static_cast<std::size_t>(IndexRecordLength(33)), true},
    {"BANKDAT.DAT", kBankEngineConfig.largestRecordLength, true},
    {"BANKDAT.IX1", static_cast<std::size_t>(IndexRecordLength(8)), true},
};

int Usage(const std::string& what) {
  std::fprintf(stderr, "kolva-tool backup: %s\n%s", what.c_str(), kHelp);
  return 2;
}

bool ParseNumber(const std::string& s, long low, long high, long* out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || errno != 0 || v < low || v > high) return false;
  *out = v;
  return true;
}

std::string SetFileName(std::uint32_t number, std::string_view extension) {
  return std::string(SetName(number).view()) + std::string(extension);
}

// A file mapped for reading; an empty file is an empty view.
class MappedFile {
 public:
  bool Open(const std::string& path, std::string* error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      *error = std::string("cannot open: ") + std::strerror(errno);
      return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && st.st_size > 0) {
      void* p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      ok = p != MAP_FAILED;
      if (ok) {
        base_ = p;
        size_ = static_cast<std::size_t>(st.st_size);
      }
    }
    close(fd);
    if (!ok) *error = "cannot be read as a plain file";
    return ok;
  }
  ~MappedFile() {
    if (base_) munmap(base_, size_);
  }
  std::string_view View() const { return {static_cast<const char*>(base_), size_}; }

 private:
  void* base_ = nullptr;
  std::size_t size_ = 0;
};

// ---- create ----

struct SourceFile {
  fs::path path;
  std::string upper;  // code page 1252, upper case
  std::size_t recordSize = 0;
  bool keyed = false;
  std::size_t order = 0;  // position in kProductFiles, or past them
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
  std::string stored(kDataFolder);
  stored += src.upper;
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

int Create(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  std::map<std::string, GivenKind> given;
  long stamp = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--file" || a == "--stamp") {
      if (i + 1 == args.size()) return Usage(a + " needs a value");
      std::string error;
      if (a == "--file" && !ParseFileOption(args[++i], given, &error)) return Usage(error);
      if (a == "--stamp" && !ParseNumber(args[++i], INT32_MIN, INT32_MAX, &stamp))
        return Usage("--stamp " + args[i] + ": not a 32-bit number");
    } else if (a.rfind("--", 0) == 0) {
      return Usage("unexpected option '" + a + "'");
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 3) return Usage("create needs DATADIR SETDIR NUMBER");
  long number = 0;
  if (!ParseNumber(positional[2], 0, kMaxSetNameNumber, &number))
    return Usage("NUMBER " + positional[2] + ": not a set number of 0 to 99999");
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
    src.order = std::size(kProductFiles);
    for (std::size_t k = 0; k < std::size(kProductFiles); ++k) {
      if (kProductFiles[k].name != src.upper) continue;
      src.order = k;
      src.recordSize = kProductFiles[k].recordSize;
      src.keyed = kProductFiles[k].keyed;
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

// ---- list ----

std::string TimeText(const fs::path& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "?";
  struct tm local;
  localtime_r(&st.st_mtime, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

void ListSet(std::uint32_t number, const std::optional<fs::path>& headerPath,
             const std::optional<fs::path>& dataPath) {
  std::printf("%s\n", SetName(number).str().c_str());
  std::string error;
  MappedFile data;
  bool haveData = dataPath && data.Open(dataPath->string(), &error);
  if (!dataPath)
    std::printf("  data file %s missing\n", SetFileName(number, kSetDataExtension).c_str());
  else if (!haveData)
    std::printf("  data file %s %s\n", dataPath->filename().c_str(), error.c_str());
  else
    std::printf("  data file %s: %zu bytes, %s\n", dataPath->filename().c_str(), data.View().size(),
                TimeText(*dataPath).c_str());
  MappedFile head;
  if (!headerPath) {
    std::printf("  header file %s missing\n", SetFileName(number, kSetHeaderExtension).c_str());
    return;
  }
  if (!head.Open(headerPath->string(), &error) || head.View().size() < kSetHeaderSize) {
    std::printf("  header file %s: %s\n", headerPath->filename().c_str(),
                error.empty() ? "shorter than 2408 bytes" : error.c_str());
    return;
  }
  SetHeader h;
  DecodeSetHeader(reinterpret_cast<const std::uint8_t*>(head.View().data()), h);
  std::printf("  header file %s: %u files, stamp %d, progress divisor %u\n",
              headerPath->filename().c_str(), h.fileCount, h.backupStamp, h.progressDivisor);
  std::string_view blocks = haveData ? data.View() : std::string_view();
  std::size_t block = 0;
  for (std::size_t i = 0; i < h.UsedEntries(); ++i) {
    const SetEntry& e = h.entries[i];
    std::uint64_t records = 0;
    bool counted = true;
    for (std::size_t b = 0; b < e.blockCount; ++b, ++block) {
      if ((block + 1) * kBlockSize > blocks.size()) {
        counted = false;
        continue;
      }
      records +=
          GetBlockU16(reinterpret_cast<const std::uint8_t*>(blocks.data()) + block * kBlockSize);
    }
    std::printf("  %2zu  %-40s  record size %5u  keyed %u  blocks %5u  records %s\n", i + 1,
                Cp1252ToUtf8(e.storedPath.view()).c_str(), e.recordSize, e.headerRecord,
                e.blockCount, counted ? std::to_string(records).c_str() : "?");
  }
}

int List(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage("list needs SETDIR");
  const fs::path dir = args[0];
  struct Files {
    std::optional<fs::path> header;
    std::optional<fs::path> data;
  };
  std::map<std::uint32_t, Files> sets;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    std::uint32_t number = 0;
    if (name.size() != kSetNameLength + 4 || !SetNumberOfName(name, number)) continue;
    std::string extension = NameKey(name.substr(kSetNameLength));
    if (extension == kSetHeaderExtension) sets[number].header = entry.path();
    if (extension == kSetDataExtension) sets[number].data = entry.path();
  }
  if (ec) return Fail(dir.string(), "cannot be read: " + ec.message());
  if (sets.empty()) std::printf("%s: no backup set\n", dir.c_str());
  for (const auto& [number, files] : sets) ListSet(number, files.header, files.data);
  return 0;
}

// ---- verify and extract ----

// The path of a set file in dir: the name as written, or one that differs only in case.
fs::path SetFileIn(const fs::path& dir, std::uint32_t number, std::string_view extension) {
  std::string wanted = SetFileName(number, extension);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (NameKey(entry.path().filename().string()) == wanted) return entry.path();
  return dir / wanted;
}

// Opens and checks set number of dir; prints one line per fault. Returns 0 for a sound set.
int OpenChecked(const std::vector<std::string>& args, MappedFile& head, MappedFile& data,
                SetCheck& check, fs::path& headerPath, fs::path& dataPath) {
  long number = 0;
  if (!ParseNumber(args[1], 0, kMaxSetNameNumber, &number))
    return Usage("NUMBER " + args[1] + ": not a set number of 0 to 99999");
  const fs::path dir = args[0];
  headerPath = SetFileIn(dir, static_cast<std::uint32_t>(number), kSetHeaderExtension);
  dataPath = SetFileIn(dir, static_cast<std::uint32_t>(number), kSetDataExtension);
  std::string error;
  if (!head.Open(headerPath.string(), &error)) return Fail(headerPath.string(), error);
  if (!data.Open(dataPath.string(), &error)) return Fail(dataPath.string(), error);
  check = CheckSet(head.View(), data.View());
  for (const SetFault& f : check.faults)
    Fail((f.file == SetFault::File::kHeader ? headerPath : dataPath).string(), f.what);
  return check.Sound() ? 0 : 1;
}

int Verify(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage("verify needs SETDIR NUMBER");
  MappedFile head, data;
  SetCheck check;
  fs::path headerPath, dataPath;
  if (int status = OpenChecked(args, head, data, check, headerPath, dataPath)) return status;
  std::uint64_t records = 0;
  for (std::uint64_t r : check.records) records += r;
  std::printf("%s: sound, %zu files, %llu records\n", dataPath.string().c_str(),
              check.header.UsedEntries(), static_cast<unsigned long long>(records));
  return 0;
}

int Extract(const std::vector<std::string>& args) {
  if (args.size() != 3) return Usage("extract needs SETDIR NUMBER OUTDIR");
  MappedFile head, data;
  SetCheck check;
  fs::path headerPath, dataPath;
  if (int status = OpenChecked(args, head, data, check, headerPath, dataPath)) {
    if (status == 1) std::fprintf(stderr, "kolva-tool: nothing extracted\n");
    return status;
  }
  const fs::path outDir = args[2];
  std::error_code ec;
  fs::create_directories(outDir, ec);
  const auto* blocks = reinterpret_cast<const std::uint8_t*>(data.View().data());
  std::size_t block = 0;
  std::vector<std::uint8_t> record(kMaxSetRecordSize);
  for (std::size_t i = 0; i < check.header.UsedEntries(); ++i) {
    const SetEntry& e = check.header.entries[i];
    std::string_view name;
    DataFileNameOf(e.storedPath.view(), name);  // the check has accepted every stored path
    const fs::path target = outDir / Cp1252ToUtf8(name);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    for (std::size_t b = 0; b < e.blockCount && out; ++b, ++block) {
      BlockDecoder d(blocks + block * kBlockSize, e.recordSize);
      while (d.Next(record.data()))
        out.write(reinterpret_cast<const char*>(record.data()), e.recordSize);
    }
    if (!out.flush()) return Fail(target.string(), "cannot be written");
    std::printf("%s: %llu records of %u bytes\n", target.string().c_str(),
                static_cast<unsigned long long>(check.records[i]), e.recordSize);
  }
  return 0;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return Usage("no action given");
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "create") return Create(rest);
  if (args[0] == "list") return List(rest);
  if (args[0] == "verify") return Verify(rest);
  if (args[0] == "extract") return Extract(rest);
  return Usage("unknown action '" + args[0] + "'");
}

}  // namespace

const Subcommand kBackup("backup", "write, list, verify and extract backup sets", kHelp, Run);

}  // namespace kolva::tool
