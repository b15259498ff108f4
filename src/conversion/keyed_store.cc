// Keyed record engine, storage layer: files, records, free chain and the page cache.
#include "conversion/keyed_store.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "conversion/engine_report.h"
#include "platform/io_result.h"
#include "platform/little_endian.h"

namespace kolva {

// A success sets this true only in the create and open routines below. Plain record reads and
// writes leave it alone and answer through EngineResult, so a caller that needs their outcome must
// look there.
bool LastOpOk = true;

namespace {

// A shorter path comes back whole, since substr clamps the length. The result is a view into the
// caller's characters, not a copy.
std::string_view CutPath(std::string_view path) {
  return path.substr(0, kPathMaxLength);
}

// Create and open start from a cleared handle. The file variable itself is left to the platform,
// which closes a file that is still open before it opens or creates another.
void ClearHandle(DataFileHandle& h) {
  h.freeHead = 0;
  h.freeCount = 0;
  h.thirdWord = 0;
  h.recordLength = 0;
  h.recordCount = 0;
  // Until a header is read or created, closing the handle must not write one. A failed open
  // therefore leaves the file's header untouched.
  h.headerKnown = false;
}

void ClearHandle(IndexFileHandle& h) {
  // The cast picks the overload for the base part; without it this function would call itself.
  ClearHandle(static_cast<DataFileHandle&>(h));
  h.duplicates = false;
  h.keyLength = 0;
  h.rootPage = 0;
  h.pathDepth = 0;
  for (auto& entry : h.path) entry = PathEntry{};
}

// The code and the flag are set before the check, because the report passes on whatever
// EngineResult holds at that moment.
void Fail(KeyedEngine& e, std::uint16_t code, std::int32_t loc) {
  e.EngineResult = code;
  LastOpOk = false;
  CheckEngineResult(e, loc);
}

// The header buffer, grown when a file's record length exceeds it (a file opened with a length
// fault); nullptr after a failed allocation, reported as 1005.
std::uint8_t* HeaderBuffer(KeyedEngine& e, int length, std::int32_t loc) {
  if (e.headerBuffer && e.headerBufferSize >= length) return e.headerBuffer.get();
  // The block never gets smaller than the instance's default, so the 14 bytes of header fields fit
  // even when a file's record length is below 14.
  int size = length > e.config.headerBufferSize() ? length : e.config.headerBufferSize();
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[size]());
  if (!block) {
    e.EngineResult = kEngineNoMemory;
    CheckEngineResult(e, loc);
    return nullptr;
  }
  // The old block is given up only once the new one exists. Its contents are not carried over, so
  // pointers and bytes from an earlier call are gone after growth.
  e.headerBuffer = std::move(block);
  e.headerBufferSize = size;
  return e.headerBuffer.get();
}

// The length the file was opened with, which sets how many bytes one transfer moves. It can differ
// from h.recordLength, the value found in the header, so buffers are sized by this one.
int FileRecordLength(const DataFileHandle& h) {
  return static_cast<int>(h.file.recLen);
}

void WriteHeader(KeyedEngine& e, DataFileHandle& h, std::int32_t loc) {
  int length = FileRecordLength(h);
  std::uint8_t* buf = HeaderBuffer(e, length, loc);
  if (!buf) return;
  // The buffer is shared with header reads and free-chain links, so old bytes are wiped to keep
  // everything after the fields zero on disk.
  std::memset(buf, 0, static_cast<std::size_t>(length));
  PutI32Le(buf + kHeaderFreeHead, h.freeHead);
  PutI32Le(buf + kHeaderFreeCount, h.freeCount);
  PutI32Le(buf + kHeaderThirdWord, h.thirdWord);
  PutU16Le(buf + kHeaderRecordLength, h.recordLength);
  WriteRecordAt(e, h, 0, buf, loc);
}

// Fills the handle from record 0 and then counts the records. Without a buffer it returns early,
// leaving recordCount 0 and headerKnown false as ClearHandle set them.
void ReadHeader(KeyedEngine& e, DataFileHandle& h, std::int32_t loc) {
  std::uint8_t* buf = HeaderBuffer(e, FileRecordLength(h), loc);
  if (!buf) return;
  ReadRecordAt(e, h, 0, buf, loc);
  if (e.EngineResult == 0) {
    h.freeHead = GetI32Le(buf + kHeaderFreeHead);
    h.freeCount = GetI32Le(buf + kHeaderFreeCount);
    h.thirdWord = GetI32Le(buf + kHeaderThirdWord);
    h.recordLength = GetU16Le(buf + kHeaderRecordLength);
    h.headerKnown = true;
  } else {
    h.freeHead = -1;  // an append goes to the end, never onto the header
  }
  // The count is taken even after a failed header read, because it is the bound for record and
  // page numbers and the place where appended records go.
  std::int64_t records = FileSize(h.file);
  ClearIoResult();
  // Record numbers are signed 32-bit, so a larger count is held at the top of that range.
  h.recordCount = records > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(records);
}

bool CacheReady(const KeyedEngine& e) {
  return e.cache.ready;
}

// Checks that a page of h can pass through the cache; reports and returns false otherwise.
bool PageUsableSlow(KeyedEngine& e, IndexFileHandle& h, std::int32_t loc) {
  if (!CacheReady(e)) {
    Fail(e, kEngineNoMemory, loc);
    return false;
  }
  // A longer key would overrun the slot's image: with a largest key of 8 an image has 5 + 14 * 17
  // = 243 bytes, while a page with K = 33 takes 5 + 14 * 42 = 593.
  if (h.keyLength > e.config.largestKeyLength) {
    Fail(e, kEngineKeyTooLong, loc);
    return false;
  }
  return true;
}

inline bool PageUsable(KeyedEngine& e, IndexFileHandle& h, std::int32_t loc) {
  if (CacheReady(e) && h.keyLength <= e.config.largestKeyLength) [[likely]]
    return true;
  return PageUsableSlow(e, h, loc);
}

// Bit s set for each slot s (0-based) last bound to page p (1 to 32767).
inline unsigned SlotsWithPage(const PageCache& c, std::int32_t p) {
  unsigned mask = 0;
  for (int s = 0; s < kCacheSlots; ++s) mask |= static_cast<unsigned>(c.pages[s] == p) << s;
  return mask;
}

// The slot (0-based) holding page p of h, or -1.
inline int FindSlot(const PageCache& c, const IndexFileHandle& h, std::int32_t p) {
  // Visits the set bits from the lowest up: mask 100100 gives slot 2, then slot 5. Several bits
  // can be set because two files may both have a page p cached, and because an unbound slot keeps
  // its old number in pages. The file pointer decides.
  for (unsigned mask = SlotsWithPage(c, p); mask != 0; mask &= mask - 1) {
    int s = __builtin_ctz(mask);
    if (c.slots[s].file == &h) return s;
  }
  return -1;
}

// Binds slot s (1-based) to page p of h.
inline void BindSlot(KeyedEngine& e, CacheSlot& slot, int s, IndexFileHandle& h, std::int32_t p) {
  // Call this only once the slot has been evicted and, for a fetched page, read and checked.
  // slot.page and the pages array hold the same number and must change together, or the lookup
  // misses the page.
  slot.file = &h;
  slot.page = static_cast<std::int16_t>(p);
  slot.changed = false;
  e.cache.pages[s - 1] = static_cast<std::int16_t>(p);
}

// Frees slot s for another page: a changed page is packed and written to its own file first.
// False when that write failed: the slot then keeps the page, unpacked and still changed, so that
// a later flush writes it again and no other page is read over it.
bool EvictSlot(KeyedEngine& e, CacheSlot& slot, std::int32_t loc) {
  if (slot.changed && slot.file) {
    // The key length comes from the slot's own file, which may be another one than the file that
    // now needs the slot. Packing works in place, which is why a failed write has to unpack the
    // image again.
    PackPage(e, slot.image, slot.file->keyLength);
    WriteRecordAt(e, *slot.file, slot.page, slot.image, loc);
    if (e.EngineResult != 0) {
      UnpackPage(e, slot.image, slot.file->keyLength);
      return false;
    }
  }
  // Unbound before the caller reads into the image: if that read fails, the lookup must not find
  // the old page over overwritten bytes.
  slot.file = nullptr;
  slot.changed = false;
  return true;
}

// The least recently used slot, just rebound, becomes the most recently used: the whole list moves
// up one place (what TouchSlot does for the slot in the first place, without searching for it).
inline void RotateOrder(KeyedEngine& e) {
  std::uint16_t* order = e.cache.order.get();
  const std::uint16_t first = order[0];
  std::memmove(order, order + 1, (kCacheSlots - 1) * sizeof *order);
  order[kCacheSlots - 1] = first;
}

// A page just read must have 1 to 14 items and keys of at most K characters.
bool PageSound(const KeyedEngine& e, const std::uint8_t* image, int keyLength) {
  // Expects an unpacked image, since it steps by the instance's stride. The count is tested first
  // because it sets how far the key lengths are read.
  int n = image[kPageCount];
  if (n < 1 || n > kItemsPerPage) return false;
  int stride = e.config.itemStride();
  const std::uint8_t* length = image + ItemOffset(1, stride) + kItemKey;
  // Two items a step (an odd count takes item 1 alone first): half the loop's own work.
  if (n & 1) {
    if (*length > keyLength) return false;
    length += stride;
  }
  // The end is worked out after an odd item has been skipped. With n = 5, item 1 is checked alone,
  // then the pairs 2-3 and 4-5; with n = 1 the end equals the start and the loop does not run.
  for (const std::uint8_t* end = length + (n & ~1) * stride; length != end; length += 2 * stride)
    if (std::max(length[0], length[stride]) > keyLength) return false;
  return true;
}

// A file just created holds its header record only: no free record, records of length bytes.
void StartNewFile(KeyedEngine& e, DataFileHandle& h, int length, std::int32_t loc) {
  h.freeHead = -1;
  h.freeCount = 0;
  h.thirdWord = 0;
  h.recordLength = static_cast<std::uint16_t>(length);
  h.headerKnown = true;
  WriteHeader(e, h, loc);
  CheckEngineResult(e, loc);
  h.recordCount = 1;
  LastOpOk = true;
}

}  // namespace

