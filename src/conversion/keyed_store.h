// Keyed record engine, storage layer: data files, index files and the cache of index pages.
//
// FILE FORMAT (data files and index files alike)
//
// A file of fixed-length records of length L, without any other header. Record 0 is the header
// record; records 1 and up are data records (data file) or index pages (index file). Numbers are
// little-endian. A record number is a signed 32-bit value; record 0 is never data or a page, so 0
// stands for "no page" wherever a page number is stored. The number of records is not stored: it
// is the file size divided by L (rounded down) when the file is opened.
//
// Header record (record 0):
//   OFFSET  SIZE    DESCRIPTION
//   0       4       free chain head: first free record; -1 when there is none
//   4       4       number of records on the free chain
//   8       4       index file: root page, 0 for an empty tree; data file: 0 when created here,
//                   otherwise carried through as read
//   12      2       record length L (unsigned)
//   14      L-14    zero
//
// Data record (record 1 and up of a data file):
//   OFFSET  SIZE    DESCRIPTION
//   0       4       0 for a record in use; on the free chain: the next free record (-1 ends it)
//   4       L-4     contents, defined by the record family
//
// Index page (record 1 and up of an index file with key length K; L = 5 + 14 * (K + 9)):
//   OFFSET               SIZE    DESCRIPTION
//   0                    1       item count n, 1 to 14
//   1                    4       leftmost child: page of the keys below item 1; 0 in a leaf
//   5 + (i-1)*(K+9)      4       item i: record number of the data record
//   9 + (i-1)*(K+9)      4       item i: child page of the keys between item i and i+1; 0 in a leaf
//   13 + (i-1)*(K+9)     1+K     item i: key, a length byte (0 to K) and K character bytes
// Item slots n+1 to 14 hold leftover bytes without meaning.
//
//   | n | Child0 | Rec1 Child1 Key1 | Rec2 Child2 Key2 | ... | Rec14 Child14 Key14 |
//   keys(Child0) < Key1 < keys(Child1) < Key2 < ... < Keyn < keys(Childn)
//
// In memory (the page cache) an item always takes the instance's stride (largest key length + 9),
// whatever the file's K, so that item i starts at byte 5 + (i-1) * stride of the image. UnpackPage
// widens a page just read; PackPage narrows it just before it is written.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/files.h"

namespace kolva {

// The layout above, named; every offset of these records is spelt here and nowhere else.
// Header record:
inline constexpr int kHeaderFreeHead = 0;       // 4 bytes
inline constexpr int kHeaderFreeCount = 4;      // 4 bytes
inline constexpr int kHeaderThirdWord = 8;      // 4 bytes
inline constexpr int kHeaderRecordLength = 12;  // 2 bytes
inline constexpr int kSmallestRecordLength = 14;
// Data record:
inline constexpr int kRecordStatus = 0;  // 4 bytes
// Index page:
inline constexpr int kItemsPerPage = 14;
inline constexpr int kPageCount = 0;     // 1 byte
inline constexpr int kPageLeftmost = 1;  // 4 bytes
inline constexpr int kPageItems = 5;     // item 1 starts here
// Item of an index page, relative to the item's start:
inline constexpr int kItemRecord = 0;      // 4 bytes
inline constexpr int kItemChild = 4;       // 4 bytes
inline constexpr int kItemKey = 8;         // length byte and K character bytes
inline constexpr int kItemFixedBytes = 9;  // an item takes K + 9 bytes

// Bytes of one item with key length k: the stride of the items of a page.
constexpr int ItemStride(int k) {
  return k + kItemFixedBytes;
}
// Offset of item i (1 to 14) in a page whose items lie stride bytes apart.
constexpr int ItemOffset(int i, int stride) {
  return kPageItems + (i - 1) * stride;
}
// Length of a page record in an index file with key length k.
constexpr int IndexRecordLength(int k) {
  return kPageItems + kItemsPerPage * ItemStride(k);
}

// Shared by both instances and their callers: outcome of the last create, open or tree step.
extern bool LastOpOk;

// Limits common to both instances.
inline constexpr int kPageOrder = 7;  // least items in a page other than the root
inline constexpr int kCacheSlots = 12;
inline constexpr int kPathEntries = 5;            // largest tree height
inline constexpr int kLargestPageNumber = 32767;  // pages pass through the cache as 16-bit values
inline constexpr int kPathMaxLength = 80;         // longer paths are cut

// Result codes of the engine (EngineResult); other values are file results (2, 3, 5, 32, 103 ...).
enum EngineCode : std::uint16_t {
  kEngineOk = 0,
  kEngineReadPastEnd = 100,           // a read transferred no record
  kEngineWriteFailed = 101,           // a write transferred no record
  kEngineRecordTooLong = 1000,        // record length above the instance's largest
  kEngineRecordTooShort = 1001,       // record length below 14
  kEngineKeyTooLong = 1002,           // key length above the instance's largest
  kEngineDataLengthMismatch = 1003,   // data file header's record length differs
  kEngineIndexLengthMismatch = 1004,  // index file header's record length differs
  kEngineNoMemory = 1005,             // page cache memory not available
  kEngineFileDamaged = 1006,          // the file breaks its format (see keyed_tree.h for the cases)
  kEngineIndexFull = 1007,            // an insertion would pass 5 levels or 32767 pages
};

// The constants that tell the two instances apart.
struct EngineConfig {
  std::uint16_t largestRecordLength;  // 52 bank, 507 member
  std::uint8_t largestKeyLength;      // 8 bank, 33 member
  std::uint16_t fileTextNumber;       // category T text naming the family in reports: 9939, 55
  std::uint8_t errorKind;             // 8 bank, 1 member
  std::int32_t startLocation;         // location code of the instance's start routine

