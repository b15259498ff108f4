// The sharing marks between the program's processes: one registry entry per host file this process
// has open, holding the descriptor that carries the process's marks on it.
//
// Invariant: an entry exists exactly while handles > 0; its lockFd (when not -1) holds a read lock
// on kOpenByte, and a write lock on kWriteByte exactly while writers > 0. The layer runs on one
// thread, so a cut's or a delete's write lock on kOpenByte lasts from its begin to its done with
// nothing of this process in between.
#include "platform/share_locks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/io_result.h"

namespace kolva {
namespace {

constexpr off_t kOpenByte = 0x7fff'ffff'ffff'0000;
constexpr off_t kWriteByte = kOpenByte + 1;
constexpr int kWaitTries = 1000;
constexpr useconds_t kWaitStepMicroseconds = 1000;

struct Entry {
  dev_t dev = 0;
  ino_t ino = 0;
  int lockFd = -1;  // a descriptor of its own, read and write where the file allows it
  int handles = 0;
  int writers = 0;
};

std::vector<Entry> g_entries;

// The delete in progress: the descriptor whose write lock holds the file, and whether it is a
// descriptor of the delete's own (closed at its done) or an entry's (its lock lowered again).
int g_deleteFd = -1;
bool g_deleteOwnFd = false;

enum class LockResult { kDone, kHeld, kUnsupported };

// Whether the lock that keeps a lock of type at the byte at out is another process's cut or delete
// mark (a write lock on kOpenByte alone), not a lock of an outside program (which reaches over
// more than that byte: a lock of the whole file).
bool HeldByACut(int fd, short type, off_t at) {
  struct flock l = {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = at;
  l.l_len = 1;
  return fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type == F_WRLCK && l.l_start == kOpenByte &&
         l.l_len == 1;
}

// With waitForCut, a lock held by another process of the program for the moment of a cut or a
// delete is tried again for up to about a second. A lock of a program outside the system (a
// record lock over the whole file) is never waited for: it gives kHeld at once.
LockResult Lock(int fd, short type, off_t at, bool waitForCut) {
  struct flock l = {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = at;
  l.l_len = 1;
  for (int tries = 0;;) {
    if (fcntl(fd, F_OFD_SETLK, &l) == 0) return LockResult::kDone;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EACCES) return LockResult::kUnsupported;
    if (!waitForCut || ++tries > kWaitTries || !HeldByACut(fd, type, at)) return LockResult::kHeld;
    usleep(kWaitStepMicroseconds);
  }
}

// Whether another description holds a lock on the byte that a write lock there would meet.
bool OtherHolds(int fd, off_t at) {
  struct flock l = {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = at;
  l.l_len = 1;
  return fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

// The write lock on kOpenByte through fd: kDone, or kHeld when another process has the file open.
// A descriptor that may not carry a write lock (read-only) is asked instead: the answer is then
// not held against a later open, which these files do not meet in practice.
LockResult HoldAgainstOpens(int fd) {
  LockResult r = Lock(fd, F_WRLCK, kOpenByte, false);
  if (r == LockResult::kUnsupported) return OtherHolds(fd, kOpenByte) ? LockResult::kHeld : r;
  return r;
}

Entry* Find(dev_t dev, ino_t ino) {
  for (Entry& e : g_entries)
    if (e.dev == dev && e.ino == ino) return &e;
  return nullptr;
}

Entry* FindFd(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? Find(st.st_dev, st.st_ino) : nullptr;
}

Entry* FindPath(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 ? Find(st.st_dev, st.st_ino) : nullptr;
}

// A descriptor of its own for the file open on fd (a new open file description, so that the marks
// outlive the handle that made them).
int OwnDescriptor(int fd) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  int own = open(self.c_str(), O_RDWR | O_CLOEXEC);
  if (own < 0) own = open(self.c_str(), O_RDONLY | O_CLOEXEC);
  return own;
}

void Drop(Entry* e) {
  if (e->lockFd >= 0) close(e->lockFd);
  *e = g_entries.back();
  g_entries.pop_back();
}

}  // namespace

int ShareBegin(int fd, bool forWriting) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return kIoOk;
  Entry* e = Find(st.st_dev, st.st_ino);
  if (!e) {
    Entry fresh;
    fresh.dev = st.st_dev;
    fresh.ino = st.st_ino;
    fresh.lockFd = OwnDescriptor(fd);
    // Waits while another process of the program cuts or deletes the file. Held past that, by
    // an outside program's write lock of the whole file (or a cut that lasts), every open is
    // refused, as for an exclusive flock.
    if (fresh.lockFd >= 0) {
      LockResult opened = Lock(fresh.lockFd, F_RDLCK, kOpenByte, true);
      if (opened == LockResult::kHeld) {
        close(fresh.lockFd);
        return kIoSharingViolation;
      }
      if (opened == LockResult::kUnsupported) {
        close(fresh.lockFd);
        fresh.lockFd = -1;
      }
    }
    g_entries.push_back(fresh);
    e = &g_entries.back();
  }
  if (forWriting && e->writers == 0 && e->lockFd >= 0 &&
      Lock(e->lockFd, F_WRLCK, kWriteByte, false) == LockResult::kHeld) {
    if (e->handles == 0) Drop(e);
    return kIoSharingViolation;
  }
  ++e->handles;
  if (forWriting) ++e->writers;
  return kIoOk;
}

void ShareEnd(int fd, bool forWriting) {
  Entry* e = FindFd(fd);
  if (!e) return;
  if (forWriting && --e->writers == 0 && e->lockFd >= 0)
    Lock(e->lockFd, F_UNLCK, kWriteByte, false);
  if (--e->handles == 0) Drop(e);
}

int ShareCutBegin(int fd) {
  Entry* e = FindFd(fd);
  if (!e || e->lockFd < 0) return kIoOk;
  return HoldAgainstOpens(e->lockFd) == LockResult::kHeld ? kIoSharingViolation : kIoOk;
}

void ShareCutDone(int fd) {
  Entry* e = FindFd(fd);
  if (e && e->lockFd >= 0) Lock(e->lockFd, F_RDLCK, kOpenByte, false);
}

int ShareHeldByOther(const std::string& hostPath, bool anyUse) {
  const off_t at = anyUse ? kOpenByte : kWriteByte;
  if (Entry* e = FindPath(hostPath))
    return e->lockFd >= 0 && OtherHolds(e->lockFd, at) ? kIoSharingViolation : kIoOk;
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return kIoOk;
  bool held = OtherHolds(fd, at);
  close(fd);
  return held ? kIoSharingViolation : kIoOk;
}

int ShareDeleteBegin(const std::string& hostPath) {
  g_deleteFd = -1;
  g_deleteOwnFd = false;
  int fd = -1;
  if (Entry* e = FindPath(hostPath)) {
    fd = e->lockFd;
  } else {
    fd = open(hostPath.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    g_deleteOwnFd = fd >= 0;
  }
  if (fd < 0) return kIoOk;
  if (HoldAgainstOpens(fd) == LockResult::kHeld) {
    if (g_deleteOwnFd) close(fd);
    g_deleteOwnFd = false;
    return kIoSharingViolation;
  }
  g_deleteFd = fd;
  return kIoOk;
}

void ShareDeleteDone() {
  if (g_deleteFd < 0) return;
  if (g_deleteOwnFd)
    close(g_deleteFd);
  else
    Lock(g_deleteFd, F_RDLCK, kOpenByte, false);
  g_deleteFd = -1;
  g_deleteOwnFd = false;
}

}  // namespace kolva
