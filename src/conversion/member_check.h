// The member files checked before the conversion changes anything, with the keyed record checker
// (keyed_check.h): mitdat.ix2, the index the passes walk, read whole (its header, free chain and
// tree); of mitdat.dat the free chain; and every record mitdat.ix2 leads to must lie inside
// mitdat.dat.
//
// A pass over damaged files would convert some members and skip others for good (an index that
// lost entries, an entry leading past the end of the data file), and a rerun cannot heal that, so
// damaged files are not converted at all. The header's record length of mitdat.dat is not judged
// here: the engine reports another length when it opens the file and converts with its own. The
// status of each member record is not read here (the passes read every record anyway).
#pragma once

#include <string>

namespace kolva {

enum class MemberFiles {
  kSound,       // both files are there and sound
  kAbsent,      // neither file exists (result 2): there are no members to convert
  kUnreadable,  // a file could not be opened or read (reported at its open location)
  kDamaged,     // a file is missing or breaks its format
};

struct MemberFilesCheck {
  MemberFiles state = MemberFiles::kSound;
  // kDamaged: what is damaged, naming the file (code page 1252), to follow "beschädigt: ".
  std::string damage;
};

// Reads both files with the program-wide open mode left as it is (they are opened for reading).
MemberFilesCheck CheckMemberFiles();

}  // namespace kolva
