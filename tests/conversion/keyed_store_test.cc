/*
 * Drives the layer that moves records and pages between files and memory: headers, numbered reads
 * and writes, the free chain and the page cache. The tests lay out a file byte by byte or create
 * one, work on it through the engine and a handle, and then compare the file's bytes, the
 * collected reports, LastOpOk and EngineResult. While a file is open its header fields live in the
 * handle and go back at the close, so checks of the stored header come after that call. The
 * location argument tags the reports of a call, and 0 keeps the call silent.
 */
#include "conversion/keyed_store.h"

#include <gtest/gtest.h>

#include "conversion/bankndb.h"
#include "conversion/mitdb.h"
#include "platform/faults.h"
#include "support/keyed_fixture.h"

namespace kolva::test {
namespace {

class BankStore : public KeyedTest {
 protected:
  BankStore() : KeyedTest(kBankEngineConfig) {}
};

class MemberStore : public KeyedTest {
 protected:
  MemberStore() : KeyedTest(kMemberEngineConfig) {}
};

// An item takes 4 bytes for the record number, 4 for the child, 1 for the key length and K for the
// key; a page takes 5 bytes and 14 items. K = 8 gives 17 and 5 + 14 * 17 = 243, K = 33 gives 42
// and 593. The engine's sizes follow its longest key, while IndexRecordLength follows the key of
// one index.
TEST(EngineConfig, InstanceSizes) {
  EXPECT_EQ(kBankEngineConfig.itemStride(), 17);
  EXPECT_EQ(kBankEngineConfig.pageImageSize(), 243);
  EXPECT_EQ(kBankEngineConfig.headerBufferSize(), 252);
  EXPECT_EQ(kMemberEngineConfig.itemStride(), 42);
  EXPECT_EQ(kMemberEngineConfig.pageImageSize(), 593);
  EXPECT_EQ(kMemberEngineConfig.headerBufferSize(), 602);
  EXPECT_EQ(IndexRecordLength(8), 243);
  EXPECT_EQ(IndexRecordLength(25), 481);
  EXPECT_EQ(IndexRecordLength(4), 187);
  EXPECT_EQ(IndexRecordLength(33), 593);
}

TEST_F(BankStore, FreshDataFileHoldsTheHeaderOnly) {
  DataFileHandle h;
  CreateDataFile(engine, h, Win("bankdat.dat"), 14, 50001);
  EXPECT_TRUE(LastOpOk);
  // The count includes the header, so it is also the number that the next new record gets.
  EXPECT_EQ(h.recordCount, 1);
  CloseDataFile(engine, h, 50001);
  EXPECT_EQ(engine.EngineResult, 0);
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(Bytes("bankdat.dat"), HeaderRecord(14, -1, 0, 0));
}

// A bank data record may be 14 to 52 bytes long, so 13 and 53 fall just outside. The fault is only
// reported: LastOpOk stays true and the header is written with the length asked for.
TEST_F(BankStore, LengthFaultsAreReportedAndTheFileIsMadeAllTheSame) {
  struct Case {
    int length;
    int code;
  } cases[] = {{13, 1001}, {53, 1000}, {600, 1000}, {0, 1001}};
  for (const auto& c : cases) {
    Reports().clear();
    DataFileHandle h;
    CreateDataFile(engine, h, Win("bankdat.dat"), c.length, 50001);
    EXPECT_TRUE(LastOpOk);
    ASSERT_EQ(Reports(), (std::vector<Report>{{50001, 9939, 8, c.code}})) << c.length;
    CloseDataFile(engine, h, 50001);
    // Record length 0 opens the file with the run-time library's default of 128 bytes.
    auto header = HeaderRecord(c.length == 0 ? 128 : c.length, -1, 0, 0);
    // The length field at bytes 12 and 13 keeps the 0 that was asked for, though the record itself
    // is 128 bytes long.
    if (c.length == 0) header[12] = header[13] = 0;
    EXPECT_EQ(Bytes("bankdat.dat"), header) << c.length;
  }
}

TEST_F(BankStore, OpeningWithAnotherLengthReports1003AndGoesOn) {
  WriteRecords("bankdat.dat", {HeaderRecord(52, -1, 0, 7), std::vector<std::uint8_t>(52, 1)});
  DataFileHandle h;
  OpenDataFile(engine, h, Win("bankdat.dat"), 26, 50009);
  EXPECT_TRUE(LastOpOk);
  EXPECT_EQ(engine.EngineResult, 1003);
  EXPECT_EQ(Reports(), (std::vector<Report>{{50009, 9939, 8, 1003}}));
  // The header's length goes into the handle while the records are still counted by the caller's,
  // so the two disagree.
  EXPECT_EQ(h.recordLength, 52);
  EXPECT_EQ(h.thirdWord, 7);
  EXPECT_EQ(h.recordCount, 4);  // 104 bytes in records of 26
  CloseDataFile(engine, h, 0);
}

TEST_F(BankStore, AHeaderThatCannotBeReadIsNotWrittenBackAtClose) {
  // Header read refused, and the header record cut short: either way the read is reported as a
  // short read (100) and the file keeps its bytes.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    const char* fault;
  };
  std::vector<std::uint8_t> sound = HeaderRecord(52, -1, 0, 7);
  sound.resize(2 * 52, 1);
  const Case cases[] = {
      {"read refused", sound, "read@*\\BANKDAT.DAT:1:5"},
      {"file shorter than its header", std::vector<std::uint8_t>(sound.begin(), sound.begin() + 10),
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reports().clear();
    WriteBytes("bankdat.dat", c.file);
    std::string error;
    if (c.fault) {
      // The fault text names the operation, the file, which matching call to hit and the error
      // code; here the first read fails with 5.
      ASSERT_TRUE(AddFault(c.fault, &error)) << error;
    }
    DataFileHandle h;
    OpenDataFile(engine, h, Win("bankdat.dat"), 52, 50009);
    ASSERT_FALSE(Reports().empty());
    EXPECT_EQ(Reports()[0], (Report{50009, 9939, 8, 100}));
    // A handle whose header was never read holds no values of this file, so writing it back here
    // would destroy the stored header.
    CloseDataFile(engine, h, 0);
    EXPECT_EQ(Bytes("bankdat.dat"), c.file);
    ClearFaults();
  }
}

TEST_F(MemberStore, IndexLengthAndKeyFaults) {
  // A header that says 243 (and one page) opened as an index with K = 25 (L = 481).
  WriteRecords("mitdat.ix1", {HeaderRecord(243, -1, 0, 1), PageRecord(8, 0, {{"A", 1, 0}})});
  IndexFileHandle h;
  // Two records of 243 make 486 bytes, which is one whole record of 481, so the count is 1
  // although the root is page 1. Key length and duplicates come from the call, record length and
  // root from the header.
  OpenIndexFile(engine, h, Win("mitdat.ix1"), 25, 50011, true);
  EXPECT_TRUE(LastOpOk);
  EXPECT_EQ(Reports(), (std::vector<Report>{{50011, 55, 1, 1004}}));
  EXPECT_TRUE(h.duplicates);
  EXPECT_EQ(h.keyLength, 25);
  EXPECT_EQ(h.recordLength, 243);
  EXPECT_EQ(h.rootPage, 1);
  EXPECT_EQ(h.recordCount, 1);
  CloseIndexFile(engine, h, 0);

  // A key above 33: reported, the file is made with its record length all the same.
  Reports().clear();
  IndexFileHandle big;
  CreateIndexFile(engine, big, Win("big.ix"), 40, 50003, false);
  EXPECT_TRUE(LastOpOk);
  EXPECT_EQ(Reports(), (std::vector<Report>{{50003, 55, 1, 1002}}));
  CloseIndexFile(engine, big, 0);
  // For K = 40 the length is 5 + 14 * 49 = 691.
  EXPECT_EQ(Bytes("big.ix"), HeaderRecord(IndexRecordLength(40), -1, 0, 0));

  Reports().clear();
  OpenIndexFile(engine, big, Win("big.ix"), 40, 50011, false);
  EXPECT_EQ(Reports(), (std::vector<Report>{{50011, 55, 1, 1002}}));
  CloseIndexFile(engine, big, 0);
}

TEST_F(BankStore, MissingFileFailsWithoutReport) {
  DataFileHandle d;
  OpenDataFile(engine, d, Win("none.dat"), 52, 50009);
  EXPECT_FALSE(LastOpOk);
  // The codes 2 and 3 are the system's own for file not found and path not found.
  EXPECT_EQ(engine.EngineResult, 2);
  IndexFileHandle i;
  // Set to true again so that the false below must come from this call.
  LastOpOk = true;
  OpenIndexFile(engine, i, Win("none.ix1"), 8, 50011, false);
  EXPECT_FALSE(LastOpOk);
  EXPECT_EQ(engine.EngineResult, 2);
  LastOpOk = true;
  CreateDataFile(engine, d, "C:\\NOFOLDER\\x.dat", 52, 50001);
  EXPECT_FALSE(LastOpOk);
  EXPECT_EQ(engine.EngineResult, 3);
  EXPECT_TRUE(Reports().empty());
}

// Unlike a data file, an index that cannot be created leaves LastOpOk true, so the flag does not
// show the failure and the report does. Further reports may follow, but under the same location.
TEST_F(BankStore, FailedIndexCreateIsReportedAndGoesOn) {
  IndexFileHandle h;
  CreateIndexFile(engine, h, "C:\\NOFOLDER\\bankdat.ix1", 8, 50003, false);
  EXPECT_TRUE(LastOpOk);
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports().front(), (Report{50003, 9939, 8, 3}));
  for (const auto& r : Reports()) EXPECT_EQ(r.location, 50003);
}

TEST_F(BankStore, ReadPastTheEnd) {
  DataFileHandle h;
  CreateDataFile(engine, h, Win("bankdat.dat"), 52, 50001);
  std::uint8_t rec[52] = {};
  // Record 1 lies just past a file that holds only the header. Location 0 keeps the failure silent
  // though EngineResult still carries 100; the same read with location 77 adds the report.
  ReadRecordAt(engine, h, 1, rec, 0);
  EXPECT_EQ(engine.EngineResult, 100);
  EXPECT_TRUE(Reports().empty());
  ReadRecordAt(engine, h, 1, rec, 77);
  EXPECT_EQ(Reports(), (std::vector<Report>{{77, 9939, 8, 100}}));
  CloseDataFile(engine, h, 0);
}

TEST_F(BankStore, WriteFaultIsReportedAndTheOperationGoesOn) {
  DataFileHandle h;
  CreateDataFile(engine, h, Win("bankdat.dat"), 52, 50001);
  std::string error;
  // Armed after the create, so the first write it meets is that of the append.
  ASSERT_TRUE(AddFault("write@*\\BANKDAT.DAT:1:101", &error)) << error;
  std::vector<std::uint8_t> rec(52, 0x41);
  rec[0] = rec[1] = rec[2] = rec[3] = 0;
  std::int32_t n = 0;
  AppendRecord(engine, h, n, rec.data(), 50005);
  // The number is used up even though the write failed, so the next append goes to record 2 at
  // byte 104 and leaves bytes 52 to 103 as a hole.
  EXPECT_EQ(n, 1);
  EXPECT_EQ(Reports(), (std::vector<Report>{{50005, 9939, 8, 101}}));
  AppendRecord(engine, h, n, rec.data(), 50005);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(engine.EngineResult, 0);
  CloseDataFile(engine, h, 0);
  auto bytes = Bytes("bankdat.dat");
  ASSERT_EQ(bytes.size(), 3u * 52);
  EXPECT_EQ(I32(bytes, 52), 0);  // record 1 never written: a hole of zeros
  EXPECT_EQ(bytes[52 + 4], 0);
  EXPECT_EQ(bytes[104 + 4], 0x41);
}

// A failed positioning leaves the file where the previous operation left it: the record is then
// neither read from there nor written there, and a lost write is counted even when unreported.
TEST_F(BankStore, FailedSeekTransfersNothing) {
  std::vector<std::vector<std::uint8_t>> recs{HeaderRecord(52, -1, 0, 0)};
  for (int i = 1; i <= 3; ++i) recs.emplace_back(52, static_cast<std::uint8_t>(0x10 * i));
  WriteRecords("bankdat.dat", recs);
  DataFileHandle h;
  OpenDataFile(engine, h, Win("bankdat.dat"), 52, 50009);
  std::uint8_t rec[52] = {};
  ReadRecordAt(engine, h, 1, rec, 0);  // the position is now record 2
  std::string error;
  ASSERT_TRUE(AddFault("seek@*\\BANKDAT.DAT:1:5", &error)) << error;
  // This value occurs in no record, so if it is still there, nothing was transferred.
  std::fill(std::begin(rec), std::end(rec), 0x77);
  ReadRecordAt(engine, h, 3, rec, 0);
  EXPECT_EQ(engine.EngineResult, 5);
  EXPECT_EQ(rec[10], 0x77);  // record 2 was not read in place of record 3

  // The second seek from here on is hit: the read takes the first, the write the second.
  ASSERT_TRUE(AddFault("seek@*\\BANKDAT.DAT:2:5", &error)) << error;
  ReadRecordAt(engine, h, 1, rec, 0);  // the position is record 2 again
  std::vector<std::uint8_t> write(52, 0x55);
  WriteRecordAt(engine, h, 3, write.data(), 0);
  EXPECT_EQ(engine.EngineResult, 5);
  EXPECT_EQ(engine.lostWrites, 1u);
  EXPECT_TRUE(Reports().empty());
  CloseDataFile(engine, h, 0);
  EXPECT_EQ(Bytes("bankdat.dat"), [&] {
    std::vector<std::uint8_t> all;
    for (const auto& r : recs) all.insert(all.end(), r.begin(), r.end());
    return all;
  }());
}

// A free record whose link cannot be read is not taken: the chain stays for the next append.
TEST_F(BankStore, UnreadableFreeChainLinkTakesNothing) {
  std::vector<std::vector<std::uint8_t>> recs{HeaderRecord(52, 2, 1, 0)};
  recs.emplace_back(52, 0x11);
  recs.emplace_back(52, 0);
  PutI32(recs[2], 0, -1);
  WriteRecords("bankdat.dat", recs);
  DataFileHandle h;
  OpenDataFile(engine, h, Win("bankdat.dat"), 52, 50009);
  std::string error;
  ASSERT_TRUE(AddFault("read@*\\BANKDAT.DAT:1:5", &error)) << error;
  // The -5 can only turn into 0 if the failed call sets the number itself.
  std::int32_t n = -5;
  TakeRecordNumber(engine, h, n, 0);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(LastOpOk);
  EXPECT_EQ(h.freeHead, 2);
  EXPECT_EQ(h.freeCount, 1);
  // The fault is spent after one read, so the untouched chain now gives record 2, whose link -1
  // empties it.
  TakeRecordNumber(engine, h, n, 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(h.freeHead, -1);
  CloseDataFile(engine, h, 0);
}

TEST_F(BankStore, TakeRecordNumberConsumesTheFreeChain) {
  // Records 1..6; the chain runs 5 -> 3 -> end.
  std::vector<std::vector<std::uint8_t>> recs{HeaderRecord(52, 5, 2, 0)};
  for (int i = 1; i <= 6; ++i) recs.emplace_back(52, static_cast<std::uint8_t>(i));
  PutI32(recs[5], 0, 3);
  PutI32(recs[3], 0, -1);
  for (int i : {1, 2, 4, 6}) PutI32(recs[i], 0, 0);
  WriteRecords("bankdat.dat", recs);

  DataFileHandle h;
  OpenDataFile(engine, h, Win("bankdat.dat"), 52, 50009);
  std::int32_t n = 0;
  TakeRecordNumber(engine, h, n, 1);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(h.freeHead, 3);
  EXPECT_EQ(h.freeCount, 1);
  TakeRecordNumber(engine, h, n, 1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(h.freeHead, -1);
  EXPECT_EQ(h.freeCount, 0);
  // The chain is used up, so the number comes from the end: the count was 7, and it rises to 8
  // although nothing is written yet.
  TakeRecordNumber(engine, h, n, 1);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(h.recordCount, 8);
  std::vector<std::uint8_t> rec(52, 0x77);
  PutI32(rec, 0, 0);
  AppendRecord(engine, h, n, rec.data(), 1);
  EXPECT_EQ(n, 8);
  CloseDataFile(engine, h, 1);
  EXPECT_TRUE(Reports().empty());
  auto bytes = Bytes("bankdat.dat");
  ASSERT_EQ(bytes.size(), 9u * 52);  // record 7 taken but never written: a hole
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 52),
            HeaderRecord(52, -1, 0, 0));
  EXPECT_EQ(bytes[8 * 52 + 4], 0x77);
}

TEST_F(BankStore, DamagedFreeChainHeadEndsTheAppend) {
  // Head 0 is the header, 3 lies past the only record, and -2 is neither a record nor the end mark
  // -1.
  for (std::int32_t head : {0, 3, -2}) {
    Reports().clear();
    WriteRecords("bankdat.dat", {HeaderRecord(52, head, 1, 0), std::vector<std::uint8_t>(52, 0)});
    DataFileHandle h;
    OpenDataFile(engine, h, Win("bankdat.dat"), 52, 50009);
    std::vector<std::uint8_t> rec(52, 0);
    std::int32_t n = -5;
    AppendRecord(engine, h, n, rec.data(), 50005);
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(LastOpOk);
    EXPECT_EQ(Reports(), (std::vector<Report>{{50005, 9939, 8, 1006}})) << head;
    CloseDataFile(engine, h, 0);
    EXPECT_EQ(Bytes("bankdat.dat").size(), 2u * 52) << head;
  }
}

// Gives the slot numbers from the least to the most recently used; the front one is the next to be
// given to another page.
std::vector<int> Order(const KeyedEngine& e) {
  return std::vector<int>(e.cache.order.get(), e.cache.order.get() + kCacheSlots);
}

TEST_F(BankStore, CacheEvictsLeastRecentlyUsedAndWritesChangedPagesOnly) {
  std::vector<std::vector<std::uint8_t>> recs{HeaderRecord(243, -1, 0, 1)};
  // The pages are not linked into a tree; fetching by number needs no path from the root.
  for (int i = 1; i <= 14; ++i) recs.push_back(PageRecord(8, 0, {{"P" + std::to_string(i), i, 0}}));
  WriteRecords("bankdat.ix1", recs);
  IndexFileHandle h;
  OpenIndexFile(engine, h, Win("bankdat.ix1"), 8, 1, false);
  EXPECT_EQ(h.rootPage, 1);
  EXPECT_EQ(Order(engine), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

  // Indexed by page number, so element 0 stays unused. Twelve fetches fill the twelve slots, page
  // p in slot p.
  std::uint8_t* images[13] = {};
  for (int p = 1; p <= 12; ++p) images[p] = FetchPage(engine, h, p, 1);
  // Page 1's first record number changed and marked, page 2's changed without a mark.
  images[1][5] = 'X';
  MarkPageChanged(engine, images[1]);
  images[2][5] = 'Y';

  // A cached page: only the order list moves.
  std::uint8_t* again = FetchPage(engine, h, 3, 1);
  EXPECT_EQ(again, images[3]);
  EXPECT_EQ(Order(engine), (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 3}));
  EXPECT_EQ(Bytes("bankdat.ix1"), [&] {
    std::vector<std::uint8_t> all;
    for (const auto& r : recs) all.insert(all.end(), r.begin(), r.end());
    return all;
  }());

  // Page 13 takes slot 1 (page 1 written back), page 14 slot 2 (page 2 dropped unwritten).
  std::uint8_t* p13 = FetchPage(engine, h, 13, 1);
  EXPECT_EQ(p13, images[1]);
  EXPECT_EQ(Order(engine), (std::vector<int>{2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 3, 1}));
  auto bytes = Bytes("bankdat.ix1");
  EXPECT_EQ(bytes[243 * 1 + 5], 'X');
  FetchPage(engine, h, 14, 1);
  EXPECT_EQ(Order(engine), (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 3, 1, 2}));
  bytes = Bytes("bankdat.ix1");
  // This is the low byte of record number 2 as first stored: the unmarked Y was lost with the
  // slot.
  EXPECT_EQ(bytes[243 * 2 + 5], 2);

