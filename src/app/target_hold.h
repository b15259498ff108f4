// One installation per target drive: the run's hold on its target, from the drive check to the end
// of the process.
#pragma once

#include "platform/text.h"

namespace kolva {

// Takes the hold on the target drive (the current drive, just accepted). When another setup run
// holds it, shows "Auf Laufwerk X wird KOLVA gerade von einem anderen Setup installiert. Bitte
// starten Sie das Setup erneut, wenn diese Installation beendet ist." in a plain message box and
// ends the process with status 0, before anything is written. The hold does not depend on the
// named mutexes: a run whose mutex folder cannot be used takes it too.
void HoldTargetDriveOrEnd(const ShortText<1>& letter);

}  // namespace kolva