// Leaves EngineResult as it is, so callers can still test it after the report.
void CheckEngineResult(KeyedEngine& e, std::int32_t loc) {
  if (e.EngineResult != 0 && loc != 0) ReportEngineError(e, loc);
}

// The reporter is looked up at each failure; with none installed, the code in EngineResult is all
// that remains.
void ReportEngineError(KeyedEngine& e, std::int32_t loc) {
  if (FileErrorReporter report = GetFileErrorReporter())
    report(loc, e.config.fileTextNumber, e.config.errorKind, e.EngineResult);
}

void InitPageCache(KeyedEngine& e, std::int32_t loc) {
  int imageSize = e.config.pageImageSize();
  e.cache.images.reset(new (std::nothrow) std::uint8_t[kCacheSlots * imageSize]());
  e.cache.slots.reset(new (std::nothrow) CacheSlot[kCacheSlots]);
  if (!e.cache.images || !e.cache.slots) {
    e.EngineResult = kEngineNoMemory;
    CheckEngineResult(e, loc);
  } else {
    for (int s = 0; s < kCacheSlots; ++s) e.cache.slots[s].image = &e.cache.images[s * imageSize];
  }
  for (std::int16_t& page : e.cache.pages) page = 0;
  // Whole vector lanes, the ones past the slots 0, so that TouchSlot compares them all at once.
  e.cache.order.reset(new (std::nothrow) std::uint16_t[kCacheSlots]());
  if (!e.cache.order) {
    e.EngineResult = kEngineNoMemory;
    CheckEngineResult(e, loc);
  } else {
    for (int i = 0; i < kCacheSlots; ++i) e.cache.order[i] = static_cast<std::uint16_t>(i + 1);
  }
  e.cache.ready = e.cache.images && e.cache.slots && e.cache.order;
  e.headerBuffer.reset(new (std::nothrow) std::uint8_t[e.config.headerBufferSize()]());
  e.headerBufferSize = e.headerBuffer ? e.config.headerBufferSize() : 0;
  if (!e.headerBuffer) {
    e.EngineResult = kEngineNoMemory;
    CheckEngineResult(e, loc);
  }
}

