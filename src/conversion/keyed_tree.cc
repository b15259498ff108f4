// Keyed record engine, index tree: binary search in pages, descent, stepping and insertion.
#include "conversion/keyed_tree.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/little_endian.h"

namespace kolva {
namespace {

// The largest item and key any length byte allows; the instances' items are smaller.
constexpr int kKeyBytes = 1 + 255;
constexpr int kItemBytes = ItemStride(255);

// A page image in the cache, items at the instance's stride.
struct Page {
  std::uint8_t* image;
  int stride;

  int count() const { return image[kPageCount]; }
  void setCount(int n) { image[kPageCount] = static_cast<std::uint8_t>(n); }
  std::int32_t leftmost() const { return GetI32Le(image + kPageLeftmost); }
  void setLeftmost(std::int32_t p) { PutI32Le(image + kPageLeftmost, p); }
  std::uint8_t* item(int i) const { return image + ItemOffset(i, stride); }
  std::int32_t record(int i) const { return GetI32Le(item(i) + kItemRecord); }
  std::int32_t child(int i) const { return i == 0 ? leftmost() : GetI32Le(item(i) + kItemChild); }
  void setChild(int i, std::int32_t p) { PutI32Le(item(i) + kItemChild, p); }
  const std::uint8_t* key(int i) const { return item(i) + kItemKey; }
};

Page PageOf(const KeyedEngine& e, std::uint8_t* image) {
  return Page{image, e.config.itemStride()};
}

void Damaged(KeyedEngine& e, IndexFileHandle& h, std::int32_t loc) {
  e.EngineResult = kEngineFileDamaged;
  LastOpOk = false;
  h.pathDepth = 0;
  CheckEngineResult(e, loc);
}

// The eight bytes of w in the order that makes an unsigned comparison a byte-wise one.
inline std::uint64_t ToBigEndian(std::uint64_t w) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(w);
  return w;
}

// The first eight character bytes of a stored key of at least eight, as one number that orders
// like the bytes.
inline std::uint64_t FirstEightBytes(const std::uint8_t* key) {
  std::uint64_t w;
  std::memcpy(&w, key + 1, 8);
  return ToBigEndian(w);
}

// Keys in stored form: byte order over the shorter length, then the shorter first; identical keys
// by record number (as a 64-bit difference) where duplicates are allowed.
inline std::int64_t Compare(const std::uint8_t* a, const std::uint8_t* b, std::int32_t recordA,
                            std::int32_t recordB, bool duplicates) {
  int la = a[0];
  int lb = b[0];
  int n = la < lb ? la : lb;
  const std::uint8_t* pa = a + 1;
  const std::uint8_t* pb = b + 1;
  // Eight bytes at a time: read most significant byte first, the first differing byte decides.
  for (; n >= 8; n -= 8, pa += 8, pb += 8) {
    std::uint64_t wa;
    std::uint64_t wb;
    std::memcpy(&wa, pa, 8);
    std::memcpy(&wb, pb, 8);
    if (wa != wb) {
      wa = ToBigEndian(wa);
      wb = ToBigEndian(wb);
      return wa < wb ? -1 : 1;
    }
  }
  for (; n > 0; --n, ++pa, ++pb)
    if (*pa != *pb) return *pa < *pb ? -1 : 1;
  if (la != lb) return la < lb ? -1 : 1;
  return duplicates ? static_cast<std::int64_t>(recordA) - recordB : 0;
}

// Binary search of a page: afterwards hit means item m matched; otherwise the key belongs after
// item r (0: before item 1).
struct SearchResult {
  bool hit;
  int m;
  int r;
};

// Compiled into each of its two callers (the descent of a lookup and of an insertion).
[[gnu::always_inline]] inline SearchResult SearchPage(const Page& page, const std::uint8_t* key,
                                                      std::int32_t ownRecord, bool duplicates) {
  int l = 1;
  int r = page.count();
  int m = 0;
  const int stride = page.stride;
  const int before = kPageItems + kItemKey - stride;  // the key of item i: before + i * stride
  // Keys of eight bytes or more are first told apart by their first eight bytes as one number;
  // only where those agree (or a key is shorter) does the full comparison run. The step that the
  // first eight bytes decide picks the new bounds without a jump.
  const bool byWord = key[0] >= 8;
  const std::uint64_t head = byWord ? FirstEightBytes(key) : 0;
  do {
    m = static_cast<int>(static_cast<unsigned>(l + r) / 2);  // l and r are never negative
    const std::uint8_t* other = page.image + (before + m * stride);
    if (byWord && other[0] >= 8) {
      const std::uint64_t word = FirstEightBytes(other);
      if (word != head) [[likely]] {
        // Either way as likely for a key searched for: a selection, not a jump to mispredict.
        const int below = -static_cast<int>(head < word);  // all bits set when the key is below
        r = (below & (m - 1)) | (~below & r);
        l = (below & l) | (~below & (m + 1));
        continue;
      }
    }
    const std::int64_t c = Compare(key, other, ownRecord, page.record(m), duplicates);
    if (c <= 0) r = m - 1;
    if (c >= 0) l = m + 1;
  } while (r >= l);
  return SearchResult{l - r == 2, m, r};
}

// Copies n bytes, sizeof(Word) <= n <= 2 * sizeof(Word), by two moves of a Word that overlap where
// n is below twice its size.
template <class Word>
inline void CopyHeadAndTail(std::uint8_t* to, const std::uint8_t* from, int n) {
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof(Word));
  std::memcpy(&tail, from + n - sizeof(Word), sizeof(Word));
  std::memcpy(to, &head, sizeof(Word));
  std::memcpy(to + n - sizeof(Word), &tail, sizeof(Word));
}

