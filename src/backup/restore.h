// The restore of the product's data files from a backup set: the job the restore window runs.
//
// The user picks a set on BackupDrive (setchooser.h); its header names the files, each restored
// under its StoredPath on the current drive from its blocks (setblock.h), one write per record.
// Sets are outside input: before the first file is written the whole set passes the set checker
// (setcheck.h), the one `kolva-tool backup verify` uses: header, stored paths (none may name
// \WKOLVAD\MIT\STAMM.$$$, the restore's own name), every block's counts and lengths, no block
// without records, as many blocks as the entries name. When the setup restores (RestoreFromSetup),
// the set must also hold the master record \WKOLVAD\MIT\STAMM.DAT. A set found unfit, or one that
// cannot be read through, is refused: I 9409 with every file as it was. The check notes a
// fingerprint of each block; a block read again for its records must still have it, so what is
// written is what was judged, whatever another program does to the set meanwhile. Blocks are read
// by copy into the restore's own buffer and decoded there.
//
// No file is written over (setaside.h): the files of the data folder that the set's names match,
// STAMM.DAT and STAMM.$$$ among them, are moved into \WKOLVAD\MITALT.nnn before the first file is
// written, and the set chooser shows even a single set when the data folder holds a file this run
// did not write. Each file is created only where its name was found free just before.
//
// STAMM.DAT is there only over complete data, whenever the run stops: the set's master record is
// written as STAMM.$$$ in its turn, and that file is renamed to the master record's stored path
// after every other file was written and closed. The setup restores only when there is no
// STAMM.DAT it can open, so a restore cut short, even by a crash, is done again by the next run.
//
// Outcomes (RunOk, and the message at the end):
//   restored   every file written: the progress shows 100 %, then I 9415 with the set number and
//              " von Laufwerk " and the drive letter; RunOk true
//   cancelled  the counter file message or the set chooser cancelled, or the set's files could
//              not be opened: I 9408; no data file touched
//   refused    a damaged set, a set without a master record for the setup, a set that cannot be
//              read through, data that cannot be moved aside: I 9409 with help 942, nothing
//              written, nothing deleted (files moved aside that cannot go back: the box below)
//   failed     a file that cannot be created, a block that cannot be read whole or is no longer
//              the one checked, a record that cannot be written, STAMM.DAT that cannot be put in
//              place: I 9409 with help 942; every file of the restore closed. Over a data folder
//              that held none of the set's files, STAMM.DAT and STAMM.$$$ are deleted, so that the
//              product does not start on half-restored data; where the club's files were moved
//              aside, every file the restore wrote is deleted and they are moved back. Files that
//              cannot be moved back stay aside, and a plain box names their folder: "Ihre
//              bisherigen Daten liegen im Ordner C:\WKOLVAD\MITALT.001."
// Fault rules (--fault) see the master record's operations under STAMM.$$$ (create, write,
// close) and the final rename under both names, so a rule for *\STAMM.DAT matches the rename.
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