  // Fetched again, page 1 comes back as written.
  EXPECT_EQ(FetchPage(engine, h, 1, 1)[5], 'X');
  CloseIndexFile(engine, h, 1);
  EXPECT_TRUE(Reports().empty());
}

// Pages evicted and fetched again are read as the file holds them: fault injection still hits the
// read. A changed page whose write fails stays in its slot: the fetch that needed the slot fails,
// and the next one writes the page before it takes the slot.
TEST_F(BankStore, RefetchedPagesAreTheFilesPages) {
  std::vector<std::vector<std::uint8_t>> recs{HeaderRecord(243, -1, 0, 1)};
  for (int i = 1; i <= 13; ++i) recs.push_back(PageRecord(8, 0, {{"P" + std::to_string(i), i, 0}}));
  WriteRecords("bankdat.ix1", recs);
  IndexFileHandle h;
  OpenIndexFile(engine, h, Win("bankdat.ix1"), 8, 1, false);
  std::uint8_t* page1 = FetchPage(engine, h, 1, 1);
  // Byte 5 is the low byte of the first item's record number, where page p of this file holds p.
  page1[5] = 'X';
  MarkPageChanged(engine, page1);
  std::string error;
  ASSERT_TRUE(AddFault("write@*\\BANKDAT.IX1:1:101", &error)) << error;
  // Eleven more pages fill the cache and leave page 1 the least recently used.
  for (int p = 2; p <= 12; ++p) ASSERT_NE(FetchPage(engine, h, p, 1), nullptr);
  EXPECT_EQ(FetchPage(engine, h, 13, 1), nullptr);  // evicts page 1: its write fails
  EXPECT_FALSE(LastOpOk);
  EXPECT_EQ(Reports(), (std::vector<Report>{{1, 9939, 8, 101}}));
  EXPECT_EQ(Bytes("bankdat.ix1")[243 * 1 + 5], 1);
  ASSERT_NE(FetchPage(engine, h, 13, 1), nullptr);  // page 1 written now
  EXPECT_EQ(Bytes("bankdat.ix1")[243 * 1 + 5], 'X');
  EXPECT_EQ(FetchPage(engine, h, 1, 1)[5], 'X');  // evicts page 2, reads page 1 back

  Reports().clear();
  ASSERT_TRUE(AddFault("read@*\\BANKDAT.IX1:1:5", &error)) << error;
  EXPECT_EQ(FetchPage(engine, h, 2, 44), nullptr);  // evicted above; its read fails
  EXPECT_EQ(Reports(), (std::vector<Report>{{44, 9939, 8, 100}}));
  Reports().clear();
  std::uint8_t* page3 = FetchPage(engine, h, 3, 44);
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(page3[5], 3);
  CloseIndexFile(engine, h, 0);
}

