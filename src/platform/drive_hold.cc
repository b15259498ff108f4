// The installation's hold on its target drive: a flock on the drive root's host folder.
#include "platform/drive_hold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/drives.h"

namespace kolva {

bool HoldDriveForInstallation(char drive) {
  const DriveProps& props = Drive(drive);
  if (!props.exists) return true;
  int fd = open(props.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // fd stays open: the hold lasts the process
  bool held = errno == EWOULDBLOCK;
  close(fd);
  return !held;
}

}  // namespace kolva
