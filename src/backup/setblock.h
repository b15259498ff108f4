// The blocks of a set data file and the encoding of records in them.
//
// The set data file is a sequence of blocks of exactly 12288 bytes, no file header: the blocks of
// entry 1 of the set header first (its BlockCount of them), then those of entry 2, and so on. A
// block never holds records of two files; a file without records has no block. Unlike the header
// file, the two-byte numbers inside a block are big-endian (high byte first).
//
//   OFFSET  SIZE  FIELD
//   0       2     RecordCountInBlock   encoded records in this block
//   2       ...   the encoded records, one after the other
//   ...     rest  filler up to 12288, no meaning
//
// Encoded record:
//
//   OFFSET  SIZE  FIELD
//   0       2     StoredLength n
//   2       n     the record's first n bytes
//
// Rules of our writer (setwriter.h). S is the file's record size.
//   1. n is the record's length without its trailing zero bytes, but at least 3 (a record of
//      zeros only is stored as 00 00 00).
//   2. The first record of a file with HeaderRecord 1 is stored with n = 14, zeros included.
//   3. A record is appended to a block only while at least S + 3 bytes of it are free; otherwise
//      it starts the next block. So n <= S, no encoded record crosses the block's end, and only
//      files with 3 <= S <= 12283 have records.
//   4. A record is rebuilt as S bytes: the n stored bytes, then S - n zero bytes.
// The restore relies on nothing but rule 4 and what rule 3 gives it: every count and length
// inside the block, and n <= S. A set that breaks rules 1 and 2, or appends a record where fewer
// than S + 3 bytes were free but inside the block, is rebuilt exactly as it is stored; those are
// deviations from our writer, not damage (setcheck.h notes them).
//
// BlockDecoder never reads outside the block or writes outside the record it is given, whatever
// the block's counts and lengths say: a count or length that runs past the block, a length above
// S, or a record size no record buffer of the restore holds (above 12288, or 0, which a file of
// records cannot have) stops it with a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kolva {

inline constexpr std::size_t kBlockSize = 12288;
inline constexpr std::size_t kBlockCountSize = 2;    // RecordCountInBlock
inline constexpr std::size_t kStoredLengthSize = 2;  // StoredLength
inline constexpr std::size_t kMinStoredLength = 3;
inline constexpr std::size_t kKeyedHeaderLength = 14;  // stored length of a keyed file's header
inline constexpr std::size_t kAppendReserve = 3;       // free bytes beyond S a record needs
// The largest record size our writer stores (rule 3).
inline constexpr std::size_t kMaxSetRecordSize = kBlockSize - kBlockCountSize - kAppendReserve;
// The largest record size the restore rebuilds: its record buffer holds a block. A set naming a
// larger one with records would have its records written from past the buffer.
inline constexpr std::size_t kMaxRestoredRecordSize = kBlockSize;

// Rule 1 and 2: the stored length of a record of recordSize bytes (recordSize >= 3, and >= 14
// when keyedHeader). keyedHeader: the record is the first of a file with HeaderRecord 1.
std::uint16_t StoredLength(const std::uint8_t* record, std::size_t recordSize, bool keyedHeader);

// Rule 3: a record of recordSize bytes may be appended to a block whose first used bytes are
// taken (the count field and the records before it).
bool RecordFits(std::size_t used, std::size_t recordSize);

// Rules 1 and 2 as a record's stored bytes show them: at least 3 bytes and no trailing zero byte
// beyond those 3, or exactly 14 for a keyed file's header. A record that breaks them was not
// written by our writer, and is restored as stored all the same.
bool StoredAsEncoded(std::span<const std::uint8_t> stored, bool keyedHeader);

// A 64-bit fingerprint of a block's kBlockSize bytes (not a cryptographic hash): a reader that
// meets a block again, the restore after the set checker, compares it to see that the block is
// the one the checker judged.
std::uint64_t BlockFingerprint(const std::uint8_t* block);

// Reads big-endian two-byte numbers of a block.
std::uint16_t GetBlockU16(const std::uint8_t* p);

enum class BlockFault {
  kNone,
  kRecordSizeTooLarge,     // the entry's record size is above 12288 and the block holds records
  kRecordSizeZero,         // the entry's record size is 0 and the block holds records
  kCountPastBlock,         // RecordCountInBlock names more records than the block holds
  kLengthPastBlock,        // a StoredLength runs past the block's end
  kLengthAboveRecordSize,  // a StoredLength above the entry's record size
};

// Walks the encoded records of one block.
class BlockDecoder {
 public:
  // block: kBlockSize bytes; recordSize: S of the block's file.
  BlockDecoder(const std::uint8_t* block, std::size_t recordSize);

  std::uint16_t RecordCount() const { return count_; }
  // Records given so far.
  std::uint16_t Given() const { return given_; }
  // Offset in the block of the next encoded record (after a fault: of the faulty one).
  std::size_t Offset() const { return offset_; }
  BlockFault Fault() const { return fault_; }
  // After a fault: the StoredLength read, when the fault is about one (else 0).
  std::uint16_t FaultyLength() const { return faultyLength_; }

  // The stored bytes of the next record; false at the end of the block or at a fault.
  bool NextStored(std::span<const std::uint8_t>& stored);
  // The next record rebuilt as recordSize bytes into out (which holds at least recordSize bytes);
  // false at the end of the block or at a fault, and then out is untouched.
  bool Next(std::uint8_t* out);

 private:
  const std::uint8_t* block_;
  std::size_t recordSize_;
  std::uint16_t count_ = 0;
  std::uint16_t given_ = 0;
  std::size_t offset_ = kBlockCountSize;
  BlockFault fault_ = BlockFault::kNone;
  std::uint16_t faultyLength_ = 0;
};

// One line of what a fault means ("a stored length runs past the block's end").
const char* DescribeBlockFault(BlockFault fault);

}  // namespace kolva
