// The bank file rebuilt from the bank list \WKOLVAD\TDB\bic.txt (its format: bank_list.h).
#pragma once

#include <cstdint>

#include "conversion/bank_list.h"

namespace kolva {

// Location of a bank list that could not be opened or of an entry that could not be read.
inline constexpr std::int32_t kBankListReadLoc = 3;

// Starts the bank instance, creates empty bank files and adds one bank record per list entry, in
// list order (record numbers 1, 2, ...): status 0, the entry's code and name, in-use flag 0. A code
// that comes again is reported at location 2 and keeps its record without an index entry. A
// missing list (result 2) leaves the bank files empty without a report. The list is opened
// read-only whatever the open mode; IoStatus takes the result of its open and of each read. The
// bank files are closed on return.
// Returns false when the bank files do not hold the whole list: they could not be created, an
// append or insertion failed (reported at location 1 or 2, or at the engine's location), a write
// of the bank files was lost (closing them included), the list could not be opened (reported at
// kBankListReadLoc), or an entry could not be read twice in a row (reported there, nothing added
// for it). Nothing more is added after the first such fault, so that a lasting fault is reported
// once and not for every entry.
bool RebuildBankFile();

}  // namespace kolva
