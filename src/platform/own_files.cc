// The identities of the files this process created.
#include "platform/own_files.h"

#include <sys/stat.h>

#include <set>
#include <utility>

#include "platform/drives.h"

namespace kolva {
namespace {

using Identity = std::pair<dev_t, ino_t>;

// A local static is built at the first call, so no start-up order between source files matters.
std::set<Identity>& Created() {
  static std::set<Identity> created;
  return created;
}

}  // namespace

void NoteOwnFile(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0) Created().insert({st.st_dev, st.st_ino});
}

bool IsOwnFile(std::string_view path) {
  ResolvedPath r;
  if (ResolvePath(path, r) != 0 || !r.exists || r.isDir) return false;
  struct stat st;
  // Follows links, so a link to a created file counts as that file.
  if (stat(r.hostPath.c_str(), &st) != 0) return false;
  return Created().contains({st.st_dev, st.st_ino});
}

// Must run before the delete: afterwards stat fails, the identity stays, and a later file reusing
// the inode would match.
void ForgetOwnFile(const std::string& hostPath) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) == 0) Created().erase({st.st_dev, st.st_ino});
}

void ForgetOwnFiles() {
  Created().clear();
}

}  // namespace kolva
