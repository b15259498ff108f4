// The program frame: the start checks the product's shared units expect, and the orderly end.
#pragma once

#include <cstdint>
#include <string_view>

namespace kolva {

// The free space the setup and the program frame require, in units of 1,000,000 bytes.
inline constexpr std::int64_t kBytesPerMegabyte = 1'000'000;
inline constexpr std::int32_t kRequiredMegabytes = 20;
inline constexpr std::int64_t kRequiredFreeBytes = kRequiredMegabytes * kBytesPerMegabyte;

// Registers exitHandler (SetExitHandler), checks that \WKOLVAD exists on the current drive
// (ProgramDrive), loads the message catalogue from \WKOLVAD\TDB, resets the shared settings and
// checks that kRequiredFreeBytes are free. RunOk true when all passed; otherwise false with the
// reason already shown.
void StartProgramFrame(void (*exitHandler)());

// Deletes the list files \WKOLVAD\bbb1 to bbb100 and the scratch file, shows the closing screen
// titled with the first 80 characters of title for two seconds and ends the process at once with
// status 0: no exit procedure runs, the exit handler included.
[[noreturn]] void EndProgram(std::string_view title);

// Deletes ProgramDrive + "\WKOLVAD\ddd" if it exists; results are cleared and ignored.
void RemoveScratchText();

void ShowWaitCursor();
void ShowNormalCursor();

}  // namespace kolva