TEST_F(BankStore, TouchSlotMovesOneEntryToTheEnd) {
  // The list starts as 1 to 12. The touched slot is taken out, those behind it move up, and it
  // goes to the end, so touching the last one changes nothing.
  TouchSlot(engine, 5);
  EXPECT_EQ(Order(engine), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 5}));
  TouchSlot(engine, 5);
  EXPECT_EQ(Order(engine), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 5}));
  TouchSlot(engine, 1);
  EXPECT_EQ(Order(engine), (std::vector<int>{2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 5, 1}));
}

TEST_F(MemberStore, PagesOfShortKeysAreWidenedInMemoryAndNarrowedOnDisk) {
  // K = 4: items at stride 13 on disk, 42 in memory.
  std::vector<TestItem> items;
  // K10 sorts before K2, so these keys are out of order; a fetch does not refuse the page for
  // that.
  for (int i = 1; i <= 14; ++i) items.push_back({"K" + std::to_string(i), 100 + i, 0});
  auto page = PageRecord(4, 0, items);
  WriteRecords("mitdat.ix2", {HeaderRecord(187, -1, 0, 1), page});
  IndexFileHandle h;
  OpenIndexFile(engine, h, Win("mitdat.ix2"), 4, 1, false);
  std::uint8_t* image = FetchPage(engine, h, 1, 1);
  ASSERT_NE(image, nullptr);
  for (int i = 1; i <= 14; ++i) {
    // Item 2 begins at byte 47 in memory but at byte 18 on disk.
    const std::uint8_t* item = image + 5 + (i - 1) * 42;
    std::vector<std::uint8_t> b(item, item + 13);
    EXPECT_EQ(I32(b, 0), 100 + i);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(item + 9), item[8]), items[i - 1].key);
  }
  // Nothing was changed. The mark makes the close write the page, so the narrowing runs and must
  // give the first bytes back.
  MarkPageChanged(engine, image);
  CloseIndexFile(engine, h, 1);
  auto bytes = Bytes("mitdat.ix2");
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 187, bytes.end()), page);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(BankStore, AllocatePageTakesTheEndAndTheRootReachesTheHeaderAtClose) {
  IndexFileHandle h;
  CreateIndexFile(engine, h, Win("bankdat.ix1"), 8, 50003, false);
  std::int32_t p = 0;
  std::uint8_t* image = AllocatePage(engine, h, p, 1);
  ASSERT_NE(image, nullptr);
  // The new file's count is 1, so the first page is number 1, at byte 243.
  EXPECT_EQ(p, 1);
  image[0] = 1;
  MarkPageChanged(engine, image);
  // The root is set in the handle alone; the close carries it to bytes 8 to 11 of the header.
  h.rootPage = 1;
  CloseIndexFile(engine, h, 1);
  auto bytes = Bytes("bankdat.ix1");
  ASSERT_EQ(bytes.size(), 2u * 243);
  EXPECT_EQ(I32(bytes, 8), 1);
  EXPECT_EQ(bytes[243], 1);
}

}  // namespace
}  // namespace kolva::test
