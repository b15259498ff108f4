// Encoding rules of records in blocks, the block fingerprint, and the decoder that trusts no count
// or length.
#include "backup/setblock.h"

#include <cstring>

namespace kolva {

// Works out how many bytes of a record are stored and whether a block has room for it, and walks a
// block to get the records back. BlockDecoder takes the record count on construction; each
// NextStored call checks one length before giving out its bytes, and Next adds the zeros that were
// cut off. The first fault stays set and ends the walk.
std::uint16_t StoredLength(const std::uint8_t* record, std::size_t recordSize, bool keyedHeader) {
  if (keyedHeader) return static_cast<std::uint16_t>(kKeyedHeaderLength);
  std::size_t n = recordSize;
  while (n > kMinStoredLength && record[n - 1] == 0) --n;
  return static_cast<std::uint16_t>(n);
}

// Testing used first keeps the unsigned subtraction from wrapping. A record of 100 bytes needs 103
// free, so it fits up to used = 12185.
bool RecordFits(std::size_t used, std::size_t recordSize) {
  return used <= kBlockSize && kBlockSize - used >= recordSize + kAppendReserve;
}

bool StoredAsEncoded(std::span<const std::uint8_t> stored, bool keyedHeader) {
  const std::size_t n = stored.size();
  if (keyedHeader) return n == kKeyedHeaderLength;
  return n >= kMinStoredLength && (n == kMinStoredLength || stored[n - 1] != 0);
}

std::uint64_t BlockFingerprint(const std::uint8_t* block) {
  // Four lanes of words, each lane a chain of (h ^ w) * odd, rotated: every step is a bijection
  // of the lane for a given word and of the word for a given lane, so a block changed in a single
  // word always gives another fingerprint. The lanes are independent chains, so the multiplies
  // overlap instead of waiting for each other.
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  constexpr std::size_t kStride = 4 * sizeof(std::uint64_t);
  static_assert(kBlockSize % kStride == 0);
  auto step = [](std::uint64_t lane, const std::uint8_t* at) {
    std::uint64_t w;
    std::memcpy(&w, at, sizeof w);
    const std::uint64_t m = (lane ^ w) * kMul;
    return m << 29 | m >> 35;
  };
  std::uint64_t a = 0x27D4EB2F165667C5ull, b = 0x165667B19E3779F9ull;
  std::uint64_t c = 0xC2B2AE3D27D4EB4Full, d = 0x85EBCA77C2B2AE63ull;
  for (const std::uint8_t* at = block; at != block + kBlockSize; at += kStride) {
    a = step(a, at);
    b = step(b, at + 8);
    c = step(c, at + 16);
    d = step(d, at + 24);
  }
  // The lanes folded in one after another, each step a bijection of the lane folded in.
  std::uint64_t h = a;
  for (std::uint64_t lane : {b, c, d}) {
    h = (h ^ lane) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 31;
  }
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

std::uint16_t GetBlockU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

BlockDecoder::BlockDecoder(const std::uint8_t* block, std::size_t recordSize)
    : block_(block), recordSize_(recordSize), count_(GetBlockU16(block)) {
  if (count_ > 0 && recordSize_ > kMaxRestoredRecordSize) fault_ = BlockFault::kRecordSizeTooLarge;
  if (count_ > 0 && recordSize_ == 0) fault_ = BlockFault::kRecordSizeZero;
}

bool BlockDecoder::NextStored(std::span<const std::uint8_t>& stored) {
  if (fault_ != BlockFault::kNone || given_ == count_) return false;
  if (offset_ + kStoredLengthSize > kBlockSize) {
    fault_ = BlockFault::kCountPastBlock;
    return false;
  }
  std::uint16_t n = GetBlockU16(block_ + offset_);
  // On a fault offset_ stays put, so Offset() still points at the faulty record.
  if (offset_ + kStoredLengthSize + n > kBlockSize) {
    fault_ = BlockFault::kLengthPastBlock;
    faultyLength_ = n;
    return false;
  }
  if (n > recordSize_) {
    fault_ = BlockFault::kLengthAboveRecordSize;
    faultyLength_ = n;
    return false;
  }
  // A view into the block, not a copy: it is valid only as long as the block's memory is.
  stored = std::span<const std::uint8_t>(block_ + offset_ + kStoredLengthSize, n);
  offset_ += kStoredLengthSize + n;
  ++given_;
  return true;
}

bool BlockDecoder::Next(std::uint8_t* out) {
  std::span<const std::uint8_t> stored;
  if (!NextStored(stored)) return false;
  std::memcpy(out, stored.data(), stored.size());
  // NextStored has refused lengths above recordSize_, so this difference cannot wrap.
  std::memset(out + stored.size(), 0, recordSize_ - stored.size());
  return true;
}

const char* DescribeBlockFault(BlockFault fault) {
  switch (fault) {
    case BlockFault::kNone:
      return "sound";
    case BlockFault::kRecordSizeTooLarge:
      return "the block holds records larger than the restore's record buffer of 12288 bytes";
    case BlockFault::kRecordSizeZero:
      return "the block holds records of a file whose record size is 0";
    case BlockFault::kCountPastBlock:
      return "the record count runs past the block's end";
    case BlockFault::kLengthPastBlock:
      return "a stored length runs past the block's end";
    case BlockFault::kLengthAboveRecordSize:
      return "a stored length above the record size";
  }
  return "";
}

}  // namespace kolva