// Copies n bytes (0 to 256) of a key: up to 15 bytes, as keys mostly are, by a few moves of fixed
// size instead of a library call; exactly n bytes are written.
inline void CopyKeyBytes(std::uint8_t* to, const std::uint8_t* from, int n) {
  if (n >= 16) {
    std::memcpy(to, from, static_cast<std::size_t>(n));
  } else if (n >= 8) {
    CopyHeadAndTail<std::uint64_t>(to, from, n);
  } else if (n >= 4) {
    CopyHeadAndTail<std::uint32_t>(to, from, n);
  } else {
    for (int i = 0; i < n; ++i) to[i] = from[i];
  }
}

// The caller's key after TrimKey, as a search key of at most the caller's capacity.
void CopySearchKey(KeyText key, std::uint8_t* out) {
  int len = std::min<int>(key.bytes[0], key.capacity);
  out[0] = static_cast<std::uint8_t>(len);
  CopyKeyBytes(out + 1, key.bytes + 1, len);
}

void CopyKeyOut(const std::uint8_t* stored, KeyText key) {
  int len = std::min<int>(stored[0], key.capacity);
  key.bytes[0] = static_cast<std::uint8_t>(len);
  CopyKeyBytes(key.bytes + 1, stored + 1, len);
}

// Returns false when the descent ended on a damaged page (reported).
bool Locate(KeyedEngine& e, IndexFileHandle& h, std::int32_t& recordNo, KeyText key,
            std::int32_t loc) {
  TrimKey(key, h.keyLength);
  std::uint8_t search[kKeyBytes];
  CopySearchKey(key, search);
  LastOpOk = false;
  h.pathDepth = 0;
  std::int32_t p = h.rootPage;
  while (p != 0 && !LastOpOk) {
    if (h.pathDepth == kPathEntries) {
      Damaged(e, h, loc);
      return false;
    }
    h.pathDepth = h.pathDepth + 1;
    PathEntry& entry = h.path[h.pathDepth - 1];
    entry.page = p;
    std::uint8_t* image = FetchPage(e, h, p, loc);
    if (!image) {
      h.pathDepth = 0;
      return false;
    }
    Page page = PageOf(e, image);
    SearchResult s = SearchPage(page, search, 0, h.duplicates);
    int r = s.r;
    if (s.hit) {
      recordNo = page.record(s.m);
      r = s.m;
      LastOpOk = true;
    }
    p = page.child(r);
    entry.item = r;
  }
  if (!LastOpOk && h.pathDepth > 0) {
    while (h.pathDepth > 1 && h.path[h.pathDepth - 1].item == 0) h.pathDepth = h.pathDepth - 1;
    if (h.path[h.pathDepth - 1].item == 0) h.pathDepth = 0;
  }
  return true;
}

// State of one insertion, shared by the levels of its descent. The key is filled before the
// descent and the item at its leaf end; only their used bytes are ever read.
struct Insertion {
  Insertion(KeyedEngine& engine, IndexFileHandle& handle, std::int32_t location,
            std::int32_t record)
      : e(engine), h(handle), loc(location), recordNo(record) {}
  KeyedEngine& e;
  IndexFileHandle& h;
  std::int32_t loc;
  std::int32_t recordNo;
  std::uint8_t key[kKeyBytes];
  bool passedUp = false;
  std::uint8_t item[kItemBytes];     // the passed-up item at the instance's stride
  bool full[kPathEntries + 1] = {};  // full[level] for levels 1..height on the descent
};

