// Shared mappings of record files, and the bus-error guard of the copies through them.
//
// A record file open for reading is mapped into memory, MAP_SHARED from offset 0, at its first
// transfer, so that a record inside the mapped part costs a copy instead of a system call. A store
// into a shared mapping is in the file at once: every other handle and process reads it at once,
// and the page cache writes it back as it does pwrite's data. One process-wide table, indexed by
// descriptor, holds the mapping of each handle; the file layer runs on one thread.
//
// Invariant of a mapping that is not stale:
//   - the host file is at least inFile bytes long, so no byte of [0, inFile) faults;
//   - every block of [0, reserved) is allocated on the host (reserved <= inFile), so a store there
//     takes no new space and cannot meet a full disk (no SIGBUS): ENOSPC is only ever met by a
//     pwrite or fallocate;
//   - capacity bytes from offset 0 are mapped; only [0, min(inFile, capacity)) is ever touched.
// Reads go through the mapping inside [0, inFile), writes inside [0, reserved); everything else
// goes through pread/pwrite, and the bytes such a call transfers extend inFile (and reserved when
// they join it). Bytes appended by others lie past inFile and are read with pread. Every change of
// a file's size this process makes other than by writing marks every mapping of that file stale
// (FileSizeChanges); a stale mapping is built again from the file's size before its next use.
// Another process of the program never shortens a file this one has open (share_locks.h). A
// program outside the system still may: a copy through the mapping then meets SIGBUS, which the
// guard turns into a failed copy, marking the mapping stale (MarkCut); the transfer at hand then
// goes through pread/pwrite, so the caller gets the plain outcome at that offset.
//
// The guard: while a guarded copy runs, the SIGBUS handler answers a bus error at an address the
// kernel reports as past the end of a mapped file (BUS_ADRERR) by mapping a private page of zeros
// over the page touched; when the handler returns, the touch runs again and succeeds, and the copy
// sees that it met a cut. No jump leaves the copy, so a guard costs a few loads and stores. Its
// flags are the thread's own, changed only by it and by the handler interrupting it: a bus error
// is raised on the thread that touched the page, so a guard answers only for its own thread.
#include "platform/file_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kolva {
namespace {

// ---- The switch

bool MappingAtStart() {
  const char* env = std::getenv("KOLVA_FILE_MAPPING");
  return !(env && std::strcmp(env, "off") == 0);
}

const bool g_atStart = MappingAtStart();
bool g_on = g_atStart;

// ---- The guard

std::atomic<bool> g_installed{false};
thread_local constinit std::atomic<bool> g_guarding{false};
thread_local constinit std::atomic<bool> g_cut{false};
struct sigaction g_previous;
std::uintptr_t g_pageSize = 4096;

void MarkCut(const void* page);

// Puts a page of zeros in place of the cut page at address; false when it cannot. A page of zeros
// never faults, so the touch that ran again goes on, at most one page further.
bool PutZeroPage(const void* address) {
  const std::uintptr_t page = reinterpret_cast<std::uintptr_t>(address) & ~(g_pageSize - 1);
  if (page == 0) return false;
  MarkCut(reinterpret_cast<const void*>(page));
  // mmap is a plain system call here, safe to make in the handler.
  void* put = mmap(reinterpret_cast<void*>(page), g_pageSize, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  if (put == MAP_FAILED) return false;
  g_cut.store(true, std::memory_order_relaxed);
  return true;
}

void OnBusError(int sig, siginfo_t* info, void* context) {
  if (g_guarding.load(std::memory_order_relaxed) && info && info->si_code == BUS_ADRERR &&
      PutZeroPage(info->si_addr))
    return;
  // Not a cut met by a guard: what would have happened without this handler.
  if (g_previous.sa_flags & SA_SIGINFO) {
    g_previous.sa_sigaction(sig, info, context);
  } else if (g_previous.sa_handler != SIG_IGN && g_previous.sa_handler != SIG_DFL) {
    g_previous.sa_handler(sig);
  } else {
    signal(SIGBUS, SIG_DFL);
    raise(SIGBUS);
  }
}

// Once per process: installed a second time, the handler would take itself for the one that was
// there before and call itself for a bus error outside a guard.
bool InstallHandler() {
  g_pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  struct sigaction sa = {};
  sa.sa_sigaction = OnBusError;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  return sigaction(SIGBUS, &sa, &g_previous) == 0;
}

[[gnu::noinline]] void Install() {
  static const bool installed = InstallHandler();
  (void)installed;
  g_installed.store(true, std::memory_order_relaxed);
}

inline void BeginGuard() {
  if (!g_installed.load(std::memory_order_relaxed)) Install();
  g_cut.store(false, std::memory_order_relaxed);
  g_guarding.store(true, std::memory_order_relaxed);
  // The guarded loads and stores stay between the two fences.
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// True when the guarded code met a cut.
inline bool EndGuard() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_guarding.store(false, std::memory_order_relaxed);
  return g_cut.load(std::memory_order_relaxed);
}

inline bool Copy(void* to, const void* from, std::size_t n) {
  BeginGuard();
  std::memcpy(to, from, n);
  return !EndGuard();
}

// Copy out of a mapping that leaves to as it was when the file was cut before the copy: the page
// of the last byte is touched first (at the copy's first byte when that lies on the same page),
// and a cut removes the end of a file, so when that page lies inside the file every page before it
// does. Only a cut between that touch and the copy puts zeros in to.
inline bool CopyOut(char* to, const char* from, std::size_t n) {
  if (n == 0) return true;
  BeginGuard();
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(from + n - 1) & ~(g_pageSize - 1);
  (void)*static_cast<const volatile char*>(std::max(from, reinterpret_cast<const char*>(last)));
  if (!g_cut.load(std::memory_order_relaxed)) std::memcpy(to, from, n);
  return !EndGuard();
}

// ---- The mappings

struct Mapping {
  char* base = nullptr;       // nullptr: not mapped (yet)
  std::int64_t capacity = 0;  // bytes mapped
  std::int64_t inFile = 0;    // [0, inFile) lies inside the host file
  std::int64_t reserved = 0;  // [0, reserved) has its blocks allocated
  dev_t dev = 0;              // the host file mapped
  ino_t ino = 0;
  bool stale = false;      // its size was changed through another path: map afresh
  bool refused = false;    // the file cannot be mapped: pread/pwrite for this handle
  bool noReserve = false;  // fallocate failed: writes keep pwrite
};

constexpr std::int64_t kLeastCapacity = 256 * 1024;

std::vector<Mapping> g_mappings;  // by descriptor

std::int64_t PageRound(std::int64_t bytes) {
  static const std::int64_t page = sysconf(_SC_PAGESIZE);
  return (bytes + page - 1) / page * page;
}

void Unmap(Mapping& m) {
  if (m.base) munmap(m.base, static_cast<std::size_t>(m.capacity));
  m = Mapping{};
}

// A page of a mapping was found past the end of its host file (a program outside the system cut
// the file): that mapping is built again from the file's size before its next use. Runs inside the
// SIGBUS handler, interrupting a guarded copy, never a change of this table; the guard's fences
// keep the flag's store visible to the code after it.
void MarkCut(const void* page) {
  const char* at = static_cast<const char*>(page);
  for (Mapping& m : g_mappings)
    if (m.base && at >= m.base && at < m.base + m.capacity) m.stale = true;
}

// Maps the file afresh from its current size; false (and refused) when it cannot be mapped.
bool MapFile(int fd, MapUse use, Mapping& m) {
  Unmap(m);
  struct stat st;
  void* p = MAP_FAILED;
  std::int64_t capacity = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    capacity = PageRound(std::max<std::int64_t>(2 * st.st_size, kLeastCapacity));
    p = mmap(nullptr, static_cast<std::size_t>(capacity),
             PROT_READ | (use == MapUse::kReadWrite ? PROT_WRITE : 0), MAP_SHARED, fd, 0);
  }
  if (p == MAP_FAILED) {
    m.refused = true;
    return false;
  }
  m.base = static_cast<char*>(p);
  m.capacity = capacity;
  m.inFile = st.st_size;
  m.dev = st.st_dev;
  m.ino = st.st_ino;
  return true;
}

// The mapping of fd when it is in place and not stale, else nullptr.
inline Mapping* Current(int fd) {
  if (static_cast<std::size_t>(fd) >= g_mappings.size()) return nullptr;
  Mapping& m = g_mappings[fd];
  return m.base && !m.stale ? &m : nullptr;
}

// The mapping through which bytes [0, end) of the file on fd may be read (or written), made or
// grown as needed; nullptr when they must go through pread/pwrite.
char* MappedUpTo(int fd, MapUse use, std::int64_t end, bool write) {
  if (!g_on || use == MapUse::kNever) return nullptr;
  if (static_cast<std::size_t>(fd) >= g_mappings.size()) g_mappings.resize(fd + 1);
  Mapping& m = g_mappings[fd];
  if (m.refused) return nullptr;
  if ((!m.base || m.stale) && !MapFile(fd, use, m)) return nullptr;
  if (end > m.inFile) return nullptr;
  if (write && end > m.reserved) {
    if (m.noReserve) return nullptr;
    // Never past the host file's end: a program outside the system may have cut the file, and a
    // store there must meet the cut, not a file grown back to its old size.
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, m.reserved, m.inFile - m.reserved) != 0) {
      m.noReserve = true;
      return nullptr;
    }
    m.reserved = m.inFile;
  }
  if (end > m.capacity) {
    std::int64_t capacity = PageRound(std::max(2 * m.capacity, m.inFile));
    void* p = mremap(m.base, static_cast<std::size_t>(m.capacity),
                     static_cast<std::size_t>(capacity), MREMAP_MAYMOVE);
    if (p == MAP_FAILED) return nullptr;
    m.base = static_cast<char*>(p);
    m.capacity = capacity;
  }
  return m.base;
}