void CreateDataFile(KeyedEngine& e, DataFileHandle& h, std::string_view path, int length,
                    std::int32_t loc) {
  e.EngineResult = 0;
  ClearHandle(h);
  FileCreate(h.file, CutPath(path), static_cast<std::uint16_t>(length));
  e.EngineResult = static_cast<std::uint16_t>(IoResult());
  LastOpOk = e.EngineResult == 0;
  if (!LastOpOk) return;
  if (length > e.config.largestRecordLength) e.EngineResult = kEngineRecordTooLong;
  if (length < kSmallestRecordLength) e.EngineResult = kEngineRecordTooShort;
  CheckEngineResult(e, loc);
  StartNewFile(e, h, length, loc);
}

void OpenDataFile(KeyedEngine& e, DataFileHandle& h, std::string_view path, int length,
                  std::int32_t loc) {
  ClearHandle(h);
  FileOpen(h.file, CutPath(path), static_cast<std::uint16_t>(length));
  // As in creation, a failure to open is left to the caller without a report.
  e.EngineResult = static_cast<std::uint16_t>(IoResult());
  LastOpOk = e.EngineResult == 0;
  if (!LastOpOk) return;
  if (length > e.config.largestRecordLength) e.EngineResult = kEngineRecordTooLong;
  if (length < kSmallestRecordLength) e.EngineResult = kEngineRecordTooShort;
  CheckEngineResult(e, loc);
  ReadHeader(e, h, loc);
  // When the header could not be read, h.recordLength is still 0, so the mismatch code takes the
  // place of the read error. The file stays open in either case and still has to be closed.
  if (h.recordLength != static_cast<std::uint16_t>(length)) {
    e.EngineResult = kEngineDataLengthMismatch;
    CheckEngineResult(e, loc);
  }
}

