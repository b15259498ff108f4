// Keeping the product's data that a restore would replace.
//
// The setup restores whenever the master record \WKOLVAD\MIT\STAMM.DAT cannot be opened. On a
// first installation the data folder is empty; with the product's data files still there (the
// master record deleted, or a link that leads nowhere) a restore would replace a club's data with
// those of the set, the seed set's demo members most likely. So when the data folder holds data,
// the set chooser asks even for a single set, and before the first file of the chosen (and sound)
// set is written, the files it replaces, and STAMM.DAT if it is there, are moved into a folder of
// their own: \WKOLVAD\MITALT.nnn, nnn the first of 001 to 999 that does not exist yet, so that
// every such restore keeps its own. The product never reads these folders; its data stay in
// \WKOLVAD\MIT.
//
// The data folder holds data when it holds a plain file and no STAMM.$$$: that file is the
// restore's own (restore.h); beside it lie the files of a restore cut short, which the next
// restore writes again. A folder whose search fails (other than finding nothing) counts as
// holding data, so that the user is asked.
#pragma once

#include <string>

#include "backup/backupset.h"

namespace kolva {

inline constexpr std::string_view kKeptDataFolderStem = "\\WKOLVAD\\MITALT.";
inline constexpr int kMaxKeptDataFolders = 999;

bool DataFolderHoldsData();

// Moves the data files that header's used entries name, and STAMM.DAT, from the data folder into
// a new folder (its path in folder; nothing is made when none of them is there). True when every
// one was moved; on a failure the ones moved are moved back, as far as that goes, and false. No
// result code is left pending.
bool SetAsideReplacedFiles(const SetHeader& header, std::string& folder);

}  // namespace kolva
