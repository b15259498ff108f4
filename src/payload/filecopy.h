// Copying single files, and the installation's documents and seed backup step.
#pragma once

#include <cstddef>
#include <string_view>

namespace kolva {

inline constexpr std::size_t kCopyPathMax = 80;       // longer paths are cut to this many bytes
inline constexpr std::size_t kCopyBufferSize = 4096;  // also the space kept in reserve
inline constexpr std::string_view kBackupFolder = "\\WSICH-KOLVAD";
inline constexpr std::string_view kSeedBackupPrefix = "MIT";
inline constexpr std::string_view kSeedHeaderName = "00000.W01";  // after the prefix
inline constexpr std::string_view kSeedDataName = "00000.001";

// Copies source to target (both cut to 80 bytes; without a drive letter they lie on the current
// drive), replacing an existing target. Refuses to start unless the current drive (whatever
// drive the target names) has the source's size plus 4096 bytes free. True only when the whole
// file was copied; a whole copy takes the source's modification time, a copy that fails half-way
// leaves the partial target with the time of its last write. IoStatus holds the result
// of the last open (source or target); no result is left pending.
bool CopyOneFile(std::string_view source, std::string_view target);

// After the program files: copies the four documents from SetupSourceDir to "\WKOLVAD\", and,
// when the medium holds the seed backup's header file, both files of backup set 0 to
// "C:\WSICH-KOLVAD" (created when missing). Every copy is optional: failures are not reported.
void CopyDocumentsAndSeedBackup();

}  // namespace kolva
