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
//
// A fault is damage: the engine reading the file would walk it wrongly, lose entries or write
// over records. What the engine reads past (bytes after the last whole record, a free count
// beside an empty free chain, header bytes after 14) or reports and reads correctly all the same
// (a header record length unlike the file's, 1003 or 1004 on opening) is sound: it is a note, a
// deviation from the files this program writes.
//
// The texts are made only for what is found and for the listing asked for: a sound file checked
// without a listing (the member files before the conversion) costs no text per page or entry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kolva {

enum class KeyedListing { None, Tree, Entries };

struct KeyedCheck {
  std::vector<std::string> faults;    // damage, one line each, naming the record or page
  std::vector<std::string> notes;     // sound deviations from our writer, one line each
  std::string listing;                // header, then the tree or the entries (lines ending in \n)
  std::int64_t entries = 0;           // index: entries reached in the tree
  std::vector<std::int32_t> records;  // index: their record numbers, in key order
  int height = 0;                     // index: levels of the tree
};

struct FreeChainCheck {
  std::vector<std::string> faults;  // worded as the checks above word them
  std::vector<std::string> notes;   // a free count beside an empty chain
  std::vector<std::int32_t> chain;  // the records on the chain, from its head
  bool readFailed = false;          // link could not read a record; the walk ended there
};

// The free chain from head over a file of `records` records (header included), each record's link
// given by link(n, link) (false: record n could not be read): every link a record of the file, no
// loop, as many records as count (a count beside an empty chain, head -1, is a note: taking a
// record number then never reads it). The checks above walk their chains with it; a caller that has
// no whole image of a file reads just the chain's records.
FreeChainCheck CheckFreeChain(std::int32_t head, std::int32_t count, std::int64_t records,
                              const std::function<bool(std::int32_t, std::int32_t&)>& link);

KeyedCheck CheckIndexFile(std::string_view bytes, int keyLength, bool duplicates,
                          KeyedListing listing);
// recordLength 0: the header's.
KeyedCheck CheckDataFile(std::string_view bytes, int recordLength, KeyedListing listing);

}  // namespace kolva
