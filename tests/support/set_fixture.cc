// Backup sets built in memory for the tests.
#include "support/set_fixture.h"

#include <gtest/gtest.h>

#include <random>

#include "backup/setblock.h"
#include "backup/setwriter.h"

namespace kolva::test {

// Builds backup sets as in-memory strings in two ways. WriteSet passes records through SetWriter
// in the order BeginFile, AddRecord, EndFile, Finish, and gathers the blocks and the encoded
// header. HandBlock and HandHeader lay the bytes out directly, so a count can disagree with the
// content beside it. Entry, Record and RandomRecord supply their parts, and the 16-bit helpers
// overwrite two existing bytes, so offset + 1 must lie inside the string.
SetBytes WriteSet(const std::vector<FileRecords>& files, std::int32_t stamp) {
  SetBytes set;
  SetWriter writer(
      [&](const std::uint8_t* block) {
        set.data.append(reinterpret_cast<const char*>(block), kBlockSize);
        return true;
      },
      stamp);
  for (const FileRecords& f : files) {
    EXPECT_EQ(writer.BeginFile(f.storedPath, f.recordSize, f.keyed), SetWriteStatus::kOk);
    for (const std::string& r : f.records) {
      // AddRecord takes a bare pointer without a length, so the size is checked here first.
      EXPECT_EQ(r.size(), f.recordSize);
      EXPECT_EQ(writer.AddRecord(reinterpret_cast<const std::uint8_t*>(r.data())),
                SetWriteStatus::kOk);
    }
    EXPECT_EQ(writer.EndFile(), SetWriteStatus::kOk);
  }
  SetHeader header;
  EXPECT_EQ(writer.Finish(header), SetWriteStatus::kOk);
  set.header.assign(kSetHeaderSize, '\0');
  EncodeSetHeader(header, reinterpret_cast<std::uint8_t*>(set.header.data()));
  return set;
}

std::string HandBlock(const std::vector<std::string>& stored, int count) {
  std::string block(kBlockSize, '\0');
  // A count of 5 with two stored records writes 00 05, though only two follow.
  PutBe16(block, 0, static_cast<std::uint16_t>(count < 0 ? stored.size() : count));
  std::size_t at = kBlockCountSize;
  for (const std::string& s : stored) {
    PutBe16(block, at, static_cast<std::uint16_t>(s.size()));
    block.replace(at + kStoredLengthSize, s.size(), s);
    at += kStoredLengthSize + s.size();
  }
  // A last record running past the end makes replace lengthen the string; this cuts it back to
  // kBlockSize, leaving a length that promises more bytes than the block holds.
  block.resize(kBlockSize);
  return block;
}

std::string HandHeader(const std::vector<SetEntry>& entries, std::uint16_t divisor, int count) {
  SetHeader h;
  for (std::size_t i = 0; i < entries.size(); ++i) h.entries[i] = entries[i];
  h.fileCount = static_cast<std::uint8_t>(entries.size());
  h.progressDivisor = divisor;
  std::string bytes(kSetHeaderSize, '\0');
  EncodeSetHeader(h, reinterpret_cast<std::uint8_t*>(bytes.data()));
  // Patched after encoding, so the entries stay whole and only the count lies: 200 with two
  // entries gives C8.
  if (count >= 0) bytes[0] = static_cast<char>(count);
  return bytes;
}

SetEntry Entry(const std::string& storedPath, std::uint16_t recordSize, bool keyed,
               std::uint16_t blocks) {
  SetEntry e;
  e.storedPath = storedPath;
  e.rawPathLength = static_cast<std::uint8_t>(storedPath.size());
  e.headerRecord = keyed ? 1 : 0;
  e.recordSize = recordSize;
  e.blockCount = blocks;
  return e;
}

std::string Record(std::size_t size, const std::string& head) {
  std::string r = head;
  // Pads or cuts: size 4 with "ab" gives "ab" and two zeros, size 1 gives "a".
  r.resize(size, '\0');
  return r;
}

std::string RandomRecord(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::string r(size, '\0');
  for (char& c : r) c = static_cast<char>(rng());
  // The remainder is 0 to 254, so the last byte is 1 to 255. size must be at least 1 for back() to
  // exist.
  r.back() = static_cast<char>(1 + rng() % 255);
  return r;
}

void PutBe16(std::string& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<char>(value >> 8);
  bytes[offset + 1] = static_cast<char>(value & 0xFF);
}

std::uint16_t GetBe16(const std::string& bytes, std::size_t offset) {
  // Without the unsigned casts a signed char would extend its sign: 01 80 would read as FF80
  // instead of 0180.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) << 8 |
                                    static_cast<unsigned char>(bytes[offset + 1]));
}

void PutLe16(std::string& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

}  // namespace kolva::test
