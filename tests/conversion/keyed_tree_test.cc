/*
 * Tests insertion, lookup and stepping in key order on the index tree, and the way these end on
 * damaged or full files. Small cases fix exact bytes and positions, random runs compare the tree
 * with an ordered set and pass the finished file to CheckIndexFile, and hand-made files supply the
 * damage. The handle carries the position: LookupKey sets it, NextIndexEntry moves it and
 * RewindIndex clears it. LastOpOk holds the outcome of the latest operation, so it has to be read
 * before the next call.
 */
#include "conversion/keyed_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "conversion/bankndb.h"
#include "conversion/keyed_check.h"
#include "conversion/mitdb.h"
#include "support/keyed_fixture.h"

namespace kolva::test {
namespace {

class BankTree : public KeyedTest {
 protected:
  BankTree() : KeyedTest(kBankEngineConfig) {}
};

class MemberTree : public KeyedTest {
 protected:
  MemberTree() : KeyedTest(kMemberEngineConfig) {}
};

using Key8 = ShortText<8>;
using Key33 = ShortText<33>;

std::vector<std::uint8_t> Join(const std::vector<std::vector<std::uint8_t>>& records) {
  std::vector<std::uint8_t> all;
  for (const auto& r : records) all.insert(all.end(), r.begin(), r.end());
  return all;
}

// Keys are compared by unsigned bytes, so 0xE4 follows Z, and a prefix comes first. Record numbers
// count only for equal keys with duplicates allowed: 3 and 9 give 3 - 9 = -6. The result is 64
// bits wide because a difference such as INT32_MIN - INT32_MAX = -4294967295 does not fit in 32.
TEST(CompareKeys, OrderAndDuplicateRule) {
  auto k = [](std::string s) {
    std::vector<std::uint8_t> b{static_cast<std::uint8_t>(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    return b;
  };
  struct Case {
    std::string a, b;
    std::int32_t ra, rb;
    bool dups;
    std::int64_t want;
  } cases[] = {
      {"AB", "AB", 3, 9, false, 0},
      {"AB", "AB", 3, 9, true, -6},
      {"AB", "AB", 0, 5, true, -5},
      {"AB", "ABC", 9, 1, true, -1},
      {"ABC", "AB", 1, 9, false, 1},
      {"B", "AZZ", 0, 0, false, 1},
      {"Z", "\xE4", 0, 0, false, -1},
      {"", "A", 0, 0, true, -1},
      {"X", "X", INT32_MIN, INT32_MAX, true, static_cast<std::int64_t>(INT32_MIN) - INT32_MAX},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareKeys(k(c.a).data(), k(c.b).data(), c.ra, c.rb, c.dups), c.want)
        << c.a << " " << c.b;
  }
}

TEST_F(BankTree, WorkedExampleOfFifteenKeys) {
  IndexFileHandle h;
  CreateIndexFile(engine, h, Win("bankdat.ix1"), 8, 50003, false);
  for (int i = 1; i <= 15; ++i) {
    char text[3];
    std::snprintf(text, sizeof text, "%02d", i);
    Key8 key = text;
    InsertKey(engine, h, i, key, 50004);
    ASSERT_TRUE(LastOpOk) << i;
    // Page 1 is the root while it holds up to 14 keys. The 15th splits it: 08 moves up into page 3
    // and page 2 takes 09 to 15.
    EXPECT_EQ(h.rootPage, i < 15 ? 1 : 3);
  }
  CloseIndexFile(engine, h, 50004);
  EXPECT_TRUE(Reports().empty());

  std::vector<TestItem> all;
  for (int i = 1; i <= 15; ++i) {
    char text[3];
    std::snprintf(text, sizeof text, "%02d", i);
    all.push_back({text, i, 0});
  }
  // Page 1 keeps 01..07 and, past its count, the leftovers 08..14.
  auto page1 = PageRecord(8, 0, std::vector<TestItem>(all.begin(), all.begin() + 14), 7);
  auto page2 = PageRecord(8, 0, std::vector<TestItem>(all.begin() + 8, all.end()));
  auto page3 = PageRecord(8, 1, {{"08", 8, 2}});
  // Whole files are compared, so even the bytes past a page's item count are fixed; clearing them
  // in a split would break this test.
  EXPECT_EQ(Bytes("bankdat.ix1"), Join({HeaderRecord(243, -1, 0, 3), page1, page2, page3}));
}

TEST_F(BankTree, DuplicateInUniqueIndexChangesNothing) {
  IndexFileHandle h;
  CreateIndexFile(engine, h, Win("bankdat.ix1"), 8, 50003, false);
  Key8 a = "A", b = "B";
  InsertKey(engine, h, 1, a, 9);
  InsertKey(engine, h, 2, b, 9);
  CloseIndexFile(engine, h, 9);
  // Taken after the close, when the cached pages and the header are in the file, so a later
  // difference can only come from the second opening.
  auto before = Bytes("bankdat.ix1");
  OpenIndexFile(engine, h, Win("bankdat.ix1"), 8, 9, false);
  Key8 again = "A";
  InsertKey(engine, h, 7, again, 9);
  EXPECT_FALSE(LastOpOk);
  CloseIndexFile(engine, h, 9);
  EXPECT_EQ(Bytes("bankdat.ix1"), before);
  EXPECT_TRUE(Reports().empty());
}

// Record 9 goes in before 4, yet the scan gives 4 first and the lookup lands on the lowest number.
// Only the same key with the same number counts as a repeat and is refused.
TEST_F(MemberTree, DuplicatesOrderByRecordNumber) {
  IndexFileHandle h;
  CreateIndexFile(engine, h, Win("mitdat.ix1"), 25, 50003, true);
  Key33 a = "A";
  InsertKey(engine, h, 9, a, 1);
  EXPECT_TRUE(LastOpOk);
  InsertKey(engine, h, 4, a, 1);
  EXPECT_TRUE(LastOpOk);
  std::int32_t rec = 0;
  Key33 out;
  RewindIndex(h);
  NextIndexEntry(engine, h, rec, out, 1);
  EXPECT_EQ(rec, 4);
  NextIndexEntry(engine, h, rec, out, 1);
  EXPECT_EQ(rec, 9);
  Key33 look = "A";
  LookupKey(engine, h, rec, look, 1);
  EXPECT_TRUE(LastOpOk);
  EXPECT_EQ(rec, 4);
  InsertKey(engine, h, 4, a, 1);
  EXPECT_FALSE(LastOpOk);
  // A miss leaves the next entry in the caller's key and record number.
  Key33 before = "0";
  LookupKey(engine, h, rec, before, 1);
  EXPECT_FALSE(LastOpOk);
  EXPECT_EQ(before, "A");
  EXPECT_EQ(rec, 4);
  CloseIndexFile(engine, h, 1);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(BankTree, LookupBetweenTwoKeysAndWrapOfStepping) {
  IndexFileHandle h;
  CreateIndexFile(engine, h, Win("bankdat.ix1"), 8, 50003, false);
  for (const char* k : {"B", "D", "F"}) {
    Key8 key = k;
    // The letter's code serves as record number, so D is record 68.
    InsertKey(engine, h, k[0], key, 1);
  }
  std::int32_t rec = 0;
  Key8 key = "C";
  // C lies between B and D: the miss leaves the position just before D, and the step from there
  // yields it.
  LookupKey(engine, h, rec, key, 1);
  EXPECT_FALSE(LastOpOk);
  NextIndexEntry(engine, h, rec, key, 1);
  EXPECT_TRUE(LastOpOk);
  EXPECT_EQ(key, "D");
  EXPECT_EQ(rec, 'D');

  key = "A";  // before every entry: no position, the next step yields the first
  LookupKey(engine, h, rec, key, 1);
  EXPECT_FALSE(LastOpOk);
  NextIndexEntry(engine, h, rec, key, 1);
  EXPECT_EQ(key, "B");

  key = "G";  // after every entry: positioned on the last one
  LookupKey(engine, h, rec, key, 1);
  EXPECT_FALSE(LastOpOk);
  // Nothing follows F, so this step fails, and the one after it starts again at B.
  NextIndexEntry(engine, h, rec, key, 1);
  EXPECT_FALSE(LastOpOk);
  NextIndexEntry(engine, h, rec, key, 1);
  EXPECT_TRUE(LastOpOk);
  EXPECT_EQ(key, "B");
  CloseIndexFile(engine, h, 1);
}

// A root of 0 means that there is no page. Stepping and lookup both fail without making one, so
// the file is still the bare header.
TEST_F(BankTree, EmptyTreeHasNoEntries) {
  IndexFileHandle h;
  CreateIndexFile(engine, h, Win("bankdat.ix1"), 8, 50003, false);
  std::int32_t rec = 0;
  Key8 key = "A";
  NextIndexEntry(engine, h, rec, key, 1);
  EXPECT_FALSE(LastOpOk);
  LookupKey(engine, h, rec, key, 1);
  EXPECT_FALSE(LastOpOk);
  CloseIndexFile(engine, h, 1);
  EXPECT_EQ(Bytes("bankdat.ix1"), HeaderRecord(243, -1, 0, 0));
}

TEST_F(MemberTree, KeyLongerThanTheIndexIsCutInTheCallersText) {
  IndexFileHandle h;
  CreateIndexFile(engine, h, Win("mitdat.ix2"), 4, 50003, false);
  Key33 key = "ABCDEFGH";
  // Both insertion and lookup shorten the caller's text to 4 characters, which is why ABCDXYZ
  // finds ABCD.
  InsertKey(engine, h, 1, key, 1);
  EXPECT_TRUE(LastOpOk);
  EXPECT_EQ(key, "ABCD");
  Key33 look = "ABCDXYZ";
  std::int32_t rec = 0;
  LookupKey(engine, h, rec, look, 1);
  EXPECT_TRUE(LastOpOk);
  EXPECT_EQ(look, "ABCD");
  EXPECT_EQ(rec, 1);
  // The caller's field is smaller than the instance's largest key: the key is copied up to it.
  ShortText<2> small;
  RewindIndex(h);
  NextIndexEntry(engine, h, rec, small, 1);
  EXPECT_EQ(small, "AB");
  CloseIndexFile(engine, h, 1);
}

// Keys of every length 0 to 33 go in, are found and come out exactly: the length byte, the
// characters, and nothing past them in the caller's field (a record buffer's key field, written
// back to its file as it stands).
TEST_F(MemberTree, KeysOfEveryLengthAreCopiedExactly) {
  constexpr int kK = 33;
  constexpr std::uint8_t kUntouched = 0xEE;
  IndexFileHandle h;
  CreateIndexFile(engine, h, Win("mitdat.ix2"), kK, 50003, false);
  std::map<std::string, std::int32_t> records;
  for (int len = 0; len <= kK; ++len) {
    std::string text;
    // The start letter moves on with the length, and lengths 26 apart share their beginning:
    // length 1 gives b, and length 27 starts with bcd. Such pairs differ only in length.
    for (int i = 0; i < len; ++i) text += static_cast<char>('a' + (len + i) % 26);
    std::uint8_t field[1 + kK];
    std::memset(field, kUntouched, sizeof field);
    field[0] = static_cast<std::uint8_t>(len);
    std::memcpy(field + 1, text.data(), text.size());
    // KeyText wraps the local array, so the engine works on the caller's own bytes; kK is the room
    // for characters without the length byte.
    InsertKey(engine, h, len + 1, KeyText{field, kK}, 1);
    ASSERT_TRUE(LastOpOk) << len;
    records[text] = len + 1;
  }
  for (const auto& [text, record] : records) {
    std::uint8_t field[1 + kK];
    std::memset(field, kUntouched, sizeof field);
    field[0] = static_cast<std::uint8_t>(text.size());
    std::memcpy(field + 1, text.data(), text.size());
    std::int32_t rec = 0;
    LookupKey(engine, h, rec, KeyText{field, kK}, 1);
    EXPECT_TRUE(LastOpOk) << text.size();
    EXPECT_EQ(rec, record) << text.size();
  }
  RewindIndex(h);
  // Lower-case ASCII sorts alike in the map and in the index, so both can be walked in step.
  auto next = records.begin();
  for (;;) {
    std::uint8_t field[1 + kK];
    std::memset(field, kUntouched, sizeof field);
    std::int32_t rec = 0;
    NextIndexEntry(engine, h, rec, KeyText{field, kK}, 1);
    if (!LastOpOk) break;
    ASSERT_NE(next, records.end());
    const int len = field[0];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(field + 1), len), next->first);
    EXPECT_EQ(rec, next->second);
    for (int i = 1 + len; i <= kK; ++i) EXPECT_EQ(field[i], kUntouched) << len << " at " << i;
    ++next;
  }
  EXPECT_EQ(next, records.end());
  CloseIndexFile(engine, h, 1);
  EXPECT_TRUE(Reports().empty());
}

// Random keys over a small alphabet (shared prefixes, an umlaut, the empty key).
std::string RandomKey(std::mt19937& rng, int k) {
  static const char alphabet[] = "ABCab09\xE4\xFF ";
  std::uniform_int_distribution<int> len(0, k);
  // The bounds are inclusive and sizeof counts the closing zero: 11 - 2 = 9 is the index of the
  // last of the 10 characters.
  std::uniform_int_distribution<int> ch(0, sizeof alphabet - 2);
  std::string s(static_cast<std::size_t>(len(rng)), ' ');
  for (char& c : s) c = alphabet[ch(rng)];
  return s;
}

// Mirrors the order of the index. Without the record number as second criterion the set would drop
// repeated keys as equal.
struct EntryLess {
  bool operator()(const std::pair<std::string, std::int32_t>& a,
                  const std::pair<std::string, std::int32_t>& b) const {
    int c = CompareText(a.first, b.first);
    return c != 0 ? c < 0 : a.second < b.second;
  }
};
using Reference = std::set<std::pair<std::string, std::int32_t>, EntryLess>;

// Walks the whole index beside the reference, then steps twice more: once past the end, which must
// fail, and once to the first entry again. The reference must not be empty, since its first entry
// is read. A failed ASSERT leaves only this function, so the caller runs on.
template <std::size_t N>
void ExpectScan(KeyedEngine& e, IndexFileHandle& h, const Reference& ref) {
  RewindIndex(h);
  std::int32_t rec = 0;
  ShortText<N> key;
  for (const auto& [k, r] : ref) {
    NextIndexEntry(e, h, rec, key, 1);
    ASSERT_TRUE(LastOpOk);
    ASSERT_EQ(key.str(), k);
    ASSERT_EQ(rec, r);
  }
  NextIndexEntry(e, h, rec, key, 1);
  EXPECT_FALSE(LastOpOk);
  NextIndexEntry(e, h, rec, key, 1);
  ASSERT_TRUE(LastOpOk);
  EXPECT_EQ(key.str(), ref.begin()->first);
}

// Inserts count random entries into a fresh index and checks lookups and the scan against an
// ordered set, before and after closing and reopening.
template <std::size_t N>
void RandomRun(KeyedTest& t, KeyedEngine& e, int k, bool dups, int count, unsigned seed) {
  std::mt19937 rng(seed);
  IndexFileHandle h;
  CreateIndexFile(e, h, KeyedTest::Win("random.ix"), k, 50003, dups);
  Reference ref;
  // Holds the lowest record number of each key, which is the one a lookup must return when the key
  // repeats.
  std::map<std::string, std::int32_t> first;
  std::uniform_int_distribution<std::int32_t> recs(1, 2000000);
  for (int i = 0; i < count; ++i) {
    // Keys may be up to two characters too long, so some get cut, and a cut key can collide with
    // another one.
    std::string ks = RandomKey(rng, k + 2);
    std::string cut = ks.substr(0, static_cast<std::size_t>(k));
    std::int32_t r = recs(rng);
    ShortText<N> key(ks);
    InsertKey(e, h, r, key, 7);
    ASSERT_EQ(key.str(), cut);
    // With duplicates the pair of key and number must be new; without them the key alone decides.
    bool fresh = dups ? !ref.count({cut, r}) : !first.count(cut);
    ASSERT_EQ(LastOpOk, fresh) << i;
    if (fresh) {
      ref.insert({cut, r});
      auto it = first.find(cut);
      if (it == first.end() || r < it->second) first[cut] = r;
    }
  }
  ASSERT_TRUE(Reports().empty());
  // The first pass reads the tree as just built, the second after the reopening, so it depends on
  // what was written to the file.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::pair<std::string, std::int32_t>> keys(first.begin(), first.end());
    std::shuffle(keys.begin(), keys.end(), rng);
    for (const auto& [ks, r] : keys) {
      ShortText<N> key(ks);
      std::int32_t rec = 0;
      LookupKey(e, h, rec, key, 1);
      ASSERT_TRUE(LastOpOk) << ks;
      ASSERT_EQ(rec, r) << ks;
    }
    ExpectScan<N>(e, h, ref);
    CloseIndexFile(e, h, 1);
    OpenIndexFile(e, h, KeyedTest::Win("random.ix"), k, 1, dups);
    ASSERT_TRUE(LastOpOk);
  }
  CloseIndexFile(e, h, 1);
  EXPECT_TRUE(Reports().empty());
  auto bytes = t.Bytes("random.ix");
  KeyedCheck check =
      CheckIndexFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), k,
                     dups, KeyedListing::None);
  EXPECT_EQ(check.faults, std::vector<std::string>{});
  EXPECT_EQ(check.entries, static_cast<std::int64_t>(ref.size()));
  // Two levels hold at most 14 + 15 * 14 = 224 entries, so height 3 shows that a page above the
  // leaves was split too.
  EXPECT_GE(check.height, 3);
}

