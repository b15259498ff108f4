// The member files checked before the conversion.
#include "conversion/member_check.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "conversion/keyed_check.h"
#include "conversion/keyed_store.h"
#include "conversion/mitdb.h"
#include "platform/cp1252_literal.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/little_endian.h"

namespace kolva {
namespace {

// Sorts the member data file and its second index into sound, absent, unreadable or damaged. The
// index is loaded into memory and checked there, while the data file stays open so its free chain
// can be followed record by record. Verdicts come in a fixed order: missing files, read errors,
// broken structure, then index entries outside the data file. Read errors also go through the
// shared member engine's report, whereas damage is only returned as text.
constexpr std::int32_t kDataUnreadableLoc = 50010;
constexpr std::int32_t kIndex2UnreadableLoc = 50014;

constexpr std::string_view kDataName = "mitdat.dat";
constexpr std::string_view kIndex2Name = "mitdat.ix2";

// The whole file into bytes; the result code of the open or the read (0: read whole).
int ReadWholeFile(std::string_view path, std::string& bytes) {
  File f;
  FileOpenForReading(f, path, 1);
  int code = IoResult();
  if (code != 0) return code;
  std::int64_t size = FileSize(f);
  // Record length 1 makes the size a byte count. Clearing here leaves the code fetched below to
  // the read alone, so an empty file yields 0 and an empty buffer.
  ClearIoResult();
  bytes.resize(static_cast<std::size_t>(size));
  if (size > 0) FileBlockRead(f, bytes.data(), size);
  code = IoResult();
  FileClose(f);
  ClearIoResult();
  return code;
}

void ReportUnreadable(std::int32_t loc, int code) {
  // The report takes its code from the engine, so the code is lent to it and reset afterwards.
  MemberEngine.EngineResult = static_cast<std::uint16_t>(code);
  ReportEngineError(MemberEngine, loc);
  MemberEngine.EngineResult = 0;
}

MemberFilesCheck Damaged(std::string damage) {
  return {MemberFiles::kDamaged, std::move(damage)};
}

std::string StructureDamaged(std::string_view name) {
  return std::string("der Aufbau von ") + std::string(name) + " ist fehlerhaft";
}

}  // namespace

MemberFilesCheck CheckMemberFiles() {
  // mitdat.ix2 is read whole; of mitdat.dat only the header and the records of its free chain, so
  // that the check costs little beside the passes over every member.
  std::string index2;
  const int index2Code = ReadWholeFile(kMemberIndex2Path, index2);
  File data;
  FileOpenForReading(data, kMemberDataPath, kMemberRecordSize);
  int dataCode = IoResult();
  std::array<std::uint8_t, kMemberRecordSize> record{};
  std::int64_t records = 0;
  bool noHeader = false;
  if (dataCode == 0) {
    records = FileSize(data);
    ClearIoResult();
    noHeader = records < 1;
    if (!noHeader) {
      FileRead(data, record.data());
      dataCode = IoResult();
    }
  }
  if (dataCode == 2 && index2Code == 2) return {MemberFiles::kAbsent, {}};
  if (dataCode == 2) return Damaged(std::string(kDataName) + " fehlt");
  if (index2Code == 2) return Damaged(std::string(kIndex2Name) + " fehlt");

  std::vector<std::string> dataFaults;
  if (noHeader) dataFaults.push_back("shorter than its header record");
  if (dataCode == 0 && !noHeader) {
    // Head and count are taken from the header before the callback reuses the same buffer for
    // chain records. A failed read stops the walk through dataCode, which is judged before the
    // faults, so an I/O error is not mistaken for damage.
    FreeChainCheck chain =
        CheckFreeChain(GetI32Le(&record[kHeaderFreeHead]), GetI32Le(&record[kHeaderFreeCount]),
                       records, [&](std::int32_t n, std::int32_t& link) {
                         FileSeek(data, n);
                         FileRead(data, record.data());
                         dataCode = IoResult();
                         link = GetI32Le(&record[kRecordStatus]);
                         return dataCode == 0;
                       });
    dataFaults = std::move(chain.faults);
  }
  if (data.isOpen()) FileClose(data);
  ClearIoResult();
  if (dataCode != 0 || index2Code != 0) {
    if (dataCode != 0) ReportUnreadable(kDataUnreadableLoc, dataCode);
    if (index2Code != 0) ReportUnreadable(kIndex2UnreadableLoc, index2Code);
    return {MemberFiles::kUnreadable, {}};
  }

  KeyedCheck ix2 = CheckIndexFile(index2, kMemberKey2Length, false, KeyedListing::None);
  if (!ix2.faults.empty()) return Damaged(StructureDamaged(kIndex2Name));
  if (!dataFaults.empty()) return Damaged(StructureDamaged(kDataName));
  // The header is record 0, so with 10 records an entry may name 1 to 9; 0 or 10 counts as damage.
  for (std::int32_t n : ix2.records)
    if (n < 1 || n >= records)
      return Damaged(std::string(kIndex2Name) + " verweist auf Satz " + std::to_string(n) +
                     " hinter dem Ende von " + std::string(kDataName));
  return {MemberFiles::kSound, {}};
}

}  // namespace kolva
