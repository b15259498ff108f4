// The product's data files: the files of the data folder \WKOLVAD\MIT\ that hold a club's data,
// which a backup set carries and a restore writes back.
//
//   NAME         RECORD SIZE                                   KEYED
//   STAMM.DAT    3024, the master record (masterrecord.h)      no
//   MITDAT.DAT   507, the member records (mitdb.h)             yes
//   MITDAT.IX1   index records of key length 25                yes
//   MITDAT.IX2   index records of key length 4                 yes
//   MITDAT.IX3   index records of key length 33                yes
//   BANKDAT.DAT  52, the bank records (bankndb.h)              yes
//   BANKDAT.IX1  index records of key length 8                 yes
//
// A keyed file is a file of the keyed record engine (keyed_store.h): its first record holds the
// 14-byte file header. Every record size follows from the constants the engine opens the files
// with, so a set always carries the files in the shape the product reads them in. Names are in
// upper case, as a set stores them, and compare in any case (platform/names.h); the engine opens
// the same files under lower-case paths. The table's order is the order a set holds the files
// in: the master record first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "conversion/bankndb.h"
#include "conversion/keyed_store.h"
#include "conversion/mitdb.h"
#include "shared/globals.h"
#include "shared/masterfields.h"

namespace kolva {

inline constexpr std::string_view kDataFolder = "\\WKOLVAD\\MIT\\";
static_assert(kDataFolder.starts_with(kProductFolder));
inline constexpr std::string_view kMasterFileName = "STAMM.DAT";

struct ProductDataFile {
  std::string_view name;   // upper case
  std::size_t recordSize;  // bytes of each record
  bool keyed;              // a keyed record file: its first record is the file header
};

inline constexpr ProductDataFile kProductDataFiles[] = {
    {kMasterFileName, kMasterRecordSize, false},
    {"MITDAT.DAT", kMemberEngineConfig.largestRecordLength, true},
    {"MITDAT.IX1", static_cast<std::size_t>(IndexRecordLength(kMemberKey1Length)), true},
    {"MITDAT.IX2", static_cast<std::size_t>(IndexRecordLength(kMemberKey2Length)), true},
    {"MITDAT.IX3", static_cast<std::size_t>(IndexRecordLength(kMemberKey3Length)), true},
    {"BANKDAT.DAT", kBankEngineConfig.largestRecordLength, true},
    {"BANKDAT.IX1", static_cast<std::size_t>(IndexRecordLength(kBankCodeLength)), true},
};

// The path of the file name in the data folder: kDataFolder + name.
std::string DataFilePath(std::string_view name);

// The entry of kProductDataFiles that name (a file name, any case) names; nullptr for any other
// name.
const ProductDataFile* FindProductDataFile(std::string_view name);

}  // namespace kolva
