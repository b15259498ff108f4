// SetWriter: records into blocks by rules 1 to 3, blocks to the sink, the header at the end.
#include "backup/setwriter.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kolva {
namespace {

// Packs the records of several files into fixed-size blocks and passes each finished block to the
// sink. Each file goes through BeginFile, AddRecord and EndFile, and Finish then hands out the
// header built up on the way. A block holds records of one file only: EndFile writes out the open
// block, and the next file starts a new one. A block stays in memory until a record no longer fits
// or the file ends.
void PutBlockU16(std::uint8_t* p, std::size_t v) {
  // High byte first: 3024 is stored as 0B D0.
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}

}  // namespace

const char* DescribeSetWriteStatus(SetWriteStatus status) {
  switch (status) {
    case SetWriteStatus::kOk:
      return "written";
    case SetWriteStatus::kTooManyFiles:
      return "a set holds at most 50 files";
    case SetWriteStatus::kPathTooLong:
      return "the stored path is longer than 40 characters";
    case SetWriteStatus::kRecordSizeTooSmall:
      return "the record size is below 3 (below 14 for a keyed record file)";
    case SetWriteStatus::kRecordSizeTooLarge:
      return "the record size is above 12283, more than a block can hold";
    case SetWriteStatus::kTooManyBlocks:
      return "the file needs more than 65535 blocks";
    case SetWriteStatus::kSinkFailed:
      return "a block could not be written";
    case SetWriteStatus::kOutOfOrder:
      return "called out of order";
  }
  return "";
}

SetWriter::SetWriter(BlockSink sink, std::int32_t backupStamp) : sink_(std::move(sink)) {
  header_.backupStamp = backupStamp;
}

SetWriteStatus SetWriter::BeginFile(std::string_view storedPath, std::uint16_t recordSize,
                                    bool headerRecord) {
  if (failed_) return SetWriteStatus::kSinkFailed;
  if (inFile_) return SetWriteStatus::kOutOfOrder;
  if (header_.fileCount >= kMaxSetFiles) return SetWriteStatus::kTooManyFiles;
  if (storedPath.size() > kStoredPathMax) return SetWriteStatus::kPathTooLong;
  // The entry is taken only after all refusals above, so a refused file uses up no place.
  SetEntry& entry = header_.entries[header_.fileCount++];
  entry = SetEntry{};
  entry.storedPath = storedPath;
  entry.rawPathLength = static_cast<std::uint8_t>(storedPath.size());
  entry.headerRecord = headerRecord ? 1 : 0;
  // Not judged here but by AddRecord, so a file that gets no records may have any size.
  entry.recordSize = recordSize;
  inFile_ = true;
  fileRecords_ = 0;
  return SetWriteStatus::kOk;
}

SetWriteStatus SetWriter::AddRecord(const std::uint8_t* record) {
  if (failed_) return SetWriteStatus::kSinkFailed;
  if (!inFile_) return SetWriteStatus::kOutOfOrder;
  SetEntry& entry = header_.entries[header_.fileCount - 1];
  const std::size_t size = entry.recordSize;
  const bool keyedHeader = entry.headerRecord == 1 && fileRecords_ == 0;
  if (size < kMinStoredLength || (entry.headerRecord == 1 && size < kKeyedHeaderLength))
    return SetWriteStatus::kRecordSizeTooSmall;
  if (size > kMaxSetRecordSize) return SetWriteStatus::kRecordSizeTooLarge;

  // Room is asked for the full record size, not the stored length: with size 100 and 102 bytes
  // free a new block is opened, as 103 are needed.
  if (used_ == 0 || !RecordFits(used_, size)) {
    // Tested before Flush, so a refusal leaves the open block intact and EndFile can still write
    // it.
    if (entry.blockCount == std::numeric_limits<std::uint16_t>::max())
      return SetWriteStatus::kTooManyBlocks;
    if (used_ > 0 && !Flush()) return SetWriteStatus::kSinkFailed;
    // Clears what the previous block left, so the unused tail is zero.
    block_.fill(0);
    used_ = kBlockCountSize;
    blockRecords_ = 0;
    ++entry.blockCount;
  }
  std::uint16_t n = StoredLength(record, size, keyedHeader);
  PutBlockU16(block_.data() + used_, n);
  std::memcpy(block_.data() + used_ + kStoredLengthSize, record, n);
  used_ += kStoredLengthSize + n;
  // The count is rewritten with every record, so the block is ready for the sink at any moment.
  PutBlockU16(block_.data(), ++blockRecords_);
  ++fileRecords_;
  return SetWriteStatus::kOk;
}

SetWriteStatus SetWriter::EndFile() {
  if (failed_) return SetWriteStatus::kSinkFailed;
  if (!inFile_) return SetWriteStatus::kOutOfOrder;
  // A file without records has no open block, so nothing is written and its block count stays 0.
  if (used_ > 0 && !Flush()) return SetWriteStatus::kSinkFailed;
  countedRecords_ += std::max<std::uint64_t>(fileRecords_, 1);
  inFile_ = false;
  return SetWriteStatus::kOk;
}

SetWriteStatus SetWriter::Finish(SetHeader& header) {
  if (failed_) return SetWriteStatus::kSinkFailed;
  if (inFile_) return SetWriteStatus::kOutOfOrder;
  header_.progressDivisor = ProgressDivisorFor(countedRecords_);
  header = header_;
  return SetWriteStatus::kOk;
}

std::uint16_t SetWriter::ProgressDivisorFor(std::uint64_t records) {
  // 99 records give 1, 250 give 2, and 10000000 give 100000, which is cut to 65535.
  std::uint64_t q = records / 100;
  if (q == 0) return 1;
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(q, 65535));
}

bool SetWriter::Flush() {
  // Reset before the sink is called, so the block counts as closed whether or not it was written.
  used_ = 0;
  if (sink_(block_.data())) return true;
  failed_ = true;
  return false;
}

}  // namespace kolva
