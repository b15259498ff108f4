// Fuzz target: the bank list \WKOLVAD\TDB\bic.txt through the bank list rebuild. The input is the
// whole list; an empty input stands for a missing list (its folder \WKOLVAD\TDB is there).
//
// Checked: the rebuild returns with IoStatus 0 (2 without a list), the list unchanged and every
// file closed. The only reports are those of codes that came earlier in the list, one for each
// such entry, at location 2. The bank files are sound for the keyed checker: the data file holds
// one record per whole entry of 49 bytes, in list order, with status 0, the entry's code and name
// (length bytes cut to 8 and 27), in-use flag 0 and zeros after it; the index holds each distinct
// code once, and the engine finds every code at the record of its first entry.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "conversion/bank_rebuild.h"
#include "conversion/bankndb.h"
#include "conversion/engine_report.h"
#include "conversion/keyed_check.h"
#include "conversion/keyed_store.h"
#include "conversion/keyed_tree.h"
#include "fuzz_target.h"
#include "platform/io_result.h"
#include "shared/globals.h"
#include "support/temp_drive_map.h"

namespace {

using namespace kolva;
using fuzz::Require;

constexpr std::int32_t kLookupLocation = 130011;

struct Report {
  std::int32_t location;
  int textNumber;
  int kind;
};
std::vector<Report> reports;
void Note(std::int32_t location, int textNumber, int kind, int) {
  reports.push_back({location, textNumber, kind});
}

// A text field of a list entry or bank record: its characters, the length byte cut to width.
std::string Field(std::string_view bytes, std::size_t at, std::size_t width) {
  std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(bytes[at]), width);
  return std::string(bytes.substr(at + 1, length));
}

std::string Num(std::size_t v) {
  return std::to_string(v);
}

// Every distinct code is found in the index, at the record of its first entry.
void CheckLookups(const std::map<std::string, std::int32_t>& first) {
  KeyedEngine engine(kBankEngineConfig);
  LastOpOk = true;
  InitPageCache(engine, kLookupLocation);
  IndexFileHandle h;
  OpenIndexFile(engine, h, kBankIndexPath, kBankCodeLength, kLookupLocation, false);
  Require(LastOpOk && reports.empty(), "the rebuilt index did not open");
  for (const auto& [code, record] : first) {
    std::uint8_t key[1 + kBankCodeLength] = {static_cast<std::uint8_t>(code.size())};
    std::copy(code.begin(), code.end(), key + 1);
    std::int32_t found = 0;
    LookupKey(engine, h, found, KeyText{key, kBankCodeLength}, kLookupLocation);
    Require(LastOpOk && found == record,
            "code of entry " + Num(record) + " found at record " + Num(found));
  }
  Require(reports.empty(), "the engine reported damage in the rebuilt index");
  CloseIndexFile(engine, h, kLookupLocation);
  ClearIoResult();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string list(reinterpret_cast<const char*>(data), size);
  test::TempDriveMap drives("c");
  std::filesystem::create_directories(drives.Host('c', "WKOLVAD/MIT"));
  std::filesystem::create_directories(drives.Host('c', "WKOLVAD/TDB"));
  if (!list.empty()) drives.Put('c', "WKOLVAD/TDB/bic.txt", list);

  reports.clear();
  SetFileErrorReporter(Note);
  SetOpenMode(2);
  IoStatus = -1;
  const int descriptors = fuzz::OpenDescriptors();
  const bool whole = RebuildBankFile();
  Require(whole, "the rebuild of a readable list did not end whole");
  Require(fuzz::OpenDescriptors() == descriptors, "the rebuild left a file open");
  Require(IoResult() == 0, "a code left pending by the rebuild");
  Require(IoStatus == (list.empty() ? 2 : 0), "IoStatus " + std::to_string(IoStatus));
  if (!list.empty())
    Require(drives.Get('c', "WKOLVAD/TDB/bic.txt") == list, "the rebuild changed the list");

  // The entries as the list gives them, and the first entry of each code (record numbers from 1).
  const std::size_t entries = list.size() / kBankListEntrySize;
  std::map<std::string, std::int32_t> first;
  std::size_t repeats = 0;
  for (std::size_t i = 0; i < entries; ++i) {
    std::string_view entry = std::string_view(list).substr(i * kBankListEntrySize);
    if (!first.emplace(Field(entry, 0, kBankCodeLength), static_cast<std::int32_t>(i + 1)).second)
      ++repeats;
  }
  Require(reports.size() == repeats,
          Num(reports.size()) + " reports for " + Num(repeats) + " repeated codes");
  for (const Report& r : reports)
    Require(r.location == 2 && r.textNumber == 9939 && r.kind == 8,
            "report at location " + std::to_string(r.location));
  reports.clear();

  const std::string dataFile = drives.Get('c', "WKOLVAD/MIT/bankdat.dat");
  const KeyedCheck dataCheck = CheckDataFile(dataFile, 0, KeyedListing::None);
  Require(dataCheck.faults.empty(),
          "bankdat.dat: " + (dataCheck.faults.empty() ? std::string() : dataCheck.faults[0]));
  Require(dataFile.size() == (entries + 1) * kBankRecordSize,
          "bankdat.dat holds " + Num(dataFile.size()) + " bytes for " + Num(entries) + " entries");
  for (std::size_t i = 0; i < entries; ++i) {
    std::string_view entry = std::string_view(list).substr(i * kBankListEntrySize);
    std::string_view record = std::string_view(dataFile).substr((i + 1) * kBankRecordSize);
    const std::string what = "record " + Num(i + 1) + ": ";
    Require(record.substr(0, 4) == std::string(4, '\0'), what + "status not 0");
    Require(Field(record, 4, kBankCodeLength) == Field(entry, 0, kBankCodeLength) &&
                static_cast<std::uint8_t>(record[4]) <= kBankCodeLength,
            what + "not the entry's code");
    Require(Field(record, 13, 27) == Field(entry, 21, 27) &&
                static_cast<std::uint8_t>(record[13]) <= 27,
            what + "not the entry's name");
    Require(record.substr(kBankInUseOffset, kBankRecordSize - kBankInUseOffset) ==
                std::string(kBankRecordSize - kBankInUseOffset, '\0'),
            what + "in-use flag or the rest not zero");
  }

  const std::string index = drives.Get('c', "WKOLVAD/MIT/bankdat.ix1");
  const KeyedCheck indexCheck = CheckIndexFile(index, kBankCodeLength, false, KeyedListing::None);
  Require(indexCheck.faults.empty(),
          "bankdat.ix1: " + (indexCheck.faults.empty() ? std::string() : indexCheck.faults[0]));
  Require(indexCheck.entries == static_cast<std::int64_t>(first.size()),
          "bankdat.ix1 holds " + std::to_string(indexCheck.entries) + " entries for " +
              Num(first.size()) + " codes");
  CheckLookups(first);
  SetFileErrorReporter(nullptr);
  return 0;
}
