// Discovery of existing installations: the folder \WKOLVAD in the root of drives C to Z.
#pragma once

#include <array>
#include <cstdint>

#include "platform/text.h"

namespace kolva {

constexpr int kMaxFoundDrives = 10;

// Filled by SearchInstallations; the setup window and the drive-choice dialog read them.
extern std::uint8_t FoundDriveCount;                               // 0 .. 10
extern std::array<ShortText<1>, kMaxFoundDrives + 1> FoundDrives;  // positions 1 .. 10 used
extern std::uint8_t ChosenDriveIndex;                              // 1 .. FoundDriveCount; 0 = none

// Looks on drives C to Z, in order, for a root entry named WKOLVAD (any case) that is a folder or a
// plain file and is neither hidden nor system; records at most ten drives. Never opens, reads or
// changes anything and never reports an error; clears the pending result code at the end.
void SearchInstallations();

}  // namespace kolva
