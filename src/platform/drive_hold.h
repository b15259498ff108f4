// The hold of one installation on what it writes: while a setup installs onto a drive, or into a
// product folder or data folder, no other setup run installs there.
//
// A hold is an exclusive flock on a host folder, taken without waiting and kept, close-on-exec, for
// the rest of the process; a killed holder releases it. The lock belongs to the folder itself, not
// to the way it was reached, so drives whose entries lead to the same folder share one hold, and so
// do two drives' product or data folders when one is a link to the other (E:\WKOLVAD\MIT a link to
// C:\WKOLVAD\MIT). So `flock DRIVEROOT sleep 60` stands for an installation running on that drive,
// and `flock FOLDER sleep 60` for one writing into that folder.
#pragma once

#include <string_view>

namespace kolva {

// Takes the hold on the drive ('C'..'Z'). False when another process holds it; true when taken, and
// also when it cannot be asked (no such drive, a root folder that cannot be opened), so that a run
// is never refused for a reason other than another installation.
bool HoldDriveForInstallation(char drive);

// Takes the hold on a folder (a Windows path on the drive map), as it lies on the host. The same
// results as the drive's hold: false only when another process holds it; a folder this process
// holds already (through another path) counts as taken.
bool HoldFolderForInstallation(std::string_view path);

}  // namespace kolva
