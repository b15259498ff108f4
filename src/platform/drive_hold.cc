// The installation's holds: flocks on the host folders of the drive root and of the folders the
// installation writes.
#include "platform/drive_hold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "platform/drives.h"

namespace kolva {
namespace {

// The folders this process holds, by device and inode: a folder reached again through another
// path is held already (a second flock of this process on it would refuse the process itself).
std::vector<std::pair<dev_t, ino_t>>& HeldFolders() {
  static std::vector<std::pair<dev_t, ino_t>> held;
  return held;
}

bool HoldHostFolder(const std::string& hostPath) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    close(fd);
    return true;
  }
  for (const auto& [dev, ino] : HeldFolders())
    if (dev == st.st_dev && ino == st.st_ino) {
      close(fd);
      return true;
    }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {  // fd stays open: the hold lasts the process
    HeldFolders().emplace_back(st.st_dev, st.st_ino);
    return true;
  }
  bool held = errno == EWOULDBLOCK;
  close(fd);
  return !held;
}

}  // namespace

bool HoldDriveForInstallation(char drive) {
  const DriveProps& props = Drive(drive);
  if (!props.exists) return true;
  return HoldHostFolder(props.root);
}

bool HoldFolderForInstallation(std::string_view path) {
  ResolvedPath resolved;
  if (ResolvePath(path, resolved) != 0 || !resolved.exists || !resolved.isDir) return true;
  return HoldHostFolder(resolved.hostPath);
}

}  // namespace kolva
