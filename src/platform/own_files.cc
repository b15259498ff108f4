// The identities of the files this process created.
#include "platform/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <set>
#include <tuple>

#include "platform/drives.h"

namespace kolva {
namespace {

// Device and inode name a file while it exists; its birth time, where the host keeps one, tells
// a file that took over the inode of one deleted since apart from it.
using Identity = std::tuple<std::uint64_t, std::uint64_t, std::int64_t, std::uint32_t>;

bool IdentityOf(int dirFd, const char* path, int flags, Identity& id) {
  struct statx st;
  if (statx(dirFd, path, flags, STATX_INO | STATX_BTIME, &st) != 0) return false;
  const bool born = (st.stx_mask & STATX_BTIME) != 0;
  id = {(static_cast<std::uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor, st.stx_ino,
        born ? st.stx_btime.tv_sec : 0, born ? st.stx_btime.tv_nsec : 0};
  return true;
}

std::set<Identity>& Created() {
  static std::set<Identity> created;
  return created;
}

}  // namespace

void NoteOwnFile(int fd) {
  Identity id;
  if (IdentityOf(fd, "", AT_EMPTY_PATH, id)) Created().insert(id);
}

bool IsOwnFile(std::string_view path) {
  ResolvedPath r;
  if (ResolvePath(path, r) != 0 || !r.exists || r.isDir) return false;
  Identity id;
  return IdentityOf(AT_FDCWD, r.hostPath.c_str(), 0, id) && Created().contains(id);
}

void ForgetOwnFile(const std::string& hostPath) {
  Identity id;
  if (IdentityOf(AT_FDCWD, hostPath.c_str(), 0, id)) Created().erase(id);
}

void ForgetOwnFiles() {
  Created().clear();
}

}  // namespace kolva