void CloseDataFile(KeyedEngine& e, DataFileHandle& h, std::int32_t loc) {
  // Changes to the free chain's head and count live only in the handle until this write.
  if (h.headerKnown) WriteHeader(e, h, loc);
  // Asked before the close, since afterwards the answer is lost. A close error on a file that was
  // not open is no lost write.
  bool wasOpen = h.file.isOpen();
  FileClose(h.file);
  // This replaces the result of the header write above; a failure there remains visible in
  // lostWrites.
  e.EngineResult = static_cast<std::uint16_t>(IoResult());
  if (e.EngineResult != 0 && wasOpen) ++e.lostWrites;
  CheckEngineResult(e, loc);
}

// The buffer must hold a full record of the length the file was opened with. A success leaves
// EngineResult 0, wiping any earlier code.
void ReadRecordAt(KeyedEngine& e, DataFileHandle& h, std::int32_t n, void* buffer,
                  std::int32_t loc) {
  FileSeek(h.file, n);
  e.EngineResult = static_cast<std::uint16_t>(IoResult());
  CheckEngineResult(e, loc);
  if (e.EngineResult != 0) return;
  std::int64_t done = 0;
  FileBlockRead(h.file, buffer, 1, &done);
  ClearIoResult();
  ++e.fileReads;
  // The number of records transferred decides the outcome; the I/O status itself is discarded
  // above.
  if (done == 0) e.EngineResult = kEngineReadPastEnd;
  CheckEngineResult(e, loc);
}