TEST_F(BankTree, RandomUniqueKeys) {
  RandomRun<8>(*this, engine, 8, false, 6000, 1);
}
TEST_F(BankTree, RandomDuplicateKeys) {
  RandomRun<8>(*this, engine, 8, true, 6000, 2);
}
TEST_F(MemberTree, RandomShortKeysAcrossPacking) {
  // Keys of 4 in an engine built for 33 mean that pages are repacked on the way in and out. The
  // text type has room for the longer keys, so the cutting is left to the index.
  RandomRun<33>(*this, engine, 4, false, 4000, 3);
}
TEST_F(MemberTree, RandomLongKeysWithDuplicates) {
  RandomRun<33>(*this, engine, 33, true, 4000, 4);
}

TEST_F(BankTree, SeveralIndexesShareTheCache) {
  IndexFileHandle a, b;
  CreateIndexFile(engine, a, Win("a.ix"), 8, 1, false);
  // Pages of both files compete for the same 12 slots although their records differ in length, 243
  // bytes and 5 + 14 * 12 = 173. Inserting by turns makes each index push out pages of the other.
  CreateIndexFile(engine, b, Win("b.ix"), 3, 1, true);
  std::mt19937 rng(5);
  Reference ra, rb;
  for (int i = 1; i <= 3000; ++i) {
    Key8 ka(RandomKey(rng, 8));
    Key8 kb(RandomKey(rng, 3));
    InsertKey(engine, a, i, ka, 1);
    if (LastOpOk) ra.insert({ka.str(), i});
    InsertKey(engine, b, i, kb, 1);
    ASSERT_TRUE(LastOpOk);
    rb.insert({kb.str(), i});
  }
  ExpectScan<8>(engine, a, ra);
  ExpectScan<8>(engine, b, rb);
  CloseIndexFile(engine, a, 1);
  CloseIndexFile(engine, b, 1);
  EXPECT_TRUE(Reports().empty());
}