// At the leaf end of the descent (height levels above): refuses an insertion whose splits would
// pass 5 levels or 32767 pages, before any page changes.
bool RoomForInsert(Insertion& in, int height) {
  int splits = 0;
  while (splits < height && in.full[height - splits]) ++splits;
  bool grows = splits == height;
  int pages = splits + (grows ? 1 : 0);
  if (grows && height + 1 > kPathEntries) {
    in.e.EngineResult = kEngineIndexFull;
    LastOpOk = false;
    CheckEngineResult(in.e, in.loc);
    return false;
  }
  if (in.h.freeHead == -1) {
    if (in.h.recordCount - 1 + pages > kLargestPageNumber) {
      in.e.EngineResult = kEngineIndexFull;
      LastOpOk = false;
      CheckEngineResult(in.e, in.loc);
      return false;
    }
  } else if (in.h.freeHead < 1 || in.h.freeHead >= in.h.recordCount) {
    Damaged(in.e, in.h, in.loc);
    return false;
  }
  return true;
}

// The passed-up item goes directly after item r of page p; a full page splits into 7, a median
// (passed up further) and 7 in a newly allocated right page.
bool InsertIntoPage(Insertion& in, std::int32_t p, int r) {
  KeyedEngine& e = in.e;
  int stride = e.config.itemStride();
  std::uint8_t* image = FetchPage(e, in.h, p, in.loc);
  if (!image) return false;
  Page page = PageOf(e, image);
  int n = page.count();
  if (n < kItemsPerPage) {
    page.setCount(n + 1);
    std::memmove(page.item(r + 2), page.item(r + 1), static_cast<std::size_t>((n - r) * stride));
    std::memcpy(page.item(r + 1), in.item, static_cast<std::size_t>(stride));
    in.passedUp = false;
  } else {
    std::int32_t q = 0;
    std::uint8_t* rightImage = AllocatePage(e, in.h, q, in.loc);
    if (!rightImage) return false;
    Page right = PageOf(e, rightImage);
    std::uint8_t median[kItemBytes];
    if (r <= kPageOrder) {
      if (r == kPageOrder) {
        std::memcpy(median, in.item, static_cast<std::size_t>(stride));
      } else {
        std::memcpy(median, page.item(kPageOrder), static_cast<std::size_t>(stride));
        std::memmove(page.item(r + 2), page.item(r + 1),
                     static_cast<std::size_t>((kPageOrder - 1 - r) * stride));
        std::memcpy(page.item(r + 1), in.item, static_cast<std::size_t>(stride));
      }
      std::memcpy(right.item(1), page.item(kPageOrder + 1),
                  static_cast<std::size_t>(kPageOrder * stride));
    } else {
      int rr = r - kPageOrder;
      std::memcpy(median, page.item(kPageOrder + 1), static_cast<std::size_t>(stride));
      std::memcpy(right.item(1), page.item(kPageOrder + 2),
                  static_cast<std::size_t>((rr - 1) * stride));
      std::memcpy(right.item(rr), in.item, static_cast<std::size_t>(stride));
      std::memcpy(right.item(rr + 1), page.item(r + 1),
                  static_cast<std::size_t>((kItemsPerPage - r) * stride));
    }
    page.setCount(kPageOrder);
    right.setCount(kPageOrder);
    right.setLeftmost(GetI32Le(median + kItemChild));
    PutI32Le(median + kItemChild, q);
    std::memcpy(in.item, median, static_cast<std::size_t>(stride));
    MarkPageChanged(e, rightImage);
  }
  MarkPageChanged(e, image);
  return true;
}

// Returns false when the insertion ended: the entry is present, the file is damaged or full.
bool DescendForInsert(Insertion& in, std::int32_t p, int level) {
  KeyedEngine& e = in.e;
  if (p == 0) {
    if (!RoomForInsert(in, level - 1)) return false;
    in.passedUp = true;
    std::memset(in.item, 0, static_cast<std::size_t>(e.config.itemStride()));
    PutI32Le(in.item + kItemRecord, in.recordNo);
    CopyKeyBytes(in.item + kItemKey, in.key, 1 + in.key[0]);
    return true;
  }
  if (level > kPathEntries) {
    Damaged(e, in.h, in.loc);
    return false;
  }
  std::uint8_t* image = FetchPage(e, in.h, p, in.loc);
  if (!image) return false;
  Page page = PageOf(e, image);
  SearchResult s = SearchPage(page, in.key, in.recordNo, in.h.duplicates);
  if (s.hit) {
    LastOpOk = false;
    in.passedUp = false;
    return false;
  }
  in.full[level] = page.count() == kItemsPerPage;
  if (!DescendForInsert(in, page.child(s.r), level + 1)) return false;
  if (in.passedUp) return InsertIntoPage(in, p, s.r);
  return true;
}

}  // namespace

