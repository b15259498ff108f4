// Writing a backup set by every rule of its encoding (formats in backupset.h and setblock.h).
//
//   SetWriter writer(sink);                 // sink takes each finished 12288-byte block in order
//   writer.BeginFile("\\WKOLVAD\\MIT\\STAMM.DAT", 3024, false);
//   writer.AddRecord(record);               // as often as the file has records
//   writer.EndFile();
//   ...                                     // at most 50 files
//   writer.Finish(header);                  // the set header, ProgressDivisor computed
//
// A call that fails changes nothing and leaves the writer usable; a sink that fails ends the set
// (every later call gives kSinkFailed).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "backup/backupset.h"
#include "backup/setblock.h"

namespace kolva {

enum class SetWriteStatus {
  kOk,
  kTooManyFiles,        // a 51st file
  kPathTooLong,         // a stored path of more than 40 characters
  kRecordSizeTooSmall,  // below 3, or below 14 for a keyed record file
  kRecordSizeTooLarge,  // above 12283: no block can hold such a record
  kTooManyBlocks,       // a file past 65535 blocks
  kSinkFailed,          // the sink could not take a block
  kOutOfOrder,          // a record or EndFile without a file begun, or BeginFile/Finish within one
};

const char* DescribeSetWriteStatus(SetWriteStatus status);

class SetWriter {
 public:
  // Takes one finished block (kBlockSize bytes); false when it could not be written.
  using BlockSink = std::function<bool(const std::uint8_t* block)>;

  explicit SetWriter(BlockSink sink, std::int32_t backupStamp = 0);

  SetWriteStatus BeginFile(std::string_view storedPath, std::uint16_t recordSize,
                           bool headerRecord);
  // record: the file's record size in bytes.
  SetWriteStatus AddRecord(const std::uint8_t* record);
  SetWriteStatus EndFile();
  // The header of the set written; every file must have ended.
  SetWriteStatus Finish(SetHeader& header);

  // ProgressDivisor of a set holding records in all (each empty file counted as 1): records / 100,
  // at least 1, and at most 65535 (a larger quotient only makes the bar reach 100 early).
  static std::uint16_t ProgressDivisorFor(std::uint64_t records);

 private:
  bool Flush();

  BlockSink sink_;
  SetHeader header_;
  bool inFile_ = false;
  bool failed_ = false;
  std::uint64_t fileRecords_ = 0;
  std::uint64_t countedRecords_ = 0;  // for ProgressDivisor
  std::array<std::uint8_t, kBlockSize> block_{};
  std::size_t used_ = 0;  // bytes of block_ taken; 0 when no block is open
  std::uint16_t blockRecords_ = 0;
};

}  // namespace kolva
