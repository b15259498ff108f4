// Full check of a backup set held in memory (formats in backupset.h and setblock.h), for the tool
// and the tests. It reads the bytes itself, trusts none of them, and names each fault once.
//
// Header file: exactly 2408 bytes; FileCount at most 50; for each used entry a path length of at
// most 40, a stored path that names a file of \WKOLVAD\MIT\ (and no other entry's) other than
// STAMM.$$$, the name the restore writes the master record under (restore.h), HeaderRecord
// 0 or 1, a record size that can hold the file's records; ProgressDivisor as the records give it.
// Data file: whole blocks, as many as the entries' BlockCounts add up to; in every block a record
// count and stored lengths inside the block, no length above the record size, and the rules of
// the encoding (at least 3 bytes stored, trailing zeros removed, 14 bytes for a keyed record
// file's header, a record only where S + 3 bytes were free, a block closed only when the next
// record did not fit, no block without records).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backupset.h"

namespace kolva {

struct SetFault {
  enum class File { kHeader, kData } file;
  std::string what;  // "entry 2: ..." or "block 3 (entry 1 STAMM.DAT), offset 2: ..."
};

struct SetCheck {
  std::vector<SetFault> faults;
  SetHeader header;                    // as decoded; empty when the file is too short
  std::vector<std::uint64_t> records;  // per used entry: records found in its blocks
  bool Sound() const { return faults.empty(); }
};

SetCheck CheckSet(std::string_view headerFile, std::string_view dataFile);

// The same check for a reader that holds one block at a time (the restore): the header first,
// then the data file's blocks in order, as many as BlocksWanted says, then Finish. CheckSet is
// this checker fed from memory, so the restore and `kolva-tool backup verify` judge a set alike.
class SetChecker {
 public:
  // headerRecord: the header file's first 2408 bytes, or nullptr when it is shorter; the sizes
  // of both files in bytes.
  SetChecker(const std::uint8_t* headerRecord, std::uint64_t headerFileSize,
             std::uint64_t dataFileSize);
  ~SetChecker();
  SetChecker(const SetChecker&) = delete;
  SetChecker& operator=(const SetChecker&) = delete;

  // Blocks to feed: those the entries name that the data file holds whole.
  std::uint64_t BlocksWanted() const;
  // The next block (kBlockSize bytes).
  void Block(const std::uint8_t* bytes);
  // The verdict, once every wanted block was fed.
  SetCheck Finish();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kolva
