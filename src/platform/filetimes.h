// Modification times of open files, as the run-time library's FileGetDate and FileSetDate give
// them: seconds since 1970 (UTC), the unit the directory search reports (search.h).
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace kolva {

// The modification time of the open file. On a closed file: 103, result 0.
std::int64_t FileGetDate(File& f);

// Sets the modification time of the open file (its access time too). A write after it moves the
// time on again, so a copy sets it once its last byte is written. On a closed file: 103; on a
// write-protected drive: 19.
void FileSetDate(File& f, std::int64_t seconds);

}  // namespace kolva
