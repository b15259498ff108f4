// The member files checked before the conversion.
#include "conversion/member_check.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "conversion/keyed_check.h"
#include "conversion/keyed_store.h"
#include "conversion/mitdb.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "platform/little_endian.h"

namespace kolva {
namespace {

// Report locations of the failed opens of the passes (mitdb.h).
constexpr std::int32_t kDataUnreadableLoc = 50010;
constexpr std::int32_t kIndex1UnreadableLoc = 50012;
constexpr std::int32_t kIndex2UnreadableLoc = 50014;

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

// The result of opening the file for reading (it is closed again at once).
int OpenResult(std::string_view path, int recordLength) {
  File f;
  FileOpenForReading(f, path, static_cast<std::uint32_t>(recordLength));
  int code = IoResult();
  if (f.isOpen()) FileClose(f);
  ClearIoResult();
  return code;
}

void ReportUnreadable(std::int32_t loc, int code) {
  // The report takes its code from the engine, so the code is lent to it and reset afterwards.
  MemberEngine.EngineResult = static_cast<std::uint16_t>(code);
  ReportEngineError(MemberEngine, loc);
  MemberEngine.EngineResult = 0;
}

constexpr MemberFilesCheck kDamagedFiles{MemberFiles::kDamaged, 0, 0};

MemberFilesCheck NoMembers(std::int32_t loc, int code) {
  return {MemberFiles::kNoMembers, loc, static_cast<std::uint16_t>(code)};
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
  std::vector<std::string> dataFaults;
  std::size_t freeRecords = 0;
  if (noHeader) dataFaults.push_back("shorter than its header record");
  if (dataCode == 0 && !noHeader) {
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
    freeRecords = chain.chain.size();
  }
  if (data.isOpen()) FileClose(data);
  ClearIoResult();

  const bool dataMissing = dataCode == kIoFileNotFound;
  const bool index2Missing = index2Code == kIoFileNotFound;
  const bool dataUnreadable = dataCode != 0 && !dataMissing;
  const bool index2Unreadable = index2Code != 0 && !index2Missing;
  if (dataUnreadable || index2Unreadable) {
    if (dataUnreadable) ReportUnreadable(kDataUnreadableLoc, dataCode);
    if (index2Unreadable) ReportUnreadable(kIndex2UnreadableLoc, index2Code);
    return {MemberFiles::kUnreadable, 0, 0};
  }
  // No member file at all: the passes' first open, of mitdat.dat, fails.
  if (dataMissing && index2Missing) return NoMembers(kDataUnreadableLoc, kIoFileNotFound);

  if (index2Missing) {
    // Without mitdat.ix2 no member is visited: only a data file without members loses none, one
    // whose every record is on its free chain.
    if (!dataFaults.empty() || static_cast<std::int64_t>(freeRecords) != records - 1)
      return kDamagedFiles;
    const int index1Code = OpenResult(kMemberIndex1Path, IndexRecordLength(kMemberKey1Length));
    if (index1Code != 0) return NoMembers(kIndex1UnreadableLoc, index1Code);
    return NoMembers(kIndex2UnreadableLoc, kIoFileNotFound);
  }

  KeyedCheck ix2 = CheckIndexFile(index2, kMemberKey2Length, false, KeyedListing::None);
  if (!ix2.faults.empty()) return kDamagedFiles;
  // Without mitdat.dat only an index without entries leads to no member.
  if (dataMissing) {
    if (ix2.entries != 0) return kDamagedFiles;
    return NoMembers(kDataUnreadableLoc, kIoFileNotFound);
  }
  if (!dataFaults.empty()) return kDamagedFiles;
  // Every entry leads to a record of mitdat.dat.
  for (std::int32_t n : ix2.records)
    if (n < 1 || n >= records) return kDamagedFiles;
  return {MemberFiles::kSound, 0, 0};
}

}  // namespace kolva
