// Set names, the counter and header records, and the encoding of records in blocks, on the bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "backup/backupset.h"
#include "backup/setblock.h"
#include "backup/setwriter.h"
#include "support/set_fixture.h"

namespace kolva::test {
namespace {

// Checks the on-disk form of a backup set byte by byte: names and numbers, the counter and header
// records, and the blocks that hold the data records. Most writer tests build a set in memory with
// WriteSet, look at raw bytes at known offsets, and then decode the set to see that the records
// return. Header and counter numbers are little-endian, while the counts and lengths inside blocks
// are big-endian. Blocks and headers put together by hand give the readers values that the writer
// does not produce, and a final loop feeds the decoder random blocks.
constexpr char kStamm[] = "\\WKOLVAD\\MIT\\STAMM.DAT";
constexpr char kMitdat[] = "\\WKOLVAD\\MIT\\MITDAT.DAT";
constexpr char kKonto[] = "\\WKOLVAD\\MIT\\KONTO.DAT";

// The records of the block at index b of a set data file, rebuilt.
std::vector<std::string> Decode(const std::string& data, std::size_t b, std::size_t recordSize) {
  // Blocks have a fixed size, so block b starts at b * kBlockSize however few bytes it uses.
  BlockDecoder d(reinterpret_cast<const std::uint8_t*>(data.data()) + b * kBlockSize, recordSize);
  std::vector<std::string> records;
  // The filler is not zero, so a decoder that failed to clear the part of a record beyond its
  // stored bytes would leave 0x55 there. The buffer is also reused, which would expose the tail of
  // a longer record before it.
  std::string r(recordSize, '\x55');
  while (d.Next(reinterpret_cast<std::uint8_t*>(r.data()))) records.push_back(r);
  EXPECT_EQ(d.Fault(), BlockFault::kNone);
  return records;
}

SetHeader HeaderOf(const SetBytes& set) {
  SetHeader h;
  DecodeSetHeader(reinterpret_cast<const std::uint8_t*>(set.header.data()), h);
  return h;
}

// A name holds five digits, so numbers up to 99999 convert both ways here; the 16-bit limit of the
// chooser is not applied at this level.
TEST(SetNames, NumbersAndNames) {
  struct Case {
    std::uint32_t number;
    const char* name;
  } cases[] = {
      {0, "MIT00000"}, {7, "MIT00007"}, {12, "MIT00012"}, {9999, "MIT09999"}, {99999, "MIT99999"}};
  for (const Case& c : cases) {
    EXPECT_EQ(SetName(c.number).str(), c.name);
    // A value no five-digit name can give, so a call that returns true without setting the number
    // is noticed.
    std::uint32_t back = 1234567;
    EXPECT_TRUE(SetNumberOfName(std::string(c.name) + ".001", back)) << c.name;
    EXPECT_EQ(back, c.number);
  }
  std::uint32_t n = 0;
  EXPECT_TRUE(SetNumberOfName("mit00002.001", n));
  EXPECT_EQ(n, 2u);
  // Too few digits, letters among the digits, another prefix and an empty name are all refused.
  for (const char* bad : {"MIT0001", "MITAB123.001", "XIT00001.001", "MIT0000x.W01", ""})
    EXPECT_FALSE(SetNumberOfName(bad, n)) << bad;
  EXPECT_EQ(SetFilePath('C', 0, kSetHeaderExtension), "C:\\WSICH-KOLVAD\\MIT00000.W01");
  EXPECT_EQ(SetFilePath('F', 12, kSetDataExtension), "F:\\WSICH-KOLVAD\\MIT00012.001");
}

TEST(CounterRecord, SixLittleEndianNumbers) {
  BackupCounter c;
  c.lastSetNumber = 12;
  c.recentStamps = {1, 2, 3, 4, -2};
  std::uint8_t bytes[kCounterRecordSize];
  EncodeBackupCounter(c, bytes);
  // Six numbers of four bytes: the last set number, then the five stamps in index order. The -2 is
  // stored as FE FF FF FF, which also shows that the stamps are signed.
  const std::uint8_t want[kCounterRecordSize] = {12, 0, 0, 0, 1, 0, 0, 0, 2,    0,    0,    0,
                                                 3,  0, 0, 0, 4, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(bytes, want, sizeof want), 0);
  BackupCounter back;
  DecodeBackupCounter(bytes, back);
  EXPECT_EQ(back.lastSetNumber, 12);
  EXPECT_EQ(back.recentStamps[4], -2);
  EXPECT_EQ(back.recentStamps[0], 1);
}

TEST(SetHeaderRecord, FieldsAtTheirOffsets) {
  SetHeader h;
  h.fileCount = 2;
  // Every byte of the numbers differs from its neighbours, so a swapped byte order or a shifted
  // field changes the result.
  h.backupStamp = 0x01020304;
  h.progressDivisor = 0x0506;
  h.entries[0] = Entry(kStamm, 3024, false, 1);
  h.entries[1] = Entry(kMitdat, 507, true, 0x0102);
  h.entries[2] = Entry("\\WKOLVAD\\MIT\\UNUSED.DAT", 9, false, 9);  // past FileCount
  // The encoder must overwrite the whole record itself; any byte it skipped would remain 0x77 in
  // the file.
  std::string bytes(kSetHeaderSize, '\x77');
  EncodeSetHeader(h, reinterpret_cast<std::uint8_t*>(bytes.data()));

  // Byte 0 is the count, bytes 1 to 4 the stamp, byte 5 zero, bytes 6 and 7 the divisor. The stamp
  // therefore lies on an odd offset. The length 8 is given because the literal contains a zero
  // byte.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x02\x04\x03\x02\x01\x00\x06\x05", 8));
  // Entry 2 begins at 8 + 48.
  std::string e2 = bytes.substr(56, kSetEntrySize);
  EXPECT_EQ(e2[0], '\0');
  EXPECT_EQ(static_cast<unsigned char>(e2[1]), std::strlen(kMitdat));
  EXPECT_EQ(e2.substr(2, std::strlen(kMitdat)), kMitdat);
  // The path field is 40 bytes wide whatever the length; MITDAT.DAT with its folder takes 23, and
  // 17 zeros follow.
  EXPECT_EQ(e2.substr(2 + std::strlen(kMitdat), 40 - std::strlen(kMitdat)),
            std::string(40 - std::strlen(kMitdat), '\0'));
  // Byte 43 of the entry holds the headerRecord 1, bytes 44 and 45 the record size FB 01, which is
  // 0x01FB or 507, and bytes 46 and 47 the block count 0x0102.
  EXPECT_EQ(e2.substr(42, 6), std::string("\x00\x01\xFB\x01\x02\x01", 6));
  // Everything after the used entries is zero.
  EXPECT_EQ(bytes.substr(8 + 2 * kSetEntrySize), std::string(kSetHeaderSize - 104, '\0'));

  SetHeader back;
  DecodeSetHeader(reinterpret_cast<const std::uint8_t*>(bytes.data()), back);
  EXPECT_EQ(back.fileCount, 2);
  EXPECT_EQ(back.backupStamp, 0x01020304);
  EXPECT_EQ(back.progressDivisor, 0x0506);
  EXPECT_EQ(back.entries[1].storedPath, kMitdat);
  EXPECT_EQ(back.entries[1].recordSize, 507);
  EXPECT_EQ(back.entries[1].blockCount, 0x0102);
  EXPECT_EQ(back.entries[1].headerRecord, 1);
  // The third entry was set before encoding but lies past fileCount, so it was not written and
  // comes back empty.
  EXPECT_EQ(back.entries[2].recordSize, 0);
}

// fileCount and rawPathLength keep the bytes as read, while UsedEntries and storedPath are cut to
// what the structure can hold. Code that walks the entries has to use UsedEntries: with fileCount
// 255 it would run far past the fifty entries.
TEST(SetHeaderRecord, ReaderKeepsToFiftyEntriesAndFortyCharacters) {
  std::string bytes = HandHeader({Entry(kStamm, 3024, false, 1)}, 1, 255);
  // Entry 1 starts at 8 and its length byte is the second one, hence 9.
  bytes[9] = static_cast<char>(200);  // path length byte of entry 1
  SetHeader h;
  DecodeSetHeader(reinterpret_cast<const std::uint8_t*>(bytes.data()), h);
  EXPECT_EQ(h.fileCount, 255);
  EXPECT_EQ(h.UsedEntries(), kMaxSetFiles);
  EXPECT_EQ(h.entries[0].rawPathLength, 200);
  EXPECT_EQ(h.entries[0].storedPath.size(), kStoredPathMax);
}

// The path must begin with the data folder, in upper or lower case, and the rest must be one plain
// name. Drive letters, separators, wildcards, "." and ".." are refused, so that a path stored in a
// set cannot lead a restore out of the folder. The name comes back spelled as it was stored.
TEST(StoredPaths, OnlyPlainFilesOfTheDataFolder) {
  struct Case {
    const char* path;
    const char* name;  // nullptr: refused
  } cases[] = {
      {"\\WKOLVAD\\MIT\\STAMM.DAT", "STAMM.DAT"},
      {"\\wkolvad\\mit\\mitdat.ix1", "mitdat.ix1"},
      {"C:\\WKOLVAD\\MIT\\STAMM.DAT", nullptr},
      {"\\WKOLVAD\\MIT\\..\\KOLVA.EXE", nullptr},
      {"\\WKOLVAD\\MIT\\..", nullptr},
      {"\\WKOLVAD\\MIT\\.", nullptr},
      {"\\WKOLVAD\\MIT\\", nullptr},
      {"\\WKOLVAD\\TDB\\text.txt", nullptr},
      {"\\WKOLVAD\\MIT\\a/b", nullptr},
      {"\\WKOLVAD\\MIT\\Z:x", nullptr},
      {"\\WKOLVAD\\MIT\\*.DAT", nullptr},
      {"WKOLVAD\\MIT\\STAMM.DAT", nullptr},
  };
  for (const Case& c : cases) {
    std::string_view name;
    bool ok = DataFileNameOf(c.path, name);
    EXPECT_EQ(ok, c.name != nullptr) << c.path;
    // The second condition avoids comparing with a null name when the expectation above has
    // already failed.
    if (ok && c.name) {
      EXPECT_EQ(name, c.name) << c.path;
    }
  }
}

TEST(StoredLength, TrailingZerosGoAndAtLeastThreeStay) {
  // Only zeros at the end are dropped: 506 zeros followed by "x" need all 507 bytes. A keyed
  // header counts as 14 in both directions, with 4 bytes in use as well as with 400.
  struct Case {
    std::string record;
    bool keyedHeader;
    std::uint16_t n;
  } cases[] = {
      {std::string(507, '\0'), false, 3},
      {Record(16, "A"), false, 3},
      {Record(16, "ABCDE"), false, 5},
      {Record(507, std::string(506, '\0') + "x"), false, 507},
      {Record(507, "\xFF\xFF\xFF\xFF"), true, 14},
      {Record(507, std::string(400, 'y')), true, 14},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StoredLength(reinterpret_cast<const std::uint8_t*>(c.record.data()), c.record.size(),
                           c.keyedHeader),
              c.n);
}

TEST(SetWriter, RecordOfZerosIsStoredAsThreeBytesAndComesBackWhole) {
  SetBytes set = WriteSet({{kStamm, 507, false, {std::string(507, '\0')}}});
  ASSERT_EQ(set.data.size(), kBlockSize);
  // Count 1, length 3, then three zero bytes, with the high byte first in both numbers. The block
  // is still written at its full size.
  EXPECT_EQ(set.data.substr(0, 7), std::string("\x00\x01\x00\x03\x00\x00\x00", 7));
  EXPECT_EQ(Decode(set.data, 0, 507), std::vector<std::string>{std::string(507, '\0')});
}

TEST(SetWriter, RecordEndingInNonZeroIsStoredWhole) {
  std::string r = RandomRecord(3024, 1);
  SetBytes set = WriteSet({{kStamm, 3024, false, {r}}});
  EXPECT_EQ(GetBe16(set.data, 2), 3024);
  // The record starts at 4, after two bytes of count and two of length.
  EXPECT_EQ(set.data.substr(4, 3024), r);
  EXPECT_EQ(Decode(set.data, 0, 3024), std::vector<std::string>{r});
}

TEST(SetWriter, KeyedHeaderStoresFourteenBytesWhateverFollows) {
  // Bytes 12 and 13 of the header are zero, and bytes past 14 are not: 14 bytes all the same.
  std::string header = Record(
      507, std::string("\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 14) + "junk");
  // The explicit length 5 is needed, because a string built from the literal alone would end at
  // its first zero.
  std::string member = Record(507, std::string("\0\0\0\0\3", 5) + "ABC");
  SetBytes set = WriteSet({{kMitdat, 507, true, {header, member}}});
  EXPECT_EQ(GetBe16(set.data, 0), 2);
  EXPECT_EQ(set.data.substr(2, 16), std::string("\x00\x0E", 2) + header.substr(0, 14));
  // The header takes 2 to 17, two bytes of length and 14 of data, so the length of the next record
  // is at 18. The member has 5 + 3 = 8 bytes before its zeros.
  EXPECT_EQ(GetBe16(set.data, 18), 8);
  std::vector<std::string> back = Decode(set.data, 0, 507);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], Record(507, header.substr(0, 14)));  // the header comes back cut at 14
  EXPECT_EQ(back[1], member);
}

TEST(SetWriter, SecondAccountRecordSharesTheBlockOnlyAfterAShortFirst) {
  // 11007-byte records: 2 + 2 + 11007 fit an empty block; the next needs 11010 bytes free, so
  // the first must have been stored with at most 1274 bytes.
  struct Case {
    std::size_t firstStored;
    std::uint16_t blocks;
  } cases[] = {{1274, 1}, {1275, 2}, {3, 1}, {11007, 2}};
  // Room is judged by the full record size, not by what the next record will really store. After a
  // first record of 1274 bytes, 1278 are used and 12288 - 1278 = 11010 are free, just enough; with
  // 1275 one byte is missing and a second block begins.
  for (const Case& c : cases) {
    std::string first = Record(11007, std::string(c.firstStored, 'a'));
    std::string second = RandomRecord(11007, 2);
    SetBytes set = WriteSet({{kKonto, 11007, false, {first, second}}});
    SetHeader h = HeaderOf(set);
    EXPECT_EQ(h.entries[0].blockCount, c.blocks) << c.firstStored;
    ASSERT_EQ(set.data.size(), c.blocks * kBlockSize);
    std::vector<std::string> all = Decode(set.data, 0, 11007);
    // Records do not run across blocks, so each block is decoded by itself and the results are
    // joined in file order.
    if (c.blocks == 2) {
      auto more = Decode(set.data, 1, 11007);
      all.insert(all.end(), more.begin(), more.end());
    }
    EXPECT_EQ(all, (std::vector<std::string>{first, second})) << c.firstStored;
  }
}

TEST(SetWriter, RecordNeedsItsSizeAndThreeBytesFree) {
  // The first argument is the number of bytes already used. 507 needs 510 free: two for the
  // length, the record, and one more. In an empty block 2 + 12283 + 3 = 12288, which sets the
  // largest record size.
  EXPECT_TRUE(RecordFits(kBlockSize - 510, 507));
  EXPECT_FALSE(RecordFits(kBlockSize - 509, 507));
  EXPECT_TRUE(RecordFits(kBlockCountSize, kMaxSetRecordSize));
  EXPECT_FALSE(RecordFits(kBlockCountSize, kMaxSetRecordSize + 1));
  // Records of 5000 bytes stored whole: two per block, the third starts a new one.
  std::vector<std::string> records;
  // After one record 5004 bytes are used and 5003 more fit; after two 10006 are used and the third
  // does not. Five records thus give blocks of 2, 2 and 1.
  for (std::uint32_t i = 0; i < 5; ++i) records.push_back(RandomRecord(5000, i));
  SetBytes set = WriteSet({{kKonto, 5000, false, records}});
  EXPECT_EQ(HeaderOf(set).entries[0].blockCount, 3);
  EXPECT_EQ(GetBe16(set.data, 0), 2);
  EXPECT_EQ(GetBe16(set.data, kBlockSize), 2);
  EXPECT_EQ(GetBe16(set.data, 2 * kBlockSize), 1);
}

TEST(SetWriter, EmptyFileHasAnEntryAndNoBlock) {
  int sunk = 0;
  // The sink counts its calls and always reports success, so sunk shows whether a block was
  // written.
  SetWriter writer([&](const std::uint8_t*) { return ++sunk > 0; });
  ASSERT_EQ(writer.BeginFile("\\WKOLVAD\\MIT\\LEER.DAT", 20, false), SetWriteStatus::kOk);
  ASSERT_EQ(writer.EndFile(), SetWriteStatus::kOk);
  SetHeader h;
  ASSERT_EQ(writer.Finish(h), SetWriteStatus::kOk);
  EXPECT_EQ(sunk, 0);
  EXPECT_EQ(h.fileCount, 1);
  EXPECT_EQ(h.entries[0].blockCount, 0);
  EXPECT_EQ(h.entries[0].recordSize, 20);
  EXPECT_EQ(h.progressDivisor, 1);
}

TEST(SetWriter, ProgressDivisorCountsEmptyFilesAsOneRecord) {
  // The divisor is the record count divided by 100 and rounded down, held between 1 and 65535 to
  // fit its 16 bits. 250 gives 2, 6553599 gives 65535, and 6553600 would give 65536 and is cut.
  struct Case {
    std::uint64_t records;
    std::uint16_t divisor;
  } cases[] = {{0, 1},   {99, 1},          {100, 1},         {250, 2},
               {700, 7}, {6553599, 65535}, {6553600, 65535}, {1000000000, 65535}};
  for (const Case& c : cases) EXPECT_EQ(SetWriter::ProgressDivisorFor(c.records), c.divisor);

  std::vector<std::string> records(249, Record(52, "r"));
  SetBytes set = WriteSet({{"\\WKOLVAD\\MIT\\BANKDAT.DAT", 52, false, records},
                           {"\\WKOLVAD\\MIT\\LEER.DAT", 20, false, {}}});
  EXPECT_EQ(HeaderOf(set).progressDivisor, 2);  // 249 + 1
}

TEST(SetWriter, RefusesWhatTheFormatCannotHold) {
  // Long enough for the largest size that BeginFile accepts, since AddRecord reads a whole record
  // from it.
  std::string big(kMaxSetRecordSize + 1, 'x');
  // The limits come from the block layout: a plain record stores at least 3 bytes and a keyed
  // header 14, so smaller records could not supply them. The folder prefix has 13 characters, and
  // 28 more make 41, one above the path field.
  struct Case {
    const char* name;
    std::string path;
    std::uint16_t size;
    bool keyed;
    SetWriteStatus status;  // of BeginFile, or of the first AddRecord when BeginFile is fine
  } cases[] = {
      {"path of 41", "\\WKOLVAD\\MIT\\" + std::string(28, 'A'), 3, false,
       SetWriteStatus::kPathTooLong},
      {"size 2", kStamm, 2, false, SetWriteStatus::kRecordSizeTooSmall},
      {"keyed size 13", kMitdat, 13, true, SetWriteStatus::kRecordSizeTooSmall},
      {"size 12284", kKonto, 12284, false, SetWriteStatus::kRecordSizeTooLarge},
      {"size 12283", kKonto, 12283, false, SetWriteStatus::kOk},
      {"keyed size 14", kMitdat, 14, true, SetWriteStatus::kOk},
  };
  for (const Case& c : cases) {
    SetWriter writer([](const std::uint8_t*) { return true; });
    SetWriteStatus status = writer.BeginFile(c.path, c.size, c.keyed);
    if (status == SetWriteStatus::kOk)
      status = writer.AddRecord(reinterpret_cast<const std::uint8_t*>(big.data()));
    EXPECT_EQ(status, c.status) << c.name;
  }

  SetWriter full([](const std::uint8_t*) { return true; });
  // Files without records are enough to use up the table, because each one still takes an entry.
  for (std::size_t i = 0; i < kMaxSetFiles; ++i) {
    ASSERT_EQ(full.BeginFile(kStamm, 3, false), SetWriteStatus::kOk);
    ASSERT_EQ(full.EndFile(), SetWriteStatus::kOk);
  }
  EXPECT_EQ(full.BeginFile(kStamm, 3, false), SetWriteStatus::kTooManyFiles);

  SetWriter failing([](const std::uint8_t*) { return false; });
  ASSERT_EQ(failing.BeginFile(kStamm, 3, false), SetWriteStatus::kOk);
  // Adding succeeds even with a failing sink, as the record only goes into the block in memory.
  // The block is handed over in EndFile, where the failure first appears, and Finish reports it
  // again instead of giving out a header.
  ASSERT_EQ(failing.AddRecord(reinterpret_cast<const std::uint8_t*>("abc")), SetWriteStatus::kOk);
  EXPECT_EQ(failing.EndFile(), SetWriteStatus::kSinkFailed);
  SetHeader h;
  EXPECT_EQ(failing.Finish(h), SetWriteStatus::kSinkFailed);
}

TEST(BlockDecoder, RefusesCountsAndLengthsThatLeaveTheBlock) {
  std::string full(12283, 'f');  // 2 + 2 + 12283 = 12287: one byte of the block left
  // given counts the records returned before the fault, and offset stays at the length field of
  // the record that was refused. With 65535 zero lengths, (12288 - 2) / 2 = 6143 records come out
  // before the block ends. The record size is judged only when there is a record to read, so an
  // empty block with size 60000 has no fault.
  struct Case {
    const char* name;
    std::string block;
    std::size_t recordSize;
    BlockFault fault;
    std::uint16_t given;
    std::size_t offset;
  } cases[] = {
      {"count past the end", HandBlock({full}, 2), 12283, BlockFault::kCountPastBlock, 1, 12287},
      {"length past the end", HandBlock({full.substr(0, 100)}, 1), 12283,
       BlockFault::kLengthPastBlock, 0, 2},
      {"length above S", HandBlock({std::string(20, 'x')}), 16, BlockFault::kLengthAboveRecordSize,
       0, 2},
      {"S above our writer's, a record filling the block", HandBlock({std::string(12284, 'z')}),
       12286, BlockFault::kNone, 1, 12288},
      {"S beyond the record buffer", HandBlock({"abc"}), 12289, BlockFault::kRecordSizeTooLarge, 0,
       2},
      {"S 0", HandBlock({""}), 0, BlockFault::kRecordSizeZero, 0, 2},
      {"count 65535 of zero lengths", HandBlock({}, 65535), 16, BlockFault::kCountPastBlock, 6143,
       12288},
      {"empty block, large S", HandBlock({}), 60000, BlockFault::kNone, 0, 2},
  };
  // Data begins at 4, and 4 + 12285 is one byte past the block. The length also exceeds the record
  // size 12283, so the expected fault fixes the order of the checks: block end first. The index
  // ties this line to the second case.
  PutBe16(cases[1].block, 2, 12285);
  for (Case& c : cases) {
    // Exactly sized heap buffers: a read or write past them is a sanitizer error.
    std::vector<std::uint8_t> block(c.block.begin(), c.block.end());
    std::vector<std::uint8_t> out(std::min<std::size_t>(c.recordSize, kMaxRestoredRecordSize));
    BlockDecoder d(block.data(), c.recordSize);
    while (d.Next(out.data())) {
    }
    EXPECT_EQ(d.Fault(), c.fault) << c.name;
    EXPECT_EQ(d.Given(), c.given) << c.name;
    EXPECT_EQ(d.Offset(), c.offset) << c.name;
  }
}

TEST(BlockDecoder, RandomBlocksStayInsideTheirBuffers) {
  // A fixed seed makes a failing round repeatable.
  std::mt19937 rng(20240503);
  // Values at and next to the limits: the shortest stored lengths, the keyed header, the largest
  // record the writer takes, and the size of the block.
  const std::uint16_t edges[] = {0,     1,     2,     3,     14,    507,  12283,
                                 12284, 12285, 12286, 12288, 12289, 65535};
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> block(kBlockSize);
    for (auto& b : block) b = static_cast<std::uint8_t>(rng());
    // Plant edge lengths at a few record starts so that the walk meets them.
    std::size_t at = kBlockCountSize;
    // The walk steps over length and data just as the decoder does, so the planted lengths lie
    // where it will look. A long one ends the planting early, because the next length would no
    // longer fit.
    for (int k = 0; k < 4 && at + 2 <= kBlockSize; ++k) {
      std::uint16_t n =
          rng() % 2 ? edges[rng() % std::size(edges)] : static_cast<std::uint16_t>(rng() % 4000);
      block[at] = static_cast<std::uint8_t>(n >> 8);
      block[at + 1] = static_cast<std::uint8_t>(n);
      at += 2 + n;
    }
    std::size_t recordSize = rng() % 2 ? edges[rng() % std::size(edges)] : rng() % 13000;
    // The extra byte keeps the buffer from being empty when the record size is 0.
    std::vector<std::uint8_t> out(std::min(recordSize, kMaxRestoredRecordSize) + 1);
    BlockDecoder d(block.data(), recordSize);
    while (d.Next(out.data())) {
      ASSERT_LE(d.Offset(), kBlockSize);
      ASSERT_LE(recordSize, kMaxRestoredRecordSize);
      ASSERT_GT(recordSize, 0u);
    }
    // Without a fault the decoder must have returned as many records as the block announces;
    // stopping early needs a reason.
    EXPECT_TRUE(d.Fault() != BlockFault::kNone || d.Given() == d.RecordCount());
    EXPECT_LE(d.Offset(), kBlockSize);
  }
}

}  // namespace
}  // namespace kolva::test