// Damaged index files (K = 8): every operation reports 1006 at its own location, ends with
// LastOpOk false, and leaves the file as it was.
struct DamageCase {
  const char* name;
  std::vector<std::vector<std::uint8_t>> records;
};

std::vector<DamageCase> DamageCases() {
  // Fourteen items fill the page, so inserting A has to split it, and only then is the free chain
  // used.
  std::vector<TestItem> full;
  for (int i = 0; i < 14; ++i)
    full.push_back({std::string(1, static_cast<char>('B' + i)), i + 1, 0});
  // Each page has one item, and both its children are the next page, so 6 levels exceed the limit
  // of 5.
  auto chain = [](int levels) {
    std::vector<std::vector<std::uint8_t>> r{HeaderRecord(243, -1, 0, 1)};
    for (int i = 1; i <= levels; ++i)
      r.push_back(PageRecord(8, i < levels ? i + 1 : 0, {{"M", i, i < levels ? i + 1 : 0}}));
    return r;
  };
  auto badKey = PageRecord(8, 0, {{"M", 1, 0}});
  badKey[13] = 9;
  return {
      {"root beyond the end", {HeaderRecord(243, -1, 0, 5), PageRecord(8, 0, {{"M", 1, 0}})}},
      {"negative root", {HeaderRecord(243, -1, 0, -3), PageRecord(8, 0, {{"M", 1, 0}})}},
      {"item count 0", {HeaderRecord(243, -1, 0, 1), PageRecord(8, 0, {{"M", 1, 0}}, 0)}},
      {"item count 15", {HeaderRecord(243, -1, 0, 1), PageRecord(8, 0, {{"M", 1, 0}}, 15)}},
      {"child beyond the end", {HeaderRecord(243, -1, 0, 1), PageRecord(8, 9, {{"M", 1, 9}})}},
      {"key longer than K", {HeaderRecord(243, -1, 0, 1), badKey}},
      {"page is its own child", {HeaderRecord(243, -1, 0, 1), PageRecord(8, 1, {{"M", 1, 1}})}},
      {"six levels", chain(6)},
      {"free chain head 0", {HeaderRecord(243, 0, 1, 1), PageRecord(8, 0, full)}},
      {"free chain head beyond the end", {HeaderRecord(243, 4, 1, 1), PageRecord(8, 0, full)}},
  };
}

