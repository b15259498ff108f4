// One installation per target: the run's hold on its target drive, from the drive check to the end
// of the process, and on the folders it writes, from the moment they exist.
#pragma once

#include "platform/text.h"

namespace kolva {

// Takes the hold on the target drive (the current drive, just accepted). When another setup run
// holds it, shows "Auf Laufwerk X wird KOLVA gerade von einem anderen Setup installiert. Bitte
// starten Sie das Setup erneut, wenn diese Installation beendet ist." in a plain message box and
// ends the process with status 0, before anything is written. The hold does not depend on the
// named mutexes: a run whose mutex folder cannot be used takes it too.
void HoldTargetDriveOrEnd(const ShortText<1>& letter);

// Takes the holds on the product folder \WKOLVAD and the data folder \WKOLVAD\MIT of the current
// drive, as they lie on the host, once they have been made and before anything is written into
// them: another drive whose folders are links to these (or these links to its) is another
// installation's target too. When another setup run holds one of them, the same box as the drive's
// hold, then the process ends with status 0; only the folders have been made.
void HoldTargetFoldersOrEnd(const ShortText<1>& letter);

}  // namespace kolva
