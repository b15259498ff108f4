// Keyed record engine, index tree: search, stepping in key order and insertion.
//
// Each index file holds a B-tree of order 7 of (key, record number) entries (page format in
// keyed_store.h). The root holds 1 to 14 items, every other page 7 to 14; all leaves lie at the
// same depth. Keys order byte by byte (unsigned) over the shorter length, the shorter first where
// one is a prefix of the other; with duplicates allowed, identical keys order by record number.
// Keys longer than the index's K are cut to K in the caller's own text before any search.
//
// Current position: the handle's path. Entry j (1 <= j <= depth) holds a page and an item index:
// below the top, the item whose child the path follows (0: the leftmost child); at the top, the
// current entry. Depth 0: no position, the next step starts at the first entry. Invariant: with
// depth above 0 the top entry's item index is at least 1.
//
// Damaged files: a page number outside the file (or above 32767), a page with an item count
// outside 1 to 14 or a key longer than K, a tree deeper than 5 levels, a free chain head that is
// neither -1 nor a record of the file: the operation reports 1006 at its location code and ends
// with LastOpOk false and no position. An insertion that would make the tree 6 levels deep or the
// file longer than 32767 pages is refused before any page changes: 1007, LastOpOk false.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/keyed_store.h"
#include "platform/text.h"

namespace kolva {

// A caller's key text in stored form: a length byte followed by `capacity` character bytes.
struct KeyText {
  std::uint8_t* bytes;
  int capacity;
};

// Keys a and b in stored form (length byte first). Identical keys: recordA - recordB with
// duplicates allowed (computed without overflow), else 0. Otherwise 1 when a orders after b, else
// -1.
std::int64_t CompareKeys(const std::uint8_t* a, const std::uint8_t* b, std::int32_t recordA,
                         std::int32_t recordB, bool duplicates);
// Cuts the key's length byte to k.
void TrimKey(KeyText key, int k);

// Descends to the key and sets the position (the entry found, else the last entry before the key,
// else none). LastOpOk: an entry with exactly this key was hit; recordNo is then its record number.
void LocateKey(KeyedEngine& e, IndexFileHandle& h, std::int32_t& recordNo, KeyText key,
               std::int32_t loc);
// LastOpOk: an entry with exactly this key exists; recordNo is that of the first such entry and the
// position is that entry. With duplicates allowed, a miss leaves the next entry in recordNo and
// key.
void LookupKey(KeyedEngine& e, IndexFileHandle& h, std::int32_t& recordNo, KeyText key,
               std::int32_t loc);
void RewindIndex(IndexFileHandle& h);
// Steps to the next entry in order; after the last one LastOpOk is false and the next call starts
// again at the first entry. The key is copied up to the caller's capacity.
void NextIndexEntry(KeyedEngine& e, IndexFileHandle& h, std::int32_t& recordNo, KeyText key,
                    std::int32_t loc);
// Inserts (key, recordNo); LastOpOk false when that entry (unique index: that key) is present.
// Clears the position.
void InsertKey(KeyedEngine& e, IndexFileHandle& h, std::int32_t recordNo, KeyText key,
               std::int32_t loc);

// The same operations on a ShortText key.
template <std::size_t N>
struct ShortKey {
  explicit ShortKey(ShortText<N>& t) : text(t) { t.store(bytes); }
  ~ShortKey() { text.load(bytes); }
  ShortKey(const ShortKey&) = delete;
  ShortKey& operator=(const ShortKey&) = delete;
  KeyText key() { return KeyText{bytes, static_cast<int>(N)}; }
  ShortText<N>& text;
  std::uint8_t bytes[N + 1];
};

template <std::size_t N>
void LookupKey(KeyedEngine& e, IndexFileHandle& h, std::int32_t& recordNo, ShortText<N>& key,
               std::int32_t loc) {
  ShortKey<N> k(key);
  LookupKey(e, h, recordNo, k.key(), loc);
}
template <std::size_t N>
void NextIndexEntry(KeyedEngine& e, IndexFileHandle& h, std::int32_t& recordNo, ShortText<N>& key,
                    std::int32_t loc) {
  ShortKey<N> k(key);
  NextIndexEntry(e, h, recordNo, k.key(), loc);
}
template <std::size_t N>
void InsertKey(KeyedEngine& e, IndexFileHandle& h, std::int32_t recordNo, ShortText<N>& key,
               std::int32_t loc) {
  ShortKey<N> k(key);
  InsertKey(e, h, recordNo, k.key(), loc);
}

}  // namespace kolva
