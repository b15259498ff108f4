// CheckSet: a sound set passes; each damage is named once, with its file, entry or block and
// offset, and so is each deviation from our writer, as a note.
#include "backup/setcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "backup/setblock.h"
#include "support/set_fixture.h"

namespace kolva::test {
namespace {

// HandSet gives its single entry this path, so a case that swaps SoundSet for a hand-made set
// expects "entry 1 KONTO.DAT" in its lines, not STAMM.DAT or MITDAT.DAT.
constexpr char kKonto[] = "\\WKOLVAD\\MIT\\KONTO.DAT";

// STAMM.DAT (one record stored whole), MITDAT.DAT (keyed: header and 40 members, 24 of them in
// its first block and 16 in its second) and the empty LEER.DAT: blocks 1, 2 and 3, 43 records.
SetBytes SoundSet() {
  // The length 14 is spelled out because the literal holds zero bytes: built from the bare
  // pointer, the string would end at the first of them, after four bytes.
  std::vector<std::string> members{
      Record(507, std::string("\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\0\xFB\x01", 14))};
  for (std::uint32_t i = 0; i < 40; ++i) members.push_back(RandomRecord(507, 100 + i));
  return WriteSet({{"\\WKOLVAD\\MIT\\STAMM.DAT", 3024, false, {RandomRecord(3024, 1)}},
                   {"\\WKOLVAD\\MIT\\MITDAT.DAT", 507, true, members},
                   {"\\WKOLVAD\\MIT\\LEER.DAT", 20, false, {}}});
}

// One-entry set of KONTO.DAT with the record size and blocks given.
SetBytes HandSet(std::uint16_t recordSize, bool keyed, const std::vector<std::string>& blocks) {
  SetBytes set;
  // The block count in the entry comes from the vector, so header and data file agree, and a case
  // sees only the damage it put into the blocks. That holds as long as each string is one whole
  // block.
  set.header =
      HandHeader({Entry(kKonto, recordSize, keyed, static_cast<std::uint16_t>(blocks.size()))}, 1);
  for (const std::string& b : blocks) set.data += b;
  return set;
}

// "H " or "D " for the file, then the fault or note.
std::vector<std::string> Lines(const std::vector<SetFault>& faults) {
  std::vector<std::string> lines;
  // Expected texts are compared as whole lists, so wording, order and number of lines all count.
  // The prefix keeps a header finding apart from one in the data file.
  for (const SetFault& f : faults)
    lines.push_back((f.file == SetFault::File::kHeader ? "H " : "D ") + f.what);
  return lines;
}

// Entry i (from 1) of a header file starts here.
std::size_t EntryAt(std::size_t i) {
  // Within an entry the cases patch the path's length byte at +1, the path from +2, the header
  // flag at +43 and the little-endian record size at +44.
  return kSetHeaderFixedSize + (i - 1) * kSetEntrySize;
}

// Puts another path into an entry without moving anything behind it: the replaced range is as long
// as the new path. The path may have at most 40 characters, or it runs on towards the flag and the
// record size. Bytes of a longer old path stay behind the new one: the 18-byte path put over
// LEER.DAT's 21 leaves three, and only the length byte keeps them out of the reported name.
void SetPath(std::string& header, std::size_t entry, const std::string& path) {
  header[EntryAt(entry) + 1] = static_cast<char>(path.size());
  header.replace(EntryAt(entry) + 2, path.size(), path);
}

TEST(CheckSet, WrittenSetsAreSound) {
  SetBytes set = SoundSet();
  ASSERT_EQ(set.data.size(), 3 * kBlockSize);
  SetCheck check = CheckSet(set.header, set.data);
  EXPECT_EQ(Lines(check.faults), std::vector<std::string>{});
  EXPECT_EQ(Lines(check.notes), std::vector<std::string>{});
  // One count per entry in header order: MITDAT.DAT's 41 are its header record and 40 members, and
  // the empty LEER.DAT still has its own 0.
  EXPECT_EQ(check.records, (std::vector<std::uint64_t>{1, 41, 0}));
  SetBytes empty = WriteSet({});
  EXPECT_TRUE(CheckSet(empty.header, empty.data).Sound());
}

// One row for either table below. The change gets a fresh SoundSet and may patch it or replace it
// altogether; lines is the complete expected list, of faults in the first table and of notes in
// the second.
struct Case {
  const char* name;
  std::function<void(SetBytes&)> change;
  std::vector<std::string> lines;
};

// Fills a block but for one byte: 2 bytes of record count, 2 of stored length and 12283 of data
// end at offset 12287. A second record announced there has no room even for its length.
const std::string kFull(12283, 'f');

// Since the whole list is compared, each case also shows that a fault draws no others after it.
// With record size 0, for instance, STAMM.DAT's 3024 stored bytes are not reported as too long as
// well. Notes are not looked at here.
TEST(CheckSet, OneLinePerFault) {
  Case cases[] = {
      {"header file short",
       [](SetBytes& s) { s.header.resize(2000); },
       {"H size 2000 bytes, shorter than its 2408-byte record"}},
      {"path length above 40",
       [](SetBytes& s) {
         // The folder part has 13 characters, so 27 more fill the 40-character field exactly. The
         // length byte is then raised to 41 by itself, leaving the length as the only thing wrong.
         SetPath(s.header, 1, "\\WKOLVAD\\MIT\\" + std::string(27, 'S'));
         s.header[EntryAt(1) + 1] = 41;
       },
       {"H entry 1: path length 41 above 40"}},
      {"path outside the data folder",
       [](SetBytes& s) { SetPath(s.header, 1, "\\WKOLVAD\\TDB\\text.txt"); },
       {"H entry 1: stored path \"\\WKOLVAD\\TDB\\text.txt\" names no file of \\WKOLVAD\\MIT\\"}},
      {"path with a drive letter",
       [](SetBytes& s) { SetPath(s.header, 1, "Z:\\WKOLVAD\\MIT\\STAMM.DAT"); },
       {"H entry 1: stored path \"Z:\\WKOLVAD\\MIT\\STAMM.DAT\" names no file of "
        "\\WKOLVAD\\MIT\\"}},
      {"path climbing out",
       [](SetBytes& s) { SetPath(s.header, 3, std::string("\\WKOLVAD\\MIT\\..\\x\0", 18)); },
       {"H entry 3: stored path \"\\WKOLVAD\\MIT\\..\\x\\x00\" names no file of "
        "\\WKOLVAD\\MIT\\"}},
      {"path repeated",
       [](SetBytes& s) { SetPath(s.header, 3, "\\wkolvad\\mit\\stamm.dat"); },
       {"H entry 3: stored path \"\\wkolvad\\mit\\stamm.dat\" repeats entry 1"}},
      {"the restore's own name for the master record",
       [](SetBytes& s) { SetPath(s.header, 3, "\\WKOLVAD\\MIT\\stamm.$$$"); },
       {"H entry 3: stored path \"\\WKOLVAD\\MIT\\stamm.$$$\" is the name the restore writes "
        "the master record under"}},
      {"record size beyond the record buffer",
       [](SetBytes& s) { PutLe16(s.header, EntryAt(2) + 44, 12289); },
       {"H entry 2: record size 12289 above 12288 with 2 blocks: more than the restore's record "
        "buffer holds"}},
      {"record size 0",
       [](SetBytes& s) { PutLe16(s.header, EntryAt(1) + 44, 0); },
       {"H entry 1: record size 0 with 1 block: no file has records of 0 bytes"}},
      {"length above the record size",
       [](SetBytes& s) { PutLe16(s.header, EntryAt(1) + 44, 3000); },
       {"D block 1 (entry 1 STAMM.DAT), offset 2: record 1 of 1 in the block: a stored length "
        "above the record size (3024 bytes, record size 3000)"}},
      {"data file cut by a byte",
       [](SetBytes& s) { s.data.pop_back(); },
       {"D size 36863 bytes holds 2 whole 12288-byte blocks, the header names 3"}},
      {"block without records",
       [](SetBytes& s) { PutBe16(s.data, 2 * kBlockSize, 0); },
       {"D block 3 (entry 2 MITDAT.DAT), offset 0: holds no record"}},
      {"count past the block",
       [](SetBytes& s) { s = HandSet(12283, false, {HandBlock({kFull}, 2)}); },
       {"D block 1 (entry 1 KONTO.DAT), offset 12287: record 2 of 2 in the block: the record "
        "count runs past the block's end"}},
      {"length past the block",
       [](SetBytes& s) {
         s = HandSet(12283, false, {HandBlock({"abc"})});
         // The data starts at offset 4, so 12285 bytes would end at 12289, one past the block. The
         // length is above the record size of 12283 too, but the block's end is the fault
         // expected.
         PutBe16(s.data, 2, 12285);
       },
       {"D block 1 (entry 1 KONTO.DAT), offset 2: record 1 of 1 in the block: a stored length "
        "runs past the block's end (12285 bytes, record size 12283)"}},
  };
  // Every case starts from a new set, so no change carries over into the next one.
  for (Case& c : cases) {
    SetBytes set = SoundSet();
    c.change(set);
    SetCheck check = CheckSet(set.header, set.data);
    EXPECT_EQ(Lines(check.faults), c.lines) << c.name;
  }
}

// What our writer does otherwise, the restore rebuilds as stored: a note each, the set sound. A
// kind of note in the blocks is named once per file.
TEST(CheckSet, OneLinePerDeviationFromOurWriter) {
  // The faults must stay empty in every row. In the row with a block of zeros appended this shows
  // that the surplus is not read: as a block of a file it would be the fault "holds no record".
  Case cases[] = {
      {"header file long",
       [](SetBytes& s) { s.header += 'x'; },
       {"H size 2409 bytes, not 2408; its first 2408 are read"}},
      {"header file of two records",
       [](SetBytes& s) { s.header += std::string(kSetHeaderSize, '\x1A'); },
       {"H size 4816 bytes, not 2408; its first 2408 are read"}},
      {"header flag 2",
       [](SetBytes& s) { s.header[EntryAt(1) + 43] = 2; },
       {"H entry 1: header flag 2 is neither 0 nor 1"}},
      {"keyed record size below 14",
       [](SetBytes& s) {
         // One small record size gives three notes, the header's before the blocks'. Record 1
         // takes 2 + 13 bytes from offset 2, which puts record 2 at offset 17.
         s = HandSet(13, true, {HandBlock({"0123456789abc", "d"})});
       },
       {"H entry 1: record size 13 below 14",
        "D block 1 (entry 1 KONTO.DAT), offset 2: record 1 stores 13 bytes; our writer stores a "
        "keyed file's header with 14",
        "D block 1 (entry 1 KONTO.DAT), offset 17: record 2 stores 1 byte, fewer than 3"}},
      {"record size above our writer's",
       [](SetBytes& s) { s = HandSet(12288, false, {HandBlock({std::string(12284, 'z')})}); },
       {"H entry 1: record size 12288 above 12283",
        "D block 1 (entry 1 KONTO.DAT), offset 2: record 1 starts with 12286 bytes free, fewer "
        "than 12291"}},
      {"progress divisor",
       [](SetBytes& s) { PutLe16(s.header, 6, 7); },
       {"H progress divisor 7, the set's 43 records give 1"}},
      {"progress divisor 0",
       [](SetBytes& s) { PutLe16(s.header, 6, 0); },
       {"H progress divisor 0, the set's 43 records give 1"}},
      {"data file a block longer",
       [](SetBytes& s) { s.data += std::string(kBlockSize, '\0'); },
       {"D size 49152 bytes, 12288 more than the 3 blocks the header names; those are read"}},
      {"data file 100 bytes longer",
       [](SetBytes& s) { s.data += std::string(100, '\x1A'); },
       {"D size 36964 bytes, 100 more than the 3 blocks the header names; those are read"}},
      {"fewer than 3 bytes stored",
       [](SetBytes& s) {
         // The stored lengths are 2, 0, 3 and 1. "abc" sits on the limit and passes; the other
         // three share one line, placed at the first of them with the rest as a count.
         s = HandSet(16, false, {HandBlock({"ab", "", "abc", "x"})});
       },
       {"D block 1 (entry 1 KONTO.DAT), offset 2: record 1 stores 2 bytes, fewer than 3 (and 2 "
        "more records of the file)"}},
      {"trailing zeros kept",
       [](SetBytes& s) {
         // The explicit length keeps the zeros in the string. Four bytes are stored, so this is
         // not the short-record note: zeros are expected only to fill a record up to three bytes.
         s = HandSet(16, false, {HandBlock({"abc", std::string("A\0\0\0", 4)})});
       },
       {"D block 1 (entry 1 KONTO.DAT), offset 7: record 2 keeps trailing zero bytes"}},
      {"keyed header not 14 bytes",
       [](SetBytes& s) { s = HandSet(507, true, {HandBlock({std::string(20, 'h')})}); },
       {"D block 1 (entry 1 KONTO.DAT), offset 2: record 1 stores 20 bytes; our writer stores a "
        "keyed file's header with 14"}},
      {"record without room",
       [](SetBytes& s) {
         std::string r(4000, 'x');
         // Each record takes 4002 bytes, so they start at offsets 2, 4004 and 8006. The third fits
         // as stored, but 12288 - 8006 = 4282 bytes are free where a record of the full 6000 could
         // need 6003. The second had 8284 and gets no note.
         s = HandSet(6000, false, {HandBlock({r, r, r})});
       },
       {"D block 1 (entry 1 KONTO.DAT), offset 8006: record 3 starts with 4282 bytes free, fewer "
        "than 6003"}},
      {"blocks closed early",
       [](SetBytes& s) {
         // Block 1 ends at offset 7 with 12281 bytes free, far more than the 103 that count as
         // room. Blocks 2 and 3 are the "2 more"; the file's last block may end early and is not
         // counted. Notes number records through the file, so "g" in block 3 is record 3, whereas
         // faults number them within the block.
         s = HandSet(100, false,
                     {HandBlock({"abc"}), HandBlock({"def"}), HandBlock({"g"}), HandBlock({"h"})});
       },
       {"D block 1 (entry 1 KONTO.DAT), offset 7: block closed with 12281 bytes free, room for "
        "another record (and 2 more blocks of the file)",
        "D block 3 (entry 1 KONTO.DAT), offset 2: record 3 stores 1 byte, fewer than 3 (and 1 "
        "more record of the file)"}},
  };
  for (Case& c : cases) {
    SetBytes set = SoundSet();
    c.change(set);
    SetCheck check = CheckSet(set.header, set.data);
    EXPECT_EQ(Lines(check.faults), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(Lines(check.notes), c.lines) << c.name;
  }
}

// One fingerprint per block, in the data file's order: alike for alike blocks, unlike for a block
// changed in one byte.
TEST(CheckSet, GivesAFingerprintPerBlock) {
  SetBytes set = SoundSet();
  SetCheck check = CheckSet(set.header, set.data);
  ASSERT_EQ(check.blockPrints.size(), 3u);
  for (std::size_t b = 0; b < 3; ++b)
    EXPECT_EQ(
        check.blockPrints[b],
        BlockFingerprint(reinterpret_cast<const std::uint8_t*>(set.data.data()) + b * kBlockSize));
  EXPECT_NE(check.blockPrints[1], check.blockPrints[2]);
  // First byte, one in the middle and the last. The last lies behind the records, which end at
  // offset 12234 in this block, so the fingerprint has to cover the unused tail too.
  for (std::size_t at : {std::size_t{0}, std::size_t{4000}, kBlockSize - 1}) {
    std::string block = set.data.substr(kBlockSize, kBlockSize);
    block[at] = static_cast<char>(block[at] ^ 1);
    EXPECT_NE(BlockFingerprint(reinterpret_cast<const std::uint8_t*>(block.data())),
              check.blockPrints[1])
        << at;
  }
  // Two words of a block swapped, side by side and a stride apart, and a word moved into zeros.
  for (auto [a, b] : {std::pair<std::size_t, std::size_t>{8, 16}, {8, 40}, {2048, 2048 + 32 * 7}}) {
    std::string block = set.data.substr(kBlockSize, kBlockSize);
    for (std::size_t i = 0; i < 8; ++i) {
      // The two words get different contents, so swapping them is sure to change the block. A
      // fingerprint that merely added up its words would not notice the swap.
      block[a + i] = static_cast<char>(a + i);
      block[b + i] = static_cast<char>((b + i) ^ 0x55);
    }
    std::string swapped = block;
    std::swap_ranges(swapped.begin() + a, swapped.begin() + a + 8, swapped.begin() + b);
    EXPECT_NE(BlockFingerprint(reinterpret_cast<const std::uint8_t*>(block.data())),
              BlockFingerprint(reinterpret_cast<const std::uint8_t*>(swapped.data())))
        << a << " " << b;
  }
  // A damaged set's blocks are fingerprinted as far as they are read; a short header gives none.
  set.header.resize(100);
  EXPECT_EQ(CheckSet(set.header, set.data).blockPrints.size(), 0u);
}

TEST(CheckSet, FileCountAboveFiftyIsNamedAndFiftyEntriesAreChecked) {
  SetBytes set = SoundSet();
  // Only the count is raised; the set still has three entries filled in. Entries 4 to 50 thus have
  // an empty path and give 47 lines, and no line is expected for an entry 51.
  set.header[0] = 51;
  std::vector<std::string> lines = Lines(CheckSet(set.header, set.data).faults);
  ASSERT_EQ(lines.size(), 1u + 47u);  // the count, then entries 4 to 50 without a path
  EXPECT_EQ(lines[0], "H file count 51 above 50");
  EXPECT_EQ(lines[1], "H entry 4: stored path \"\" names no file of \\WKOLVAD\\MIT\\");
  EXPECT_EQ(lines.back(), "H entry 50: stored path \"\" names no file of \\WKOLVAD\\MIT\\");
}

}  // namespace
}  // namespace kolva::test