std::int64_t CompareKeys(const std::uint8_t* a, const std::uint8_t* b, std::int32_t recordA,
                         std::int32_t recordB, bool duplicates) {
  return Compare(a, b, recordA, recordB, duplicates);
}

void TrimKey(KeyText key, int k) {
  if (key.bytes[0] > k) key.bytes[0] = static_cast<std::uint8_t>(k);
}

void LocateKey(KeyedEngine& e, IndexFileHandle& h, std::int32_t& recordNo, KeyText key,
               std::int32_t loc) {
  Locate(e, h, recordNo, key, loc);
}

void LookupKey(KeyedEngine& e, IndexFileHandle& h, std::int32_t& recordNo, KeyText key,
               std::int32_t loc) {
  if (!Locate(e, h, recordNo, key, loc)) return;
  if (!LastOpOk && h.duplicates) {
    std::uint8_t wanted[kKeyBytes];
    CopySearchKey(key, wanted);
    NextIndexEntry(e, h, recordNo, key, loc);
    std::uint8_t found[kKeyBytes];
    CopySearchKey(key, found);
    LastOpOk = LastOpOk && CompareKeys(found, wanted, 0, 0, false) == 0;
  }
}

void RewindIndex(IndexFileHandle& h) {
  h.pathDepth = 0;
}

void NextIndexEntry(KeyedEngine& e, IndexFileHandle& h, std::int32_t& recordNo, KeyText key,
                    std::int32_t loc) {
  std::int32_t p = 0;
  Page page{nullptr, e.config.itemStride()};
  // 1. Where to go down from: the root when there is no position, else the child to the right of
  // the current entry (the subtree of the keys between it and the next entry of its page).
  if (h.pathDepth < 0 || h.pathDepth > kPathEntries) {
    Damaged(e, h, loc);
    return;
  }
  if (h.pathDepth == 0) {
    p = h.rootPage;
  } else {
    PathEntry& top = h.path[h.pathDepth - 1];
    page.image = FetchPage(e, h, top.page, loc);
    if (!page.image) {
      h.pathDepth = 0;
      return;
    }
    if (top.item < 1 || top.item > page.count()) {
      Damaged(e, h, loc);
      return;
    }
    p = page.child(top.item);
  }
  // 2. Down by leftmost children to a leaf, each page entered with item 0: before its first entry.
  while (p != 0) {
    if (h.pathDepth == kPathEntries) {
      Damaged(e, h, loc);
      return;
    }
    h.pathDepth = h.pathDepth + 1;
    h.path[h.pathDepth - 1] = PathEntry{p, 0};
    page.image = FetchPage(e, h, p, loc);
    if (!page.image) {
      h.pathDepth = 0;
      return;
    }
    p = page.leftmost();
  }
  if (h.pathDepth > 0) {
    // 3. Up past the pages whose entries are all behind the position.
    while (h.pathDepth > 1 && h.path[h.pathDepth - 1].item >= page.count()) {
      h.pathDepth = h.pathDepth - 1;
      page.image = FetchPage(e, h, h.path[h.pathDepth - 1].page, loc);
      if (!page.image) {
        h.pathDepth = 0;
        return;
      }
    }
    // 4. The next entry of the top page; past the root's last one, the end: no position.
    PathEntry& top = h.path[h.pathDepth - 1];
    if (top.item < page.count()) {
      top.item = top.item + 1;
      CopyKeyOut(page.key(top.item), key);
      recordNo = page.record(top.item);
    } else {
      h.pathDepth = 0;
    }
  }
  LastOpOk = h.pathDepth != 0;
}

void InsertKey(KeyedEngine& e, IndexFileHandle& h, std::int32_t recordNo, KeyText key,
               std::int32_t loc) {
  TrimKey(key, h.keyLength);
  LastOpOk = true;
  if (h.keyLength > e.config.largestKeyLength) {
    e.EngineResult = kEngineKeyTooLong;
    LastOpOk = false;
    h.pathDepth = 0;
    CheckEngineResult(e, loc);
    return;
  }
  Insertion in(e, h, loc, recordNo);
  CopySearchKey(key, in.key);
  if (DescendForInsert(in, h.rootPage, 1) && in.passedUp) {
    std::int32_t oldRoot = h.rootPage;
    std::int32_t q = 0;
    std::uint8_t* image = AllocatePage(e, h, q, loc);
    if (image) {
      h.rootPage = q;
      Page page = PageOf(e, image);
      page.setCount(1);
      page.setLeftmost(oldRoot);
      std::memcpy(page.item(1), in.item, static_cast<std::size_t>(e.config.itemStride()));
      MarkPageChanged(e, image);
    }
  }
  h.pathDepth = 0;
}

}  // namespace kolva