void WriteRecordAt(KeyedEngine& e, DataFileHandle& h, std::int32_t n, const void* buffer,
                   std::int32_t loc) {
  FileSeek(h.file, n);
  e.EngineResult = static_cast<std::uint16_t>(IoResult());
  if (e.EngineResult != 0) {
    // Counted before the check, so the loss is recorded even when location 0 suppresses the
    // report.
    ++e.lostWrites;
    CheckEngineResult(e, loc);
    return;
  }
  std::int64_t done = 0;
  FileBlockWrite(h.file, buffer, 1, &done);
  ClearIoResult();
  ++e.fileWrites;
  if (done == 0) {
    e.EngineResult = kEngineWriteFailed;
    ++e.lostWrites;
  }
  CheckEngineResult(e, loc);
}

void TakeRecordNumber(KeyedEngine& e, DataFileHandle& h, std::int32_t& n, std::int32_t loc) {
  if (h.freeHead == -1) {
    // Only the handle's count grows here; the file gets the record when the caller writes it. With
    // recordCount 5 the caller gets n = 5 and the count becomes 6. EngineResult is not touched on
    // this path.
    n = h.recordCount;
    h.recordCount = h.recordCount + 1;
    return;
  }
  // Record 0 is the header, so handing it out would let the caller overwrite it. Numbers at or
  // past the count do not exist in the file.
  if (h.freeHead < 1 || h.freeHead >= h.recordCount) {
    n = 0;
    Fail(e, kEngineFileDamaged, loc);
    return;
  }
  std::uint8_t* buf = HeaderBuffer(e, FileRecordLength(h), loc);
  if (!buf) {
    n = 0;
    LastOpOk = false;
    return;
  }
  n = h.freeHead;
  ReadRecordAt(e, h, n, buf, loc);
  if (e.EngineResult != 0) {  // the chain's link is unknown: the chain stays as it was
    n = 0;
    LastOpOk = false;
    return;
  }
  // With a chain 7, 3, -1 and a count of 2, the caller gets 7, the head becomes 3 and the count 1.
  // The new head is checked only when it is taken in its turn.
  h.freeHead = GetI32Le(buf + kRecordStatus);
  h.freeCount = h.freeCount - 1;
}

void AppendRecord(KeyedEngine& e, DataFileHandle& h, std::int32_t& n, const void* buffer,
                  std::int32_t loc) {
  TakeRecordNumber(e, h, n, loc);
  if (n == 0) return;
  WriteRecordAt(e, h, n, buffer, loc);
}

void CreateIndexFile(KeyedEngine& e, IndexFileHandle& h, std::string_view path, int keyLength,
                     std::int32_t loc, bool duplicates) {
  ClearHandle(h);
  int length = IndexRecordLength(keyLength);
  FileCreate(h.file, CutPath(path), static_cast<std::uint16_t>(length));
  e.EngineResult = static_cast<std::uint16_t>(IoResult());
  if (keyLength > e.config.largestKeyLength) e.EngineResult = kEngineKeyTooLong;
  CheckEngineResult(e, loc);
  StartNewFile(e, h, length, loc);
  h.duplicates = duplicates;
  h.keyLength = static_cast<std::uint8_t>(keyLength);
}