TEST_F(BankTree, DamagedFilesEndEachOperation) {
  for (const auto& c : DamageCases()) {
    SCOPED_TRACE(c.name);
    WriteRecords("bankdat.ix1", c.records);
    auto before = Bytes("bankdat.ix1");
    Reports().clear();
    IndexFileHandle h;
    OpenIndexFile(engine, h, Win("bankdat.ix1"), 8, 1, false);
    ASSERT_TRUE(Reports().empty());
    // Lookup and stepping take no new page, so a bad free chain does not trouble them; only the
    // insertion is tried there.
    bool chainCase = std::string(c.name).rfind("free chain", 0) == 0;

    std::int32_t rec = 0;
    Key8 key = "A";
    if (!chainCase) {
      LookupKey(engine, h, rec, key, 11);
      EXPECT_FALSE(LastOpOk);
      // A failed descent leaves no path, so a later step cannot go on from a half-built one.
      EXPECT_EQ(h.pathDepth, 0);
      RewindIndex(h);
      int steps = 0;
      // The bound of 100 stops the loop if the steps kept succeeding, as they could on a page that
      // is its own child.
      do NextIndexEntry(engine, h, rec, key, 12);
      while (LastOpOk && ++steps < 100);
      EXPECT_EQ(steps, 0);
    }
    key = "A";
    InsertKey(engine, h, 99, key, 13);
    EXPECT_FALSE(LastOpOk);
    std::vector<Report> want;
    if (!chainCase) want = {{11, 9939, 8, 1006}, {12, 9939, 8, 1006}};
    want.push_back({13, 9939, 8, 1006});
    EXPECT_EQ(Reports(), want);
    CloseIndexFile(engine, h, 0);
    EXPECT_EQ(Bytes("bankdat.ix1"), before);
  }
}