// Bytes [pos, pos + n) were just read from or written to the file with a system call: the file
// holds them, and written ones joining the reserved part extend it.
void NoteTransferred(int fd, std::int64_t pos, std::int64_t n, bool written) {
  Mapping* m = n > 0 ? Current(fd) : nullptr;
  if (!m) return;
  m->inFile = std::max(m->inFile, pos + n);
  if (written && pos <= m->reserved) m->reserved = std::max(m->reserved, pos + n);
}

std::int64_t PlainRead(int fd, char* p, std::int64_t bytes, std::int64_t pos, int* err) {
  std::int64_t got = 0;
  while (got < bytes) {
    ssize_t n = pread(fd, p + got, static_cast<std::size_t>(bytes - got), pos + got);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      break;
    }
    if (n == 0) break;
    got += n;
  }
  return got;
}

std::int64_t PlainWrite(int fd, const char* p, std::int64_t bytes, std::int64_t pos, int* err) {
  std::int64_t put = 0;
  while (put < bytes) {
    ssize_t n = pwrite(fd, p + put, static_cast<std::size_t>(bytes - put), pos + put);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      break;
    }
    if (n == 0) break;
    put += n;
  }
  return put;
}

// ReadFileBytes past its common case.
[[gnu::noinline]] std::int64_t ReadSlow(int fd, MapUse use, char* to, std::int64_t pos,
                                        std::int64_t bytes, int* err) {
  if (const char* base = MappedUpTo(fd, use, pos + bytes, false)) {
    if (CopyOut(to, base + pos, static_cast<std::size_t>(bytes))) return bytes;
  }
  std::int64_t got = PlainRead(fd, to, bytes, pos, err);
  NoteTransferred(fd, pos, got, false);
  return got;
}