void OpenIndexFile(KeyedEngine& e, IndexFileHandle& h, std::string_view path, int keyLength,
                   std::int32_t loc, bool duplicates) {
  int length = IndexRecordLength(keyLength);
  ClearHandle(h);
  FileOpen(h.file, CutPath(path), static_cast<std::uint16_t>(length));
  e.EngineResult = static_cast<std::uint16_t>(IoResult());
  LastOpOk = e.EngineResult == 0;
  if (!LastOpOk) return;
  if (keyLength > e.config.largestKeyLength) {
    e.EngineResult = kEngineKeyTooLong;
    CheckEngineResult(e, loc);
  }
  ReadHeader(e, h, loc);
  if (h.recordLength != static_cast<std::uint16_t>(length)) {
    e.EngineResult = kEngineIndexLengthMismatch;
    CheckEngineResult(e, loc);
  }
  h.duplicates = duplicates;
  h.keyLength = static_cast<std::uint8_t>(keyLength);
  // From here on the tree works with rootPage, and thirdWord lags behind until a flush. After a
  // failed header read it is 0, which stands for an empty tree.
  h.rootPage = h.thirdWord;
  h.pathDepth = 0;
}

void CloseIndexFile(KeyedEngine& e, IndexFileHandle& h, std::int32_t loc) {
  // The flush must come first: it writes the changed pages while the file is open and copies the
  // live root into thirdWord, which the close then stores in the header.
  FlushIndexPages(e, h, loc);
  CloseDataFile(e, h, loc);
}

void TouchSlot(KeyedEngine& e, int s) {
  std::uint16_t* order = e.cache.order.get();
  if (order[kCacheSlots - 1] == s) return;
  int i = 0;
  while (i < kCacheSlots - 1 && order[i] != s) ++i;
  for (; i < kCacheSlots - 1; ++i) order[i] = order[i + 1];
  order[kCacheSlots - 1] = static_cast<std::uint16_t>(s);
}

std::uint8_t* FetchCachedPage(KeyedEngine& e, IndexFileHandle& h, std::int32_t p,
                              std::int32_t loc) {
  if (!PageUsable(e, h, loc)) return nullptr;
  if (p < 1 || p >= h.recordCount || p > kLargestPageNumber) {
    Fail(e, kEngineFileDamaged, loc);
    return nullptr;
  }
  CacheSlot* slots = e.cache.slots.get();
  if (int hit = FindSlot(e.cache, h, p); hit >= 0) {
    TouchSlot(e, hit + 1);
    return slots[hit].image;
  }
  // A miss reuses the least recently used slot. It keeps its first place in the order until the
  // page is bound, so a failure on the way leaves it next in line.
  int s = e.cache.order[0];
  CacheSlot& slot = slots[s - 1];
  if (!EvictSlot(e, slot, loc)) {
    LastOpOk = false;
    return nullptr;
  }
  ReadRecordAt(e, h, p, slot.image, loc);
  if (e.EngineResult != 0) {  // the slot holds no page now
    LastOpOk = false;
    return nullptr;
  }
  // Must come before the check, which finds the key lengths by the instance's stride.
  UnpackPage(e, slot.image, h.keyLength);
  if (!PageSound(e, slot.image, h.keyLength)) {
    Fail(e, kEngineFileDamaged, loc);
    return nullptr;
  }
  // Bound only after the page has passed its check, so a damaged page can never be answered from
  // the cache later.
  BindSlot(e, slot, s, h, p);
  RotateOrder(e);
  return slot.image;
}

std::uint8_t* AllocatePage(KeyedEngine& e, IndexFileHandle& h, std::int32_t& p, std::int32_t loc) {
  p = 0;
  if (!PageUsable(e, h, loc)) return nullptr;
  // Page 32767 can still be added while recordCount is 32767; at 32768 only the free chain can
  // supply a page.
  if (h.freeHead == -1 && h.recordCount > kLargestPageNumber) {
    Fail(e, kEngineIndexFull, loc);
    return nullptr;
  }
  int s = e.cache.order[0];
  CacheSlot& slot = e.cache.slots[s - 1];
  // Evicting comes before a number is taken, so a failed write of the old page uses up neither a
  // free record nor a new one at the end.
  if (!EvictSlot(e, slot, loc)) {
    LastOpOk = false;
    return nullptr;
  }
  TakeRecordNumber(e, h, p, loc);
  if (p == 0) return nullptr;
  if (p > kLargestPageNumber) {
    p = 0;
    Fail(e, kEngineFileDamaged, loc);
    return nullptr;
  }
  // The image still holds the bytes of the slot's former page, and the slot counts as unchanged.
  // The caller has to fill in the page and call MarkPageChanged, or it is never written.
  BindSlot(e, slot, s, h, p);
  RotateOrder(e);
  return slot.image;
}

