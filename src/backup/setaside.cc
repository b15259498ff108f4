// DataFolderHoldsData and SetAsideReplacedFiles.
#include "backup/setaside.h"

#include <set>
#include <vector>

#include "conversion/data_files.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/names.h"
#include "platform/search.h"

namespace kolva {
namespace {

// Plain files only, hidden and system ones too.
constexpr int kPlainFiles = kFaReadOnly | kFaHidden | kFaSysFile | kFaArchive;

// The first \WKOLVAD\MITALT.nnn that does not exist, made; "" when none can be made.
std::string MakeKeptDataFolder() {
  for (int n = 1; n <= kMaxKeptDataFolders; ++n) {
    std::string folder(kKeptDataFolderStem);
    folder += static_cast<char>('0' + n / 100);
    folder += static_cast<char>('0' + n / 10 % 10);
    folder += static_cast<char>('0' + n % 10);
    MakeDir(folder);
    int code = IoResult();
    if (code == kIoOk) return folder;
    if (code != kIoAlreadyExists) return "";
  }
  return "";
}

}  // namespace

bool DataFolderHoldsData() {
  bool found = false;
  bool ownLeftovers = false;
  SearchRec rec;
  std::string pattern = DataFilePath("*.*");
  int r = FindFirst(pattern, kPlainFiles, rec);
  // A folder that cannot be searched may hold data: the user is asked.
  if (r != kIoOk && r != kIoFileNotFound && r != kIoPathNotFound && r != kIoNoMoreFiles)
    found = true;
  for (; r == kIoOk; r = FindNext(rec)) {
    if (rec.attr & kFaDirectory) continue;
    found = true;
    if (NameKey(rec.name) == NameKey(kMasterRestoringName)) ownLeftovers = true;
  }
  FindClose(rec);
  ClearIoResult();
  return found && !ownLeftovers;
}

bool SetAsideReplacedFiles(const SetHeader& header, std::string& folder) {
  folder.clear();
  // The names to move, each once (names compare in any case).
  std::vector<std::string> names;
  std::set<std::string> seen;
  auto take = [&](std::string_view name) {
    if (!seen.insert(NameKey(name)).second) return;
    if (FileExists(DataFilePath(name))) names.emplace_back(name);
  };
  take(kMasterFileName);
  for (std::size_t i = 0; i < header.UsedEntries(); ++i) {
    std::string_view name;
    if (DataFileNameOf(header.entries[i].storedPath.view(), name)) take(name);
  }
  if (names.empty()) return true;

  folder = MakeKeptDataFolder();
  ClearIoResult();
  if (folder.empty()) return false;
  std::size_t moved = 0;
  for (; moved < names.size(); ++moved) {
    RenameFile(DataFilePath(names[moved]), folder + "\\" + names[moved]);
    if (IoResult() != kIoOk) break;
  }
  if (moved == names.size()) return true;
  while (moved-- > 0) {
    RenameFile(folder + "\\" + names[moved], DataFilePath(names[moved]));
    ClearIoResult();
  }
  RemoveDir(folder);
  ClearIoResult();
  return false;
}

}  // namespace kolva
