// The archive directory's stored form.
#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "payload/archive.h"

namespace kolva {
namespace {

// The record opens with a count byte, then 30 entries of 63 bytes follow: a name length, 60 name
// bytes and a chunk count with its low byte first, so 1 + 30 * 63 = 1891.
TEST(ArchiveDirectoryTest, EncodesTheStoredLayout) {
  ArchiveDirectory dir;
  dir.count = 2;
  dir.entries[0].name = "\\WKOLVAD\\TDB\\text.txt";
  dir.entries[0].chunkCount = 0x0102;
  // Entry 29 lies beyond the count of 2 and must be stored all the same, since the encoder does
  // not stop at the count.
  dir.entries[29].name = "z";
  dir.entries[29].chunkCount = 7;
  std::array<std::uint8_t, kArchiveDirectorySize> record;
  // A non-zero fill makes the zero filler checked below the encoder's own work, not a leftover of
  // the buffer.
  record.fill(0xEE);

  EncodeArchiveDirectory(dir, record.data());

  EXPECT_EQ(kArchiveDirectorySize, 1891u);
  EXPECT_EQ(record[0], 2);
  EXPECT_EQ(record[1], 21);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[2]), 21), "\\WKOLVAD\\TDB\\text.txt");
  EXPECT_EQ(record[2 + 21], 0);  // filler
  EXPECT_EQ(record[62], 0x02);
  EXPECT_EQ(record[63], 0x01);
  // The last entry starts at 1 + 29 * 63 = 1828.
  std::size_t last = 1 + 29 * 63;
  EXPECT_EQ(record[last], 1);
  EXPECT_EQ(record[last + 1], 'z');
  EXPECT_EQ(record[last + 61], 7);
  EXPECT_EQ(record[last + 62], 0);
}

TEST(ArchiveDirectoryTest, DecodesWhatWasEncoded) {
  ArchiveDirectory dir;
  dir.count = 30;
  for (std::size_t i = 0; i < kArchiveMaxEntries; ++i) {
    // Lengths run from 0 to 58, within the 60 name bytes, so no name is cut on the way.
    dir.entries[i].name = std::string(i * 2, static_cast<char>('A' + i % 26));
    dir.entries[i].chunkCount = static_cast<std::uint16_t>(i * 1000);
  }
  std::array<std::uint8_t, kArchiveDirectorySize> record;
  EncodeArchiveDirectory(dir, record.data());

  ArchiveDirectory back;
  DecodeArchiveDirectory(record.data(), back);

  EXPECT_EQ(back.count, 30);
  for (std::size_t i = 0; i < kArchiveMaxEntries; ++i) {
    EXPECT_EQ(back.entries[i].name, dir.entries[i].name) << i;
    EXPECT_EQ(back.entries[i].rawNameLength, i * 2) << i;
    EXPECT_EQ(back.entries[i].chunkCount, i * 1000) << i;
  }
}

TEST(ArchiveDirectoryTest, ANameLengthAbove60IsReadAs60AndKeptAsStored) {
  std::array<std::uint8_t, kArchiveDirectorySize> record{};
  record[0] = 1;
  record[1] = 200;
  for (int i = 0; i < 60; ++i) record[2 + i] = 'n';
  // The low byte at 62 stays 0, so the count reads 5 * 256 = 1280.
  record[63] = 5;  // high byte of the chunk count

  ArchiveDirectory dir;
  DecodeArchiveDirectory(record.data(), dir);

  EXPECT_EQ(dir.entries[0].rawNameLength, 200);
  EXPECT_EQ(dir.entries[0].name.size(), 60u);
  EXPECT_EQ(dir.entries[0].name, std::string(60, 'n'));
  EXPECT_EQ(dir.entries[0].chunkCount, 5 << 8);
}

}  // namespace
}  // namespace kolva
