// Full check of a backup set (formats in backupset.h and setblock.h), the one judge of sets: the
// restore refuses exactly the sets it finds damaged, and `kolva-tool backup verify` says the same.
// It reads the bytes itself and trusts none of them.
//
// Damage (faults) is what would make the restore write wrong data or lose records:
//   header file  shorter than its 2408-byte record; FileCount above 50; for a used entry a path
//                length above 40, a stored path that names no file of \WKOLVAD\MIT\, a path
//                stored twice (in any case; the second file would replace the first), the name
//                the restore writes the master record under (STAMM.$$$, restore.h); for an entry
//                with blocks a record size of 0 or above 12288 (setblock.h)
//   data file    fewer whole blocks than the entries name; a block without records (a zeroed
//                sector: its records are lost); a record count or stored length that runs past
//                its block, a stored length above the record size
// Notes are what differs from our writer (setwriter.h) but is restored exactly as stored: a header
// file longer than 2408 bytes (its first record is read), a ProgressDivisor unlike the records'
// (only the progress display reads it), a header flag other than 0 and 1, a record size below 3
// (below 14 for a keyed file) or above 12283, a data file longer than its blocks (the blocks the
// header names are read), and in the blocks trailing zeros kept, fewer than 3 bytes stored, a
// keyed file's header stored with other than 14 bytes, a record appended with fewer than S + 3
// bytes free, a block closed with room for another record. A kind of note in the blocks is named
// once per file, at its first record, with how many more records or blocks of the file show it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backupset.h"

namespace kolva {

// A fault or a note: the file it is in, and what ("entry 2: ..." or "block 3 (entry 1 STAMM.DAT),
// offset 2: ...").
struct SetFault {
  enum class File { kHeader, kData } file;
  std::string what;
};

struct SetCheck {
  std::vector<SetFault> faults;
  std::vector<SetFault> notes;         // deviations from our writer; the set stays sound
  SetHeader header;                    // as decoded; empty when the file is too short
  std::vector<std::uint64_t> records;  // per used entry: records found in its blocks
  // Per block fed, in the data file's order: BlockFingerprint (setblock.h) of its bytes.
  std::vector<std::uint64_t> blockPrints;
  bool Sound() const { return faults.empty(); }
};

SetCheck CheckSet(std::string_view headerFile, std::string_view dataFile);

// The same check for a reader that holds one block at a time (the restore): the header first,
// then the data file's blocks in order, as many as BlocksWanted says, then Finish. CheckSet is
// this checker fed from memory, so the restore and `kolva-tool backup verify` judge a set alike.
class SetChecker {
 public:
  // headerRecord: the header file's first 2408 bytes, or nullptr when it is shorter; the sizes
  // of both files in bytes. A header file of 2408 bytes or more is read by its first record.
  SetChecker(const std::uint8_t* headerRecord, std::uint64_t headerFileSize,
             std::uint64_t dataFileSize);
  ~SetChecker();
  SetChecker(const SetChecker&) = delete;
  SetChecker& operator=(const SetChecker&) = delete;

  // Blocks to feed: those the entries name that the data file holds whole.
  std::uint64_t BlocksWanted() const;
  // The next block (kBlockSize bytes). Its fingerprint is kept (SetCheck::blockPrints).
  void Block(const std::uint8_t* bytes);
  // The verdict, once every wanted block was fed.
  SetCheck Finish();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kolva