// WriteFileBytes past its common cases (or after a copy that met a cut: the mapping is stale then,
// and built again from the file's size, which the bytes pass).
[[gnu::noinline]] std::int64_t WriteSlow(int fd, MapUse use, const char* from, std::int64_t pos,
                                         std::int64_t bytes, int* err) {
  char* base = MappedUpTo(fd, use, pos + bytes, true);
  if (base && Copy(base + pos, from, static_cast<std::size_t>(bytes))) return bytes;
  std::int64_t put = PlainWrite(fd, from, bytes, pos, err);
  NoteTransferred(fd, pos, put, true);
  return put;
}

}  // namespace

bool FileMappingOn() {
  return g_on;
}

void SetFileMapping(bool on) {
  for (Mapping& m : g_mappings) Unmap(m);
  g_on = on;
}

void ResetFileMapping() {
  SetFileMapping(g_atStart);
}

std::int64_t ReadFileBytes(int fd, MapUse use, char* to, std::int64_t pos, std::int64_t bytes,
                           int* err) {
  // The common case first: a mapping in place that holds the bytes (what MappedUpTo would find).
  if (const Mapping* m = Current(fd)) {
    const std::int64_t end = pos + bytes;
    if (end <= m->inFile && end <= m->capacity &&
        CopyOut(to, m->base + pos, static_cast<std::size_t>(bytes)))
      return bytes;
  }
  return ReadSlow(fd, use, to, pos, bytes, err);
}

std::int64_t WriteFileBytes(int fd, MapUse use, const char* from, std::int64_t pos,
                            std::int64_t bytes, int* err) {
  // The two common cases first, with a mapping in place: its reserved part holds the bytes (a
  // copy), or they pass what it holds (a file written at its end: pwrite, as MappedUpTo would
  // decide, and the bytes extend what it holds).
  if (Mapping* m = Current(fd)) {
    const std::int64_t end = pos + bytes;
    if (end <= m->reserved && end <= m->capacity) {
      if (Copy(m->base + pos, from, static_cast<std::size_t>(bytes))) return bytes;
    } else if (end > m->inFile) {
      std::int64_t put = PlainWrite(fd, from, bytes, pos, err);
      if (put > 0) {
        m->inFile = std::max(m->inFile, pos + put);
        if (pos <= m->reserved) m->reserved = std::max(m->reserved, pos + put);
      }
      return put;
    }
  }
  return WriteSlow(fd, use, from, pos, bytes, err);
}

void FileSizeChanges(int fd) {
  struct stat st;
  bool known = fstat(fd, &st) == 0;
  for (Mapping& m : g_mappings)
    if (m.base && (!known || (m.dev == st.st_dev && m.ino == st.st_ino))) m.stale = true;
}

void ForgetFileMapping(int fd) {
  if (fd >= 0 && static_cast<std::size_t>(fd) < g_mappings.size()) Unmap(g_mappings[fd]);
}

bool GuardedCopy(void* to, const void* from, std::size_t n) {
  return Copy(to, from, n);
}

CutGuard::CutGuard() {
  BeginGuard();
}

bool CutGuard::Cut() {
  return EndGuard();
}

}  // namespace kolva
