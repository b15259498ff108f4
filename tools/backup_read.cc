// kolva-tool backup list, verify and extract: sets read back, trusting none of their bytes.
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backup.h"
#include "backup/backupset.h"
#include "backup/setblock.h"
#include "backup/setcheck.h"
#include "conversion/data_files.h"
#include "platform/cp1252.h"
#include "platform/names.h"
#include "tool.h"

namespace kolva::tool {
namespace {

namespace fs = std::filesystem;

// Reads backup sets back, to describe them or to rebuild their files. Listing decodes the header
// and the count at the start of each block, and still prints what it can when one of the two files
// is absent. Verify and extract first go through OpenChecked, which maps both files into the
// caller's objects and runs the checker; extract decodes blocks only after a zero status. Header
// and data are tied by order alone: the entries' block counts, added up in entry order, tell where
// each file's blocks begin.
std::string TimeText(const fs::path& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "?";
  struct tm local;
  localtime_r(&st.st_mtime, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Works without the checker, so it must hold for any header and data contents. Missing or
// unreadable files become lines of the listing and not a failure status, so the sets after this
// one are still printed.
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
  // The decoder gets a bare pointer without a length, so the size test above must come first.
  // Bytes past kSetHeaderSize are not passed over as an error; the listing just ignores them.
  DecodeSetHeader(reinterpret_cast<const std::uint8_t*>(head.View().data()), h);
  // fileCount is printed as stored, while the loop below is bounded by UsedEntries().
  std::printf("  header file %s: %u files, stamp %d, progress divisor %u\n",
              headerPath->filename().c_str(), h.fileCount, h.backupStamp, h.progressDivisor);
  // Without a data file the view is empty, so an entry that names blocks shows "?" for its
  // records.
  std::string_view blocks = haveData ? data.View() : std::string_view();
  // Counts across all entries and is not reset per entry, since the blocks of one file follow
  // those of the file before.
  std::size_t block = 0;
  for (std::size_t i = 0; i < h.UsedEntries(); ++i) {
    const SetEntry& e = h.entries[i];
    std::uint64_t records = 0;
    bool counted = true;
    for (std::size_t b = 0; b < e.blockCount; ++b, ++block) {
      // With a data file of 2 blocks and entries of 1 and 2 blocks, the first entry reads block 0,
      // the second reads block 1 and finds block 2 past the end, so its count prints as "?". The
      // loop goes on after that, which keeps the block index right for later entries.
      if ((block + 1) * kBlockSize > blocks.size()) {
        counted = false;
        continue;
      }
      // A block begins with its record count as a 16-bit number, so no record has to be decoded to
      // add them up.
      records +=
          GetBlockU16(reinterpret_cast<const std::uint8_t*>(blocks.data()) + block * kBlockSize);
    }
    std::printf("  %2zu  %-40s  record size %5u  keyed %u  blocks %5u  records %s\n", i + 1,
                Cp1252ToUtf8(e.storedPath.view()).c_str(), e.recordSize, e.headerRecord,
                e.blockCount, counted ? std::to_string(records).c_str() : "?");
  }
}

}  // namespace

int BackupList(const std::vector<std::string>& args) {
  ToolArgs a;
  if (int status = ReadBackupArgs(args, {}, a)) return status;
  if (a.words.size() != 1) return BackupUsage("list needs SETDIR");
  const fs::path dir = a.words[0];
  struct Files {
    std::optional<fs::path> header;
    std::optional<fs::path> data;
  };
  // Pairs the two files of a set whatever order the folder yields them in; the map then lists the
  // sets by rising number.
  std::map<std::uint32_t, Files> sets;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    std::uint32_t number = 0;
    // Only an 8-character set name plus a 4-character extension passes, such as MIT00012.W01. The
    // length test also makes the substr below valid.
    if (name.size() != kSetNameLength + 4 || !SetNumberOfName(name, number)) continue;
    // NameKey folds the case, so "mit00012.w01" is found as well.
    std::string extension = NameKey(name.substr(kSetNameLength));
    if (extension == kSetHeaderExtension) sets[number].header = entry.path();
    if (extension == kSetDataExtension) sets[number].data = entry.path();
  }
  // If the folder cannot be opened, the loop runs zero times and ec holds the reason. Testing it
  // before sets.empty() keeps that from being reported as a folder without sets.
  if (ec) return Fail(dir.string(), "cannot be read: " + ec.message());
  if (sets.empty()) std::printf("%s: no backup set\n", dir.c_str());
  for (const auto& [number, files] : sets) ListSet(number, files.header, files.data);
  return 0;
}

namespace {

// The path of a set file in dir: the name as written, or one that differs only in case.
fs::path SetFileIn(const fs::path& dir, std::uint32_t number, std::string_view extension) {
  std::string wanted = SetFileName(number, extension);
  std::error_code ec;
  // An unreadable folder also ends up at the fallback path below, and opening that path then
  // reports the error to the user.
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (NameKey(entry.path().filename().string()) == wanted) return entry.path();
  return dir / wanted;
}

// Opens and checks set number of dir with the restore's checker: one line per note on stdout, one
// per fault on stderr. Returns 0 for a sound set, 1 for a damaged one (or a file that cannot be
// read), 2 for wrong usage.
int OpenChecked(const std::vector<std::string>& words, MappedFile& head, MappedFile& data,
                SetCheck& check, fs::path& headerPath, fs::path& dataPath) {
  // Callers must have checked the word count: words[0] is SETDIR and words[1] is NUMBER.
  std::uint32_t number = 0;
  if (!ParseSetNumber(words[1], number)) return 2;
  const fs::path dir = words[0];
  headerPath = SetFileIn(dir, number, kSetHeaderExtension);
  dataPath = SetFileIn(dir, number, kSetDataExtension);
  std::string error;
  if (!head.Open(headerPath.string(), &error)) return Fail(headerPath.string(), error);
  if (!data.Open(dataPath.string(), &error)) return Fail(dataPath.string(), error);
  // The maps belong to the caller, so the block bytes stay readable after this function returns.
  check = CheckSet(head.View(), data.View());
  auto pathOf = [&](const SetFault& f) {
    return (f.file == SetFault::File::kHeader ? headerPath : dataPath).string();
  };
  for (const SetFault& n : check.notes)
    std::printf("%s: note: %s\n", pathOf(n).c_str(), n.what.c_str());
  // The restore the setup starts refuses a sound set without the master record.
  if (check.Sound() && !NamesMasterRecord(check.header))
    std::printf(
        "%s: note: no entry names the master record %s%s: the setup does not restore "
        "this set\n",
        headerPath.string().c_str(), std::string(kDataFolder).c_str(),
        std::string(kMasterFileName).c_str());
  // Fail's result is dropped here so that every fault gets its line; the closing Fail supplies the
  // status.
  for (const SetFault& f : check.faults) Fail(pathOf(f), f.what);
  if (check.Sound()) return 0;
  return Fail(SetFileName(number, ""), "damaged: the restore refuses this set");
}

}  // namespace

int BackupVerify(const std::vector<std::string>& args) {
  ToolArgs a;
  if (int status = ReadBackupArgs(args, {}, a)) return status;
  if (a.words.size() != 2) return BackupUsage("verify needs SETDIR NUMBER");
  MappedFile head, data;
  SetCheck check;
  fs::path headerPath, dataPath;
  // Any nonzero status has already been explained on stderr, so from here on the set is sound.
  if (int status = OpenChecked(a.words, head, data, check, headerPath, dataPath)) return status;
  std::uint64_t records = 0;
  // records holds one count per entry; the sum is the total for the set.
  for (std::uint64_t r : check.records) records += r;
  std::string verdict = "sound";
  if (!check.notes.empty())
    verdict += ", with " + std::to_string(check.notes.size()) +
               (check.notes.size() == 1 ? " note" : " notes");
  std::printf("%s: %s, %zu files, %llu records\n", dataPath.string().c_str(), verdict.c_str(),
              check.header.UsedEntries(), static_cast<unsigned long long>(records));
  return 0;
}

int BackupExtract(const std::vector<std::string>& args) {
  ToolArgs a;
  if (int status = ReadBackupArgs(args, {}, a)) return status;
  if (a.words.size() != 3) return BackupUsage("extract needs SETDIR NUMBER OUTDIR");
  MappedFile head, data;
  SetCheck check;
  fs::path headerPath, dataPath;
  if (int status = OpenChecked(a.words, head, data, check, headerPath, dataPath)) {
    // Status 1 covers both a damaged set and an unreadable file. Status 2 has printed the usage
    // instead. OUTDIR is created only after this point.
    if (status == 1) std::fprintf(stderr, "kolva-tool: nothing extracted\n");
    return status;
  }
  const fs::path outDir = a.words[2];
  std::error_code ec;
  // The error code is not looked at: if the folder could not be made, opening the first target
  // fails and is reported there.
  fs::create_directories(outDir, ec);
  const auto* blocks = reinterpret_cast<const std::uint8_t*>(data.View().data());
  // Runs on from entry to entry: if the first names 3 blocks, the second starts at byte 3 *
  // kBlockSize. There is no bounds test here because the check refuses a data file shorter than
  // its blocks.
  std::size_t block = 0;
  // One buffer serves all entries, so it must be at least as long as the largest record size the
  // check accepts.
  std::vector<std::uint8_t> record(kMaxRestoredRecordSize);
  for (std::size_t i = 0; i < check.header.UsedEntries(); ++i) {
    const SetEntry& e = check.header.entries[i];
    std::string_view name;
    DataFileNameOf(e.storedPath.view(), name);  // the check has accepted every stored path
    // As the restore: the blocks the entry names, each record its stored bytes and zeros.
    const fs::path target = outDir / Cp1252ToUtf8(name);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    // Testing out stops the decoding after a failed open or write; the flush below then turns that
    // into the error status.
    for (std::size_t b = 0; b < e.blockCount && out; ++b, ++block) {
      // Each block gets a fresh decoder, so no decoding state passes from one block to the next.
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

}  // namespace kolva::tool
