// The member files checked before the conversion changes anything, with the keyed record checker
// (keyed_check.h): mitdat.ix2, the index the passes walk, read whole (its header, free chain and
// tree); of mitdat.dat the free chain; and every record mitdat.ix2 leads to must lie inside
// mitdat.dat.
//
// A pass over damaged files would convert some members and skip others for good (an index that
// lost entries, an entry leading past the end of the data file, members beside a missing
// mitdat.ix2), and a rerun cannot heal that, so damaged files are not converted at all. What the
// passes read correctly is sound, though it differs from the files this program writes (the
// checker's notes): bytes past the last whole record, a free count beside an empty free chain, a
// header record length unlike the file's (the engine reports it on opening, 1003 or 1004, and
// reads the file with its own). The status of each member record is not read here (the passes
// read every record anyway). What is damaged, `kolva-tool inspect keyed` tells; the user is told
// only that the member data are damaged.
#pragma once

#include <cstdint>

namespace kolva {

enum class MemberFiles {
  kSound,       // both files are there and sound
  kNoMembers,   // neither file exists, or one is missing and the other holds no member
  kUnreadable,  // a file could not be opened or read (reported at its open location)
  kDamaged,     // a file is missing beside members, or breaks its format
};

struct MemberFilesCheck {
  MemberFiles state = MemberFiles::kSound;
  // kNoMembers: the first open of the passes that fails (mitdat.dat, .ix1, .ix2, .ix3 in turn):
  // its report location and result code.
  std::int32_t failedOpenLocation = 0;
  std::uint16_t failedOpenCode = 0;
};

// Reads both files with the program-wide open mode left as it is (they are opened for reading).
MemberFilesCheck CheckMemberFiles();

}  // namespace kolva
