// FileGetDate and FileSetDate on the host descriptor of an open file.
#include "platform/filetimes.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/drives.h"
#include "platform/errno_map.h"
#include "platform/io_result.h"

namespace kolva {

// Both functions work on the open descriptor, so the file's name plays no part. Success leaves the
// pending code alone, and a result of 0 may also be a real time, so only that code tells a
// failure.
std::int64_t FileGetDate(File& f) {
  if (!f.isOpen()) {
    SetIoFailure(kIoFileNotOpen);
    return 0;
  }
  struct stat st;
  if (fstat(f.fd, &st) != 0) {
    SetIoFailure(ErrnoToIoCode(errno, IoContext::Other));
    return 0;
  }
  return static_cast<std::int64_t>(st.st_mtime);
}

void FileSetDate(File& f, std::int64_t seconds) {
  if (!f.isOpen()) return SetIoFailure(kIoFileNotOpen);
  // Tested before the host call, so a protected drive's file keeps its times.
  if (Drive(f.drive).writeProtected) return SetIoFailure(kIoWriteProtected);
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  if (futimens(f.fd, times) != 0) SetIoFailure(ErrnoToIoCode(errno, IoContext::Other));
}

}  // namespace kolva
