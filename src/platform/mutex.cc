// Named mutexes as lock files held by an exclusive flock.
//
// A handle is the lock file's descriptor plus one, so that 0 stays "no handle". A name is used as
// the file's name with '/' and '\\' replaced by '_' (code page 1252 converted to UTF-8).
#include "platform/mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/cp1252.h"
#include "platform/errno_map.h"

namespace kolva {
namespace {

std::string g_dir;
std::uint32_t g_lastError = 0;

}  // namespace

void SetMutexDir(const std::string& dir) {
  g_dir = dir;
}

std::string MutexDir() {
  if (!g_dir.empty()) return g_dir;
  if (const char* env = std::getenv("KOLVA_MUTEX_DIR"); env && *env) return env;
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  return std::string(run && *run ? run : "/tmp") + "/kolva-mutex-" + std::to_string(getuid());
}

int CreateNamedMutex(std::string_view name) {
  std::string dir = MutexDir();
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    g_lastError = static_cast<std::uint32_t>(ErrnoToIoCode(errno, IoContext::Other));
    return 0;
  }
  std::string file(name);
  for (char& c : file)
    if (c == '/' || c == '\\') c = '_';
  std::string path = dir + "/" + Cp1252ToUtf8(file);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    g_lastError = static_cast<std::uint32_t>(ErrnoToIoCode(errno, IoContext::Other));
    return 0;
  }
  // Like the original, the handle is valid either way; only the last error tells who was first.
  g_lastError = 0;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    g_lastError = errno == EWOULDBLOCK
                      ? kErrorAlreadyExists
                      : static_cast<std::uint32_t>(ErrnoToIoCode(errno, IoContext::Other));
  return fd + 1;
}

std::uint32_t LastError() {
  return g_lastError;
}

void CloseNamedMutex(int handle) {
  if (handle > 0) close(handle - 1);
}

}  // namespace kolva