  constexpr int itemStride() const { return ItemStride(largestKeyLength); }            // 17, 42
  constexpr int pageImageSize() const { return IndexRecordLength(largestKeyLength); }  // 243, 593
  constexpr int headerBufferSize() const { return pageImageSize() + 9; }               // 252, 602
};

struct DataFileHandle {
  File file;                       // opened with record length L
  std::int32_t freeHead = 0;       // header: first free record, -1 none
  std::int32_t freeCount = 0;      // header: records on the free chain
  std::int32_t thirdWord = 0;      // header: index root as last stored; data files as read
  std::uint16_t recordLength = 0;  // header: L as the header says
  std::int32_t recordCount = 0;    // records in the file, header included
  // The header fields above hold the file's header (read whole at open, or written at create).
  // Only then does closing write the header back: a header that could not be read is never
  // replaced by fields that were not read from it.
  bool headerKnown = false;
};

struct PathEntry {
  std::int32_t page = 0;
  std::int32_t item =
      0;  // below the top: the item whose child is followed (0 leftmost); top: current
};

struct IndexFileHandle : DataFileHandle {
  bool duplicates = false;       // identical keys allowed, ordered by record number
  std::uint8_t keyLength = 0;    // K
  std::int32_t rootPage = 0;     // live root; 0 for an empty tree
  std::int32_t pathDepth = 0;    // 0: no current position
  PathEntry path[kPathEntries];  // entries 1..pathDepth live in path[0..pathDepth-1]
};

// The cache of index pages of one instance.
// Invariant: every slot is bound to at most one (file, page) and no two slots to the same one; a
// slot's image holds its page unpacked to the instance's stride; a changed slot is written (packed)
// before it is rebound or when its file is flushed, and only then; the order list holds each slot
// number 1..12 exactly once, least recently used first.
struct CacheSlot {
  std::uint8_t* image = nullptr;    // pageImageSize bytes
  IndexFileHandle* file = nullptr;  // nullptr: unbound
  std::int16_t page = 0;
  bool changed = false;
};

struct PageCache {
  std::unique_ptr<std::uint8_t[]> images;  // 12 page images, one block
  std::unique_ptr<CacheSlot[]> slots;      // slots 1..12 at [0..11]
  std::unique_ptr<std::uint16_t[]> order;  // 12 slot numbers, least recently used first
  // The page each slot was last bound to, 0 for none: the lookup compares the page first and
  // checks the file only of the slots whose page matches.
  std::int16_t pages[kCacheSlots] = {};
  bool ready = false;  // images, slots and order are all in place (InitPageCache succeeded)
};

// One instance of the engine: its constants and its own state.
struct KeyedEngine {
  explicit KeyedEngine(const EngineConfig& c) : config(c) {}
  const EngineConfig config;
  std::uint16_t EngineResult = 0;
  std::unique_ptr<std::uint8_t[]> headerBuffer;  // header records and free-chain links
  int headerBufferSize = 0;                      // grows for a file whose L exceeds it
  PageCache cache;
  std::uint64_t fileReads = 0;   // records read from files (statistics for the benchmarks)
  std::uint64_t fileWrites = 0;  // records written to files
  // Writes and closes that failed, reported or not. A caller that keeps failures unreported
  // (location 0) compares it before and after its work: EngineResult holds only the last result.
  std::uint64_t lostWrites = 0;
};

// Report and check. A location code of 0 keeps a failure in EngineResult without a report.
void CheckEngineResult(KeyedEngine& e, std::int32_t loc);
void ReportEngineError(KeyedEngine& e, std::int32_t loc);

void InitPageCache(KeyedEngine& e, std::int32_t loc);

void CreateDataFile(KeyedEngine& e, DataFileHandle& h, std::string_view path, int length,
                    std::int32_t loc);
void OpenDataFile(KeyedEngine& e, DataFileHandle& h, std::string_view path, int length,
                  std::int32_t loc);
void CloseDataFile(KeyedEngine& e, DataFileHandle& h, std::int32_t loc);
// A failed positioning transfers nothing: the file's position is then not record n.
void ReadRecordAt(KeyedEngine& e, DataFileHandle& h, std::int32_t n, void* buffer,
                  std::int32_t loc);
void WriteRecordAt(KeyedEngine& e, DataFileHandle& h, std::int32_t n, const void* buffer,
                   std::int32_t loc);
// The next free record (free chain first, else the end of the file). A free chain head that is
// neither -1 nor a record of the file is reported as 1006; n is then 0 and LastOpOk false.
void TakeRecordNumber(KeyedEngine& e, DataFileHandle& h, std::int32_t& n, std::int32_t loc);
// TakeRecordNumber, then the write; nothing is written when no record number was taken.
void AppendRecord(KeyedEngine& e, DataFileHandle& h, std::int32_t& n, const void* buffer,
                  std::int32_t loc);

void CreateIndexFile(KeyedEngine& e, IndexFileHandle& h, std::string_view path, int keyLength,
                     std::int32_t loc, bool duplicates);
void OpenIndexFile(KeyedEngine& e, IndexFileHandle& h, std::string_view path, int keyLength,
                   std::int32_t loc, bool duplicates);
void CloseIndexFile(KeyedEngine& e, IndexFileHandle& h, std::int32_t loc);

// Page cache. The image pointers stay valid until the next FetchPage or AllocatePage of the
// instance. Both return nullptr (with EngineResult 1002, 1006 or 1007 reported at loc and LastOpOk
// false) for a page outside 1..min(record count - 1, 32767), a page read whose item count lies
// outside 1 to 14 or whose key is longer than K, an index with K above the largest key length.
// FetchPage answers the page the cache handed out last (stepping through one page) without a
// call; FetchCachedPage does the whole work, with the same contract.
std::uint8_t* FetchCachedPage(KeyedEngine& e, IndexFileHandle& h, std::int32_t p, std::int32_t loc);
inline std::uint8_t* FetchPage(KeyedEngine& e, IndexFileHandle& h, std::int32_t p,
                               std::int32_t loc) {
  if (e.cache.ready) {
    // A slot bound to h holds a page number of 1 or more: last.page == p includes p >= 1.
    const CacheSlot& last = e.cache.slots[e.cache.order[kCacheSlots - 1] - 1];
    if (last.file == &h && last.page == p && h.keyLength <= e.config.largestKeyLength &&
        p < h.recordCount)
      return last.image;
  }
  return FetchCachedPage(e, h, p, loc);
}

std::uint8_t* AllocatePage(KeyedEngine& e, IndexFileHandle& h, std::int32_t& p, std::int32_t loc);
void MarkPageChanged(KeyedEngine& e, const std::uint8_t* image);
void TouchSlot(KeyedEngine& e, int s);
void FlushIndexPages(KeyedEngine& e, IndexFileHandle& h, std::int32_t loc);

// In-place conversion of a page image between the file's stride K + 9 and the instance's stride.
void PackPage(const KeyedEngine& e, std::uint8_t* image, int keyLength);
void UnpackPage(const KeyedEngine& e, std::uint8_t* image, int keyLength);

}  // namespace kolva