TEST_F(BankTree, DamagedPageIsNotKeptInTheCache) {
  WriteRecords("bankdat.ix1", {HeaderRecord(243, -1, 0, 1), PageRecord(8, 0, {{"M", 1, 0}}, 0)});
  IndexFileHandle h;
  OpenIndexFile(engine, h, Win("bankdat.ix1"), 8, 1, false);
  std::int32_t rec = 0;
  Key8 key = "M";
  LookupKey(engine, h, rec, key, 0);
  EXPECT_FALSE(LastOpOk);
  EXPECT_EQ(engine.EngineResult, 1006);
  EXPECT_TRUE(Reports().empty());
  // A bad page left in a slot would be handed out by the next fetch as a cached page.
  for (int s = 0; s < kCacheSlots; ++s) EXPECT_EQ(engine.cache.slots[s].file, nullptr);
  CloseIndexFile(engine, h, 0);
}

TEST_F(BankTree, PageBeyond32767IsDamaged) {
  WriteRecords("bankdat.ix1", {HeaderRecord(243, -1, 0, 32768)});
  // The file grows by zero bytes to the header and 32768 pages, so the root lies inside the file
  // and only the page limit rules it out.
  std::filesystem::resize_file(Host("bankdat.ix1"), 32769u * 243);
  IndexFileHandle h;
  OpenIndexFile(engine, h, Win("bankdat.ix1"), 8, 1, false);
  EXPECT_EQ(h.recordCount, 32769);
  std::int32_t rec = 0;
  Key8 key = "A";
  LookupKey(engine, h, rec, key, 21);
  EXPECT_FALSE(LastOpOk);
  EXPECT_EQ(Reports(), (std::vector<Report>{{21, 9939, 8, 1006}}));
  CloseIndexFile(engine, h, 0);
}

