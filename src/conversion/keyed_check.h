// Full check of a keyed record file held in memory (format in keyed_store.h), for the inspector
// and the tests. Independent of the engine: it reads the bytes itself and trusts nothing.
//
// Index files: header record length; at most 32767 pages; the free chain (every link a record of
// the file, no loop, its length equal to the header's count); the tree from the root (each page
// reached exactly once and never also on the free chain, item counts 1 to 14 and 7 to 14 outside
// the root, keys of at most K characters, children inside the file, no level past 5, all leaves at
// one depth, keys in order within and across pages, duplicates by record number or not at all);
// every page either in the tree or on the free chain.
// Data files: header record length, the free chain, status 0 for every record off the chain.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolva {

enum class KeyedListing { None, Tree, Entries };

struct KeyedCheck {
  std::vector<std::string> faults;    // one line each, naming the record or page
  std::string listing;                // header, then the tree or the entries (lines ending in \n)
  std::int64_t entries = 0;           // index: entries reached in the tree
  std::vector<std::int32_t> records;  // index: their record numbers, in key order
  int headerLength = 0;               // the header's record length (a fault when not the file's)
  int height = 0;                     // index: levels of the tree
};

KeyedCheck CheckIndexFile(std::string_view bytes, int keyLength, bool duplicates,
                          KeyedListing listing);
// recordLength 0: the header's.
KeyedCheck CheckDataFile(std::string_view bytes, int recordLength, KeyedListing listing);

}  // namespace kolva
