// DataFolderHoldsData, SetAsideReplacedFiles and PutBackKeptData.
#include "backup/setaside.h"

#include <set>

#include "conversion/data_files.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/names.h"
#include "platform/own_files.h"
#include "platform/search.h"

namespace kolva {
namespace {

// Plain files only, hidden and system ones too.
constexpr int kPlainFiles = kFaReadOnly | kFaHidden | kFaSysFile | kFaArchive;
// Spellings of one name a host may keep side by side that are moved aside; a name still found
// after that many moves is not moved, and the restore is refused.
constexpr int kMaxSpellings = 8;

enum class Lookup { kAbsent, kPresent, kFolder, kUnknown };

// Looks the name up in the data folder as every file operation does: the spelling given first,
// then any other case. spelling: the path in the spelling found on disk.
Lookup LookUp(std::string_view name, std::string& spelling) {
  ResolvedPath r;
  if (ResolvePath(DataFilePath(name), r) != kIoOk) return Lookup::kUnknown;
  if (!r.exists) return Lookup::kAbsent;
  spelling = r.winPath;
  return r.isDir ? Lookup::kFolder : Lookup::kPresent;
}

std::string KeptDataFolderName(int n) {
  std::string folder(kKeptDataFolderStem);
  folder += static_cast<char>('0' + n / 100);
  folder += static_cast<char>('0' + n / 10 % 10);
  folder += static_cast<char>('0' + n % 10);
  return folder;
}

// The next \WKOLVAD\MITALT.nnn that does not exist, made; "" when none can be made.
std::string MakeKeptDataFolder(int& next) {
  for (; next <= kMaxKeptDataFolders; ++next) {
    std::string folder = KeptDataFolderName(next);
    MakeDir(folder);
    int code = IoResult();
    if (code == kIoOk) return folder;
    if (code != kIoAlreadyExists) return "";
  }
  return "";
}

std::string_view LastName(std::string_view path) {
  return path.substr(path.find_last_of('\\') + 1);
}

}  // namespace

bool DataFolderHoldsData() {
  std::string spelling;
  for (const ProductDataFile& file : kProductDataFiles) {
    switch (LookUp(file.name, spelling)) {
      case Lookup::kUnknown:
      case Lookup::kFolder:
        return true;
      case Lookup::kPresent:
        if (!IsOwnFile(spelling)) return true;
        break;
      case Lookup::kAbsent:
        break;
    }
  }
  // Any other file: the set may carry it (the product keeps more files than the table names).
  bool found = false;
  SearchRec rec;
  int r = FindFirst(DataFilePath("*.*"), kPlainFiles, rec);
  if (r != kIoOk && r != kIoFileNotFound && r != kIoNoMoreFiles &&
      !(r == kIoPathNotFound && !DirectoryExists(kDataFolder)))
    found = true;
  for (; r == kIoOk && !found; r = FindNext(rec)) {
    if (rec.attr & kFaDirectory) continue;
    if (!IsOwnFile(DataFilePath(rec.name))) found = true;
  }
  FindClose(rec);
  ClearIoResult();
  return found;
}

bool SetAsideReplacedFiles(const SetHeader& header, KeptData& kept) {
  kept = {};
  // The names to move, each once (names compare in any case).
  std::vector<std::string_view> names;
  std::set<std::string> seen;
  auto take = [&](std::string_view name) {
    if (seen.insert(NameKey(name)).second) names.push_back(name);
  };
  take(kMasterFileName);
  take(kMasterRestoringName);
  for (std::size_t i = 0; i < header.UsedEntries(); ++i) {
    std::string_view name;
    if (DataFileNameOf(header.entries[i].storedPath.view(), name)) take(name);
  }

  int nextFolder = 1;
  bool ok = true;
  for (std::string_view name : names) {
    // Each move takes one spelling out of the folder; the lookup then finds the next one.
    int spellings = 0;
    for (;;) {
      std::string from;
      Lookup found = LookUp(name, from);
      if (found == Lookup::kAbsent) break;
      // A folder of the name is no file to keep, and no file can be restored in its place.
      if (found != Lookup::kPresent || spellings == kMaxSpellings) {
        ok = false;
        break;
      }
      // The k-th spelling of a name goes into the k-th folder.
      if (static_cast<std::size_t>(spellings) == kept.folders.size()) {
        std::string folder = MakeKeptDataFolder(nextFolder);
        if (folder.empty()) {
          ok = false;
          break;
        }
        kept.folders.push_back(folder);
      }
      std::string to = kept.folders[spellings] + "\\" + std::string(LastName(from));
      RenameFile(from, to);
      if (IoResult() != kIoOk) {
        ok = false;
        break;
      }
      kept.moves.push_back({from, to});
      ++spellings;
    }
    if (!ok) break;
  }
  ClearIoResult();
  if (ok) return true;
  PutBackKeptData(kept);
  return false;
}

bool NameIsFree(std::string_view path) {
  ResolvedPath r;
  return ResolvePath(path, r) == kIoOk && !r.exists;
}

bool PutBackKeptData(KeptData& kept) {
  while (!kept.moves.empty()) {
    const KeptData::Move& move = kept.moves.back();
    RenameFile(move.to, move.from);
    if (IoResult() != kIoOk) break;
    kept.moves.pop_back();
  }
  ClearIoResult();
  if (!kept.moves.empty()) return false;
  for (const std::string& folder : kept.folders) RemoveDir(folder);
  ClearIoResult();
  kept.folders.clear();
  return true;
}

}  // namespace kolva
