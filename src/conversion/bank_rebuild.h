// The bank file rebuilt from the bank list \WKOLVAD\TDB\bic.txt.
//
// bic.txt, despite its name, holds fixed records of 49 bytes, without header or line ends; the
// number of entries is the file size divided by 49, rounded down (bytes after the last whole entry
// are ignored):
//   OFFSET  SIZE   FIELD
//   0       1+8    bank code
//   9       12     not read here
//   21      1+27   bank name
#pragma once

#include <string_view>

namespace kolva {

inline constexpr std::string_view kBankListPath = "\\WKOLVAD\\TDB\\bic.txt";
inline constexpr int kBankListEntrySize = 49;

// Starts the bank instance, creates empty bank files and adds one bank record per list entry, in
// list order (record numbers 1, 2, ...): status 0, the entry's code and name, in-use flag 0. A code
// that comes again is reported at location 2 and keeps its record without an index entry;
// appending faults are reported at location 1. A missing or unreadable list leaves the bank files
// empty without a report. The list is opened read-only whatever the open mode; IoStatus takes the
// result of its open and of each read. The bank files are closed on return.
void RebuildBankFile();

}  // namespace kolva