// Insertions that would pass the limits are refused before any page changes.
TEST_F(BankTree, FullIndexRefusesTheInsertion) {
  std::vector<TestItem> full;
  for (int i = 0; i < 14; ++i)
    full.push_back({std::string(1, static_cast<char>('B' + i)), i + 1, 0});
  struct Case {
    const char* name;
    std::vector<std::vector<std::uint8_t>> records;
    std::uint64_t size;
  };
  std::vector<std::vector<std::uint8_t>> tall{HeaderRecord(243, -1, 0, 1)};
  // All five pages are full, so inserting A would split from the leaf up and need a sixth level.
  // All children of a page are the same next page, which is enough because an insertion follows a
  // single path.
  for (int level = 1; level <= 5; ++level) {
    std::vector<TestItem> items = full;
    int child = level < 5 ? level + 1 : 0;
    for (auto& it : items) it.child = child;
    tall.push_back(PageRecord(8, child, items));
  }
  std::vector<Case> cases{
      {"five full levels", tall, 0},
      {"32767 pages", {HeaderRecord(243, -1, 0, 1), PageRecord(8, 0, full)}, 32768u * 243},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRecords("bankdat.ix1", c.records);
    // Size 0 keeps the file as written. Otherwise 32768 records mean 32767 pages, which is the
    // limit, and splitting the full root would need more.
    if (c.size) std::filesystem::resize_file(Host("bankdat.ix1"), c.size);
    auto before = Bytes("bankdat.ix1");
    Reports().clear();
    IndexFileHandle h;
    OpenIndexFile(engine, h, Win("bankdat.ix1"), 8, 1, false);
    Key8 key = "A";
    InsertKey(engine, h, 99, key, 31);
    EXPECT_FALSE(LastOpOk);
    EXPECT_EQ(Reports(), (std::vector<Report>{{31, 9939, 8, 1007}}));
    Reports().clear();
    CloseIndexFile(engine, h, 0);
    EXPECT_EQ(Bytes("bankdat.ix1"), before);
  }
}

}  // namespace
}  // namespace kolva::test
