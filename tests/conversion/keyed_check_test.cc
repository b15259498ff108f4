/*
 * Byte images of keyed index and data files go through CheckIndexFile and CheckDataFile, and the
 * tests compare the fault lines, notes and listings that come back. One image is built by the
 * engine itself, in a bank file of fifteen keys; the others are put together record by record, so
 * that each can be damaged in a chosen place. Record 0 is the header throughout, and pages or data
 * records follow from number 1, so a page number is also the record's position in the image.
 * Faults are what breaks the tree or the free chain; notes are deviations the engine can live
 * with.
 */
#include "conversion/keyed_check.h"

#include <gtest/gtest.h>

#include "conversion/bankndb.h"
#include "conversion/keyed_tree.h"
#include "support/keyed_fixture.h"

namespace kolva::test {
namespace {

// Nothing is padded here: record n starts at n times the record size only while each earlier part
// has its full length. A test that passes a short last part resizes the image afterwards.
std::string Join(const std::vector<std::vector<std::uint8_t>>& records) {
  std::string all;
  for (const auto& r : records) all.append(reinterpret_cast<const char*>(r.data()), r.size());
  return all;
}

// Keys are first plus one letter from 'A' on, so they ascend, with record numbers from 1:
// Items("C", 3) gives CA, CB, CC with records 1, 2, 3. Every item gets the same child. For a leaf
// that is 0; any other value makes the items share one page, which the checker names as reached a
// second time.
std::vector<TestItem> Items(const std::string& first, int n, std::int32_t child = 0) {
  std::vector<TestItem> items;
  for (int i = 0; i < n; ++i) items.push_back({first + static_cast<char>('A' + i), i + 1, child});
  return items;
}

class CheckedBank : public KeyedTest {
 public:
  CheckedBank() : KeyedTest(kBankEngineConfig) {}
};

// A page holds at most 14 items, so the fifteenth key splits the first leaf: 01 to 07 stay in page
// 1, 09 to 15 go to page 2, and 08 moves up into the new root, page 3. With the header that makes
// 4 records.
TEST_F(CheckedBank, ListsTheWorkedExample) {
  IndexFileHandle h;
  CreateIndexFile(engine, h, Win("bankdat.ix1"), 8, 1, false);
  for (int i = 1; i <= 15; ++i) {
    // The leading zero makes text order equal number order; without it "10" would sort before "2"
    // and the split would fall elsewhere.
    ShortText<8> key(std::string(i < 10 ? "0" : "") + std::to_string(i));
    InsertKey(engine, h, i, key, 1);
  }
  CloseIndexFile(engine, h, 1);
  auto bytes = Bytes("bankdat.ix1");
  // The view owns nothing, so bytes has to live as long as the checks below use it.
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  KeyedCheck tree = CheckIndexFile(view, 8, false, KeyedListing::Tree);
  EXPECT_TRUE(tree.faults.empty());
  EXPECT_EQ(tree.entries, 15);
  EXPECT_EQ(tree.height, 2);
  // The tree listing starts with the root, so cutting it at the text "page 1 " leaves the three
  // summary lines and the root page. "leftmost child 1" does not match that text.
  EXPECT_EQ(tree.listing.substr(0, tree.listing.find("page 1 ")),
            "header: free chain head -1, free records 0, root 3, record length 243\n"
            "records: 4 of 243 bytes\n"
            "index: key length 8, duplicates not allowed\n"
            "page 3 (level 1): 1 items, leftmost child 1\n"
            "  1  \"08\"  record 8  child 2\n");
  EXPECT_NE(tree.listing.find("page 2 (level 2): 7 items, leaf\n  1  \"09\"  record 9\n"),
            std::string::npos);

  // These three neighbours lie in three different pages: 07 ends page 1, 08 is the root's item and
  // 09 begins page 2. The match therefore shows that the walk goes in key order across levels, not
  // page by page.
  KeyedCheck entries = CheckIndexFile(view, 8, false, KeyedListing::Entries);
  EXPECT_NE(entries.listing.find("\"07\"  7\n\"08\"  8\n\"09\"  9\n"), std::string::npos);
  EXPECT_NE(entries.listing.find("entries: 15, height 2\n"), std::string::npos);
}

TEST(CheckIndexFile, SoundHandMadeTrees) {
  // Empty; a root leaf; two levels with fills of 7 and 14, duplicates ordered by record number.
  auto twoLevels = Join({HeaderRecord(243, -1, 0, 3), PageRecord(8, 0, Items("A", 7)),
                         PageRecord(8, 0, Items("C", 14)), PageRecord(8, 1, {{"B", 5, 2}})});
  // Root 0 means an empty tree, so the header alone is a complete index.
  EXPECT_TRUE(CheckIndexFile(Join({HeaderRecord(243, -1, 0, 0)}), 8, false, KeyedListing::None)
                  .faults.empty());
  EXPECT_TRUE(CheckIndexFile(twoLevels, 8, false, KeyedListing::None).faults.empty());
  // The record number decides only between equal keys: A with record 4 must follow A with record
  // 1, while B with record 2 may come after both.
  auto dups = Join(
      {HeaderRecord(243, -1, 0, 1), PageRecord(8, 0, {{"A", 1, 0}, {"A", 4, 0}, {"B", 2, 0}})});
  EXPECT_TRUE(CheckIndexFile(dups, 8, true, KeyedListing::None).faults.empty());
  // With a free page on the chain.
  auto freePage = Join({HeaderRecord(243, 2, 1, 1), PageRecord(8, 0, Items("A", 3)),
                        std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}});
  // Record 2 was given only its link, -1, which ends the chain. The resize fills it with zeros to
  // the full 243 bytes; left short, it would not count as a whole record.
  freePage.resize(3 * 243);
  EXPECT_TRUE(CheckIndexFile(freePage, 8, false, KeyedListing::None).faults.empty());
}

TEST(CheckIndexFile, OneLinePerFault) {
  // A free record keeps the number of the next free one in its first four bytes. The record is
  // taken by value, so the caller's copy stays as it was.
  auto withLink = [](std::vector<std::uint8_t> r, std::int32_t link) {
    PutI32(r, 0, link);
    return r;
  };
  auto longKey = PageRecord(8, 0, {{"M", 1, 0}});
  // Byte 13 is the length byte of the first item's key: items of 17 bytes start at byte 5, and the
  // key comes after 8 bytes of numbers. 5 + 14 * 17 gives the page size of 243.
  longKey[13] = 9;
  // Each of pages 1 to 5 points only to the next one, so page 6, the leaf, lies at level 6, one
  // deeper than allowed. The repeated keys and shared children cause further faults, which the
  // case does not list.
  std::vector<std::vector<std::uint8_t>> six{HeaderRecord(243, -1, 0, 1)};
  for (int i = 1; i <= 6; ++i)
    six.push_back(PageRecord(8, i < 6 ? i + 1 : 0, Items("M", 7, i < 6 ? i + 1 : 0)));
  // In the case of a page both in the tree and on the free chain, the free link is read from the
  // page's own first bytes: item count 7 and the zeros of leftmost child 0 give link 7, in a file
  // whose last record is 3.
  struct Case {
    const char* name;
    std::string bytes;
    bool dups;
    std::vector<std::string> faults;
  } cases[] = {
      {"root beyond the end",
       Join({HeaderRecord(243, -1, 0, 5), PageRecord(8, 0, Items("A", 1))}),
       false,
       {"header: root: page 5 outside the file",
        "page 1 is neither in the tree nor on the free chain"}},
      {"item count 0",
       Join({HeaderRecord(243, -1, 0, 1), PageRecord(8, 0, Items("A", 1), 0)}),
       false,
       {"page 1: item count 0 outside 1 to 14"}},
      {"item count 15",
       Join({HeaderRecord(243, -1, 0, 1), PageRecord(8, 0, Items("A", 1), 15)}),
       false,
       {"page 1: item count 15 outside 1 to 14"}},
      {"child beyond the end",
       Join({HeaderRecord(243, -1, 0, 1), PageRecord(8, 9, {{"M", 1, 0}})}),
       false,
       {"page 1: some children 0, others not", "page 1 leftmost child: page 9 outside the file"}},
      {"key longer than K",
       Join({HeaderRecord(243, -1, 0, 1), longKey}),
       false,
       {"page 1 item 1: key length 9 above 8"}},
      {"own child",
       Join({HeaderRecord(243, -1, 0, 1), PageRecord(8, 1, {{"M", 1, 1}})}),
       false,
       {"page 1 reached a second time, from page 1 leftmost child",
        "page 1 reached a second time, from page 1 item 1 child"}},
      {"six levels", Join(six), false, {"page 6: level 6, deeper than 5 levels"}},
      {"underfilled page",
       Join({HeaderRecord(243, -1, 0, 3), PageRecord(8, 0, Items("A", 7)),
             PageRecord(8, 0, Items("C", 3)), PageRecord(8, 1, {{"B", 5, 2}})}),
       false,
       {"page 2: 3 items, fewer than 7 outside the root"}},
      {"keys out of order",
       Join({HeaderRecord(243, -1, 0, 1), PageRecord(8, 0, {{"B", 1, 0}, {"A", 2, 0}})}),
       false,
       {"page 1 item 2: key \"A\" record 2 does not order after key \"B\" record 1 of page 1 "
        "item 1"}},
      {"keys out of order across pages",
       Join({HeaderRecord(243, -1, 0, 3), PageRecord(8, 0, Items("A", 7)),
             PageRecord(8, 0, Items("C", 7)), PageRecord(8, 1, {{"D", 5, 2}})}),
       false,
       {"page 2 item 1: key \"CA\" record 1 does not order after key \"D\" record 5 of page 3 "
        "item 1"}},
      {"duplicate in a unique index",
       Join({HeaderRecord(243, -1, 0, 1), PageRecord(8, 0, {{"A", 1, 0}, {"A", 2, 0}})}),
       false,
       {"page 1 item 2: key \"A\" record 2 repeats key \"A\" record 1 of page 1 item 1"}},
      {"duplicates out of record order",
       Join({HeaderRecord(243, -1, 0, 1), PageRecord(8, 0, {{"A", 4, 0}, {"A", 2, 0}})}),
       true,
       {"page 1 item 2: key \"A\" record 2 does not order after key \"A\" record 4 of page 1 "
        "item 1"}},
      {"leaves at two levels",
       Join({HeaderRecord(243, -1, 0, 3), PageRecord(8, 0, Items("A", 7)),
             PageRecord(8, 4, Items("C", 7, 4)), PageRecord(8, 1, {{"B", 5, 2}}),
             PageRecord(8, 0, Items("CZ", 7))}),
       false,
       {"page 4: leaf at level 3, other leaves at level 2",
        "page 4 reached a second time, from page 2 item 1 child"}},
      {"free chain head 0",
       Join({HeaderRecord(243, 0, 1, 1), PageRecord(8, 0, Items("A", 1))}),
       false,
       {"header: free chain head 0 is no record of the file"}},
      {"free chain loop",
       Join({HeaderRecord(243, 2, 2, 1), PageRecord(8, 0, Items("A", 1)),
             withLink(std::vector<std::uint8_t>(243, 0), 3),
             withLink(std::vector<std::uint8_t>(243, 0), 2)}),
       false,
       {"free record 3: link 2 closes a loop"}},
      {"free count wrong",
       Join({HeaderRecord(243, 2, 5, 1), PageRecord(8, 0, Items("A", 1)),
             withLink(std::vector<std::uint8_t>(243, 0), -1)}),
       false,
       {"free chain holds 1 records, header says 5"}},
      {"page in the tree and on the free chain",
       Join({HeaderRecord(243, 2, 1, 1), PageRecord(8, 2, {{"M", 1, 3}}),
             PageRecord(8, 0, Items("A", 7)), PageRecord(8, 0, Items("N", 7))}),
       false,
       {"free record 2: link 7 is no record of the file",
        "page 2 is in the tree and on the free chain"}},
      {"shorter than a record",
       std::string(100, '\0'),
       false,
       {"shorter than one record of 243 bytes"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> faults = CheckIndexFile(c.bytes, 8, c.dups, KeyedListing::None).faults;
    // Faults that follow from another one are named too; the listed ones must be there.
    for (const auto& want : c.faults) {
      EXPECT_NE(std::find(faults.begin(), faults.end(), want), faults.end())
          << c.name << ": missing \"" << want << "\"\n  got: " << ::testing::PrintToString(faults);
    }
    // The loop above checks nothing for a case with an empty list, so this keeps such a case from
    // passing unnoticed.
    EXPECT_FALSE(faults.empty()) << c.name;
  }
}

// What the engine reads past or reads correctly all the same is no fault: a note each, beside
// the faults of the same file.
TEST(CheckKeyedFile, SoundDeviationsFromOurWriterAreNotes) {
  // Working on a copy lets several cases share the same sound leaf, and at() throws on an offset
  // outside the record instead of writing there.
  auto withByte = [](std::vector<std::uint8_t> r, std::size_t at, std::uint8_t v) {
    r.at(at) = v;
    return r;
  };
  const auto leaf = PageRecord(8, 0, Items("A", 3));
  // The first case has 187 + 250 = 437 bytes: one whole record of 243 and 194 left over. The size
  // comes from the key length, not from the header's 187. For stray header bytes, the note names
  // the first one that is not zero.
  struct Case {
    const char* name;
    std::string bytes;
    bool data;  // a data file of 52-byte records, else an index with K = 8
    std::vector<std::string> notes;
    std::vector<std::string> faults;
  } cases[] = {
      {"header length and trailing bytes",
       Join({HeaderRecord(187, -1, 0, 0)}) + std::string(250, '\0'),
       false,
       {"194 bytes past the last whole record (not counted as a record)",
        "header: record length 187, expected 243 (reported as 1004 on opening; the records are "
        "read with 243)"},
       {}},
      {"an end-of-file mark after the last page",
       Join({HeaderRecord(243, -1, 0, 1), leaf}) + "\x1A",
       false,
       {"1 bytes past the last whole record (not counted as a record)"},
       {}},
      {"free count beside an empty chain",
       Join({HeaderRecord(243, -1, 4, 1), leaf}),
       false,
       {"header: free count 4 beside an empty free chain (nothing reads it)"},
       {}},
      {"header bytes after 14",
       Join({withByte(HeaderRecord(243, -1, 0, 1), 200, 7), leaf}),
       false,
       {"header: byte 200 and on not all zero (nothing reads them)"},
       {}},
      {"data file: free count, header bytes and trailing bytes",
       Join({withByte(HeaderRecord(52, -1, 2, 0), 14, 1), std::vector<std::uint8_t>(52, 0)}) + "ab",
       true,
       {"2 bytes past the last whole record (not counted as a record)",
        "header: byte 14 and on not all zero (nothing reads them)",
        "header: free count 2 beside an empty free chain (nothing reads it)"},
       {}},
      {"a note beside a fault",
       Join({HeaderRecord(243, -1, 1, 1), PageRecord(8, 0, {{"B", 1, 0}, {"A", 2, 0}})}),
       false,
       {"header: free count 1 beside an empty free chain (nothing reads it)"},
       {"page 1 item 2: key \"A\" record 2 does not order after key \"B\" record 1 of page 1 "
        "item 1"}},
  };
  for (const auto& c : cases) {
    KeyedCheck check = c.data ? CheckDataFile(c.bytes, 52, KeyedListing::None)
                              : CheckIndexFile(c.bytes, 8, false, KeyedListing::None);
    // Both lists are compared whole and in order, unlike in the test before: a note that also
    // turned up as a fault, or an extra line, fails here.
    EXPECT_EQ(check.notes, c.notes) << c.name;
    EXPECT_EQ(check.faults, c.faults) << c.name;
  }
  // A nonempty chain whose count differs stays a fault.
  auto chain = Join({HeaderRecord(52, 1, 3, 0), std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}});
  // Padded to two records: the header and record 1, whose link -1 ends the chain after one record
  // where the header counts 3.
  chain.resize(2 * 52);
  EXPECT_EQ(CheckDataFile(chain, 52, KeyedListing::None).faults,
            (std::vector<std::string>{"free chain holds 1 records, header says 3"}));
}

TEST(CheckIndexFile, MoreThan32767Pages) {
  std::string bytes = Join({HeaderRecord(243, -1, 0, 1), PageRecord(8, 0, Items("A", 1))});
  // 32769 records are the header and 32768 pages, one above the limit. Page 1 is the root, and the
  // other 32767 are zeros that nothing points to.
  bytes.resize(32769u * 243);
  auto faults = CheckIndexFile(bytes, 8, false, KeyedListing::None).faults;
  ASSERT_FALSE(faults.empty());
  EXPECT_EQ(faults[0], "holds 32768 pages, more than 32767");
  // The page limit and the 32767 unreached pages make 32768 faults; 200 are written out and the
  // last line counts the remaining 32568.
  EXPECT_EQ(faults.back(), "... and 32568 more faults");  // the unreached zero pages
}

TEST(CheckDataFile, FreeChainAndStatus) {
  // The first four bytes are the status: 0 for a record in use, otherwise the link of a free one.
  // The filler 0x20 keeps the rest from being zero.
  auto rec = [](std::int32_t status) {
    std::vector<std::uint8_t> r(52, 0x20);
    PutI32(r, 0, status);
    return r;
  };
  // The chain runs from the header to record 3, whose link 4 leads to record 4, where -1 ends it:
  // two free records, as the header says.
  EXPECT_TRUE(CheckDataFile(Join({HeaderRecord(52, 3, 2, 0), rec(0), rec(0), rec(4), rec(-1)}), 52,
                            KeyedListing::None)
                  .faults.empty());
  // Size 0 leaves the record size to the file, here the header's 52. Record 2 is neither in use
  // nor reached from the empty chain.
  EXPECT_EQ(CheckDataFile(Join({HeaderRecord(52, -1, 0, 0), rec(0), rec(7)}), 0, KeyedListing::None)
                .faults,
            (std::vector<std::string>{"record 2: status 7 but not on the free chain"}));
  // A chain that cannot be followed gives this one line; its count of 1 is not reported as wrong
  // as well.
  EXPECT_EQ(CheckDataFile(Join({HeaderRecord(52, 9, 1, 0), rec(0)}), 52, KeyedListing::None).faults,
            (std::vector<std::string>{"header: free chain head 9 is no record of the file"}));
  EXPECT_EQ(CheckDataFile(Join({HeaderRecord(52, -1, 0, 0)}), 507, KeyedListing::None).faults,
            (std::vector<std::string>{"shorter than one record of 507 bytes"}));
}

}  // namespace
}  // namespace kolva::test
