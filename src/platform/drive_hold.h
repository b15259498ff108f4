// The hold of one installation on its target drive: while a setup installs onto a drive, no other
// setup run installs onto it.
//
// The hold is an exclusive flock on the host folder of the drive's root, taken without waiting and
// kept, close-on-exec, for the rest of the process; a killed holder releases it. Drives whose
// entries lead to the same folder share one hold. So `flock DRIVEROOT sleep 60` stands for an
// installation running on that drive.
#pragma once

namespace kolva {

// Takes the hold on the drive ('C'..'Z'). False when another process holds it; true when taken, and
// also when it cannot be asked (no such drive, a root folder that cannot be opened), so that a run
// is never refused for a reason other than another installation.
bool HoldDriveForInstallation(char drive);

}  // namespace kolva
