// DataFilePath and FindProductDataFile; the engine's paths of the data files checked against the
// table.
#include "conversion/data_files.h"

#include "conversion/masterrecord.h"
#include "platform/names.h"

namespace kolva {
namespace {

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when path is the data folder and then name, in any case (the names are ASCII).
constexpr bool IsDataFilePath(std::string_view path, std::string_view name) {
  if (path.size() != kDataFolder.size() + name.size()) return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    char want = i < kDataFolder.size() ? kDataFolder[i] : name[i - kDataFolder.size()];
    if (AsciiUpper(path[i]) != AsciiUpper(want)) return false;
  }
  return true;
}

// The engine opens the files the table names.
static_assert(IsDataFilePath(kMasterFilePath, kProductDataFiles[0].name));
static_assert(IsDataFilePath(kMemberDataPath, kProductDataFiles[1].name));
static_assert(IsDataFilePath(kMemberIndex1Path, kProductDataFiles[2].name));
static_assert(IsDataFilePath(kMemberIndex2Path, kProductDataFiles[3].name));
static_assert(IsDataFilePath(kMemberIndex3Path, kProductDataFiles[4].name));
static_assert(IsDataFilePath(kBankDataPath, kProductDataFiles[5].name));
static_assert(IsDataFilePath(kBankIndexPath, kProductDataFiles[6].name));

}  // namespace

std::string DataFilePath(std::string_view name) {
  std::string path(kDataFolder);
  path += name;
  return path;
}

const ProductDataFile* FindProductDataFile(std::string_view name) {
  const std::string key = NameKey(name);
  for (const ProductDataFile& file : kProductDataFiles)
    if (file.name == key) return &file;
  return nullptr;
}

}  // namespace kolva
