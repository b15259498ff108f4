// The restore of the product's data files from a backup set: the job the restore window runs.
//
// The user picks a set on BackupDrive (setchooser.h); its header names the files, each restored
// under its StoredPath on the current drive from its blocks (setblock.h), one write per record.
// Sets are outside input: before the first file is written the header must hold at most 50
// entries, each with a stored path that names a file of \WKOLVAD\MIT\ and, when it has blocks, a
// record size a block can hold, and the set data file must hold every block the entries name.
// Each block is checked before its records are written: a count or length that runs past the
// block or a length above the record size stops the restore, and no record of that block is
// written. Such a set fails as any failed restore does. A set that names \WKOLVAD\MIT\STAMM.$$$
// is refused the same way: that name is the restore's own.
//
// STAMM.DAT is there only over complete data, whenever the run stops: an existing STAMM.DAT is
// deleted before the first file is written, the set's master record is written as STAMM.$$$ in
// its turn, and that file is renamed to the master record's stored path after every other file
// was written and closed. The setup restores only when there is no STAMM.DAT, so a restore cut
// short, even by a crash, is done again by the next run.
//
// Outcomes (RunOk, and the message at the end):
//   restored   every file written: the progress shows 100 %, then I 9415 with the set number and
//              " von Laufwerk " and the drive letter; RunOk true
//   cancelled  the counter file message or the set chooser cancelled, or the set's files could
//              not be opened: I 9408; no data file touched
//   failed     a damaged set, a file that cannot be created, a block that cannot be read whole,
//              a record that cannot be written, STAMM.DAT that cannot be deleted or put in place:
//              I 9409 with help 942; every file of the restore closed and STAMM.DAT and
//              STAMM.$$$ deleted, so that the product does not start on half-restored data
// Existing files are opened read-only during the restore and read-write again afterwards. The
// counter file \WKOLVAD\ss.dat is only ever recreated (24 zero bytes) when it is missing or
// unreadable: silently when RestoreFromSetup is set, else after I 9407 (Cancel offered).
#pragma once

#include <cstdint>

#include "shared/fatal.h"  // Procedure

namespace kolva {

// Help topic of a failed restore.
inline constexpr std::uint16_t kRestoreFailedHelp = 942;

// Restores the product's data files from a set the user picks, advancing the window's progress
// through ProgressStep. RunOk afterwards: true when every file was restored.
void RestoreBackup();

// The program frame's cursor routines, shown from the start of the file loop to the report; the
// application installs them (until then the restore shows no cursor).
void SetRestoreCursorProcs(Procedure showWait, Procedure showNormal);

}  // namespace kolva