void MarkPageChanged(KeyedEngine& e, const std::uint8_t* image) {
  if (!e.cache.slots) return;
  if (e.cache.ready) {  // mostly the page handed out last
    CacheSlot& last = e.cache.slots[e.cache.order[kCacheSlots - 1] - 1];
    if (last.image == image) {
      last.changed = true;
      return;
    }
  }
  if (e.cache.images) {  // the slot whose image it is, found by its place in the block
    // Addresses are compared as integers because ordering pointers into unrelated blocks is not
    // defined to give a useful answer. With 243-byte images, a distance of 486 is slot index 2; a
    // distance that is no multiple is not the start of an image.
    auto at = reinterpret_cast<std::uintptr_t>(image);
    auto first = reinterpret_cast<std::uintptr_t>(e.cache.images.get());
    auto size = static_cast<std::uintptr_t>(e.config.pageImageSize());
    if (at >= first && at < first + kCacheSlots * size && (at - first) % size == 0) {
      CacheSlot& slot = e.cache.slots[(at - first) / size];
      if (slot.image == image) slot.changed = true;
      return;
    }
  }
  for (int s = 0; s < kCacheSlots; ++s) {
    if (e.cache.slots[s].image == image) {
      e.cache.slots[s].changed = true;
      return;
    }
  }
}

// Writes the changed pages of h and releases all its slots, unchanged ones too. Slots know their
// file by the handle's address, so a page left bound could be taken for one of the next file
// opened on that handle.
void FlushIndexPages(KeyedEngine& e, IndexFileHandle& h, std::int32_t loc) {
  if (e.cache.slots) {
    for (int s = 0; s < kCacheSlots; ++s) {
      CacheSlot& slot = e.cache.slots[s];
      if (slot.file != &h) continue;
      slot.file = nullptr;
      if (slot.changed) {
        // The image stays packed afterwards, which does no harm because the slot is already
        // unbound.
        PackPage(e, slot.image, h.keyLength);
        WriteRecordAt(e, h, slot.page, slot.image, loc);
        slot.changed = false;
      }
    }
  }
  // Puts the live root where WriteHeader looks for it; the header itself is not written here.
  h.thirdWord = h.rootPage;
}

void PackPage(const KeyedEngine& e, std::uint8_t* image, int keyLength) {
  int stride = e.config.itemStride();
  int width = ItemStride(keyLength);
  // With equal widths both layouts are the same and nothing has to move.
  if (width >= stride) return;
  // Goes upward because each item moves towards the front. With stride 42 and width 17, item 2
  // goes from byte 47 to byte 22, over space whose item has already been moved. All 14 places are
  // moved, whatever the count.
  for (int i = 1; i <= kItemsPerPage; ++i)
    std::memmove(image + ItemOffset(i, width), image + ItemOffset(i, stride),
                 static_cast<std::size_t>(width));
}

void UnpackPage(const KeyedEngine& e, std::uint8_t* image, int keyLength) {
  int stride = e.config.itemStride();
  int width = ItemStride(keyLength);
  if (width >= stride) return;
  // Goes downward because items move towards the back: item 14 goes from byte 226 to 551 first.
  // Going upward, item 2 would land on bytes 47 to 63 and destroy part of item 3, which still lies
  // at 39 to 55.
  for (int i = kItemsPerPage; i >= 1; --i)
    std::memmove(image + ItemOffset(i, stride), image + ItemOffset(i, width),
                 static_cast<std::size_t>(width));
}

}  // namespace kolva
