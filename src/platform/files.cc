// Record and byte-stream files, folders and names on the drive map.
//
// Hot path: a record read or written inside the part of the file a handle has mapped is a copy to
// or from a shared mapping of the file (see Mapping below); anything else is one pread/pwrite at
// the tracked position. The free-space check uses the size the handle tracks, so nothing else
// reaches the host. Writes take whole records only: a record (or the tail of a block) that would
// pass the drive's reported free space is not written at all, so a full drive never leaves a
// partial record behind. A short write of the host itself (ENOSPC) may still leave part of a
// record.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/attributes.h"
#include "platform/cp1252.h"
#include "platform/errno_map.h"
#include "platform/faults.h"
#include "platform/guarded_copy.h"
#include "platform/io_result.h"
#include "platform/own_files.h"
#include "platform/share_locks.h"

namespace kolva {
namespace {

constexpr std::uint32_t kDefaultRecLen = 128;  // an untyped file opened without a record length

int g_openMode = 2;

void Fail(int code) {
  SetIoFailure(code);
}

// Another process's flock keeps the program out: for writing any lock, for reading an exclusive
// one. The probe's own lock is released at once, so the program locks nobody out.
bool LockedByOther(int fd, bool forWriting) {
  if (flock(fd, (forWriting ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) return errno == EWOULDBLOCK;
  flock(fd, LOCK_UN);
  return false;
}

// Probes the lock of the file at hostPath as an open for writing would, and whether another
// process of the program has it open for writing; false when neither or the file cannot be opened
// to probe.
bool LockedForWriting(const std::string& hostPath) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  bool locked = LockedByOther(fd, true);
  close(fd);
  return locked || ShareHeldByOther(hostPath, false) != kIoOk;
}

// Opens the host file and begins its sharing mark (see share_locks.h): the descriptor, or -1 with
// *code set. Only a plain file is taken: the open never waits (O_NONBLOCK: a named pipe without a
// writer would keep an open for reading waiting for good), and anything else that has the name by
// then (a named pipe, a device, a socket) gives 5 at once, as a folder does. Another program's
// flock is probed next. A file deleted or replaced between the open and the mark (by another
// process of the program) is opened again, so the mark is never held on a file that no longer
// has the name.
int OpenShared(const std::string& hostPath, int flags, bool forWriting, int* code) {
  for (int attempt = 0;; ++attempt) {
    int fd = open(hostPath.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
      *code = ErrnoToIoCode(errno, IoContext::Other);
      return -1;
    }
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
      close(fd);
      *code = kIoAccessDenied;
      return -1;
    }
    if (LockedByOther(fd, forWriting)) {
      close(fd);
      *code = kIoSharingViolation;
      return -1;
    }
    if (int shared = ShareBegin(fd, forWriting)) {
      close(fd);
      *code = shared;
      return -1;
    }
    struct stat byName, byFd;
    bool same = stat(hostPath.c_str(), &byName) == 0 && fstat(fd, &byFd) == 0 &&
                byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
    if (same || attempt == 3) return fd;
    ShareEnd(fd, forWriting);
    close(fd);
  }
}

// Closes a descriptor that OpenShared gave.
void CloseShared(int fd, bool forWriting) {
  ShareEnd(fd, forWriting);
  close(fd);
}

// Resolves path and counts it against the fault rules of op. Returns the code to leave (0 to go
// on): the injected fault first, then a resolution failure.
int Prepare(FileOp op, std::string_view path, ResolvedPath& r) {
  int code = ResolvePath(path, r);
  if (int fault = InjectedFault(op, code == kIoOk ? std::string_view(r.winPath) : path))
    return fault;
  return code;
}

int MissingCode(const ResolvedPath& r) {
  return r.parentExists ? kIoFileNotFound : kIoPathNotFound;
}

void Reset(File& f) {
  f.fd = -1;
  f.canRead = f.canWrite = false;
  f.pos = f.size = 0;
  f.cutAtClose = false;
}

// Record files (record length above 1) open for reading are mapped into memory, MAP_SHARED from
// offset 0, so that a record inside the mapped part costs a copy instead of a system call. A store
// into a shared mapping is in the file at once: every other handle and process reads it at once,
// and the page cache writes it back as it does pwrite's data. Byte streams (archives and copies
// in large blocks) and write-only handles keep pread/pwrite. One process-wide table, indexed by
// descriptor, holds the mapping of each handle; the layer runs on one thread.
//
// Invariant of a mapping that is not stale:
//   - the host file is at least inFile bytes long, so no byte of [0, inFile) faults;
//   - every block of [0, reserved) is allocated on the host (reserved <= inFile), so a store there
//     takes no new space and cannot meet a full disk (no SIGBUS): ENOSPC is only ever met by a
//     pwrite or fallocate, and reported as 101;
//   - capacity bytes from offset 0 are mapped; only [0, min(inFile, capacity)) is ever touched.
// Reads go through the mapping inside [0, inFile), writes inside [0, reserved); everything else
// goes through pread/pwrite, and the bytes such a call transfers extend inFile (and reserved when
// they join it). Bytes appended by others lie past inFile and are read with pread. Every change of
// a file's size this process makes other than by writing (FileCreate over an existing file,
// FileTruncate, through any handle) marks every mapping of that file stale; a stale mapping is
// rebuilt from the file's size before its next use. Another process of the program never shortens a
// file this one has open (share_locks.h: its create, truncate or delete gives 32). A program
// outside the system still may: a copy through the mapping then meets SIGBUS, which the guarded
// copy turns into a failure and marks the mapping stale (MarkCut); the transfer at hand then goes
// through pread/pwrite, so the reader gets the plain outcome at that offset (100 past the new end,
// a file error where the caller checks) and the process goes on.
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

// Drops the mapping held for descriptor fd (before it is closed or taken by a new handle).
void ForgetMapping(int fd) {
  if (fd >= 0 && static_cast<std::size_t>(fd) < g_mappings.size()) Unmap(g_mappings[fd]);
}

// The guard's notice of a page of a mapping found past the end of its host file (a program outside
// the system cut the file): that mapping is rebuilt from the file's size before its next use. Runs
// inside the SIGBUS handler, interrupting a guarded copy or read, never a change of this table; the
// guard's fences keep the flag's store visible to the code after it.
void MarkCut(const void* page) {
  const char* at = static_cast<const char*>(page);
  for (Mapping& m : g_mappings)
    if (m.base && at >= m.base && at < m.base + m.capacity) m.stale = true;
}

// Maps the file afresh from its current size; false (and refused) when it cannot be mapped.
bool MapFile(const File& f, Mapping& m) {
  Unmap(m);
  struct stat st;
  void* p = MAP_FAILED;
  std::int64_t capacity = 0;
  if (fstat(f.fd, &st) == 0 && S_ISREG(st.st_mode)) {
    capacity = PageRound(std::max<std::int64_t>(2 * st.st_size, kLeastCapacity));
    p = mmap(nullptr, static_cast<std::size_t>(capacity), PROT_READ | (f.canWrite ? PROT_WRITE : 0),
             MAP_SHARED, f.fd, 0);
  }
  if (p == MAP_FAILED) {
    m.refused = true;
    return false;
  }
  SetCutNotice(MarkCut);
  m.base = static_cast<char*>(p);
  m.capacity = capacity;
  m.inFile = st.st_size;
  m.dev = st.st_dev;
  m.ino = st.st_ino;
  return true;
}

// The host file open on fd is about to be cut or extended without a write: every mapping of it
// (through any handle) is rebuilt before its next use. Without its identity, every mapping is.
void SizeChangesUnder(int fd) {
  struct stat st;
  bool known = fstat(fd, &st) == 0;
  for (Mapping& m : g_mappings)
    if (m.base && (!known || (m.dev == st.st_dev && m.ino == st.st_ino))) m.stale = true;
}

// The mapping through which bytes [0, end) of f may be read (or written); nullptr when they must
// go through pread/pwrite.
char* MappedUpTo(const File& f, std::int64_t end, bool write) {
  if (f.recLen <= 1 || !f.canRead) return nullptr;
  if (static_cast<std::size_t>(f.fd) >= g_mappings.size()) g_mappings.resize(f.fd + 1);
  Mapping& m = g_mappings[f.fd];
  if (m.refused) return nullptr;
  if ((!m.base || m.stale) && !MapFile(f, m)) return nullptr;
  if (end > m.inFile) return nullptr;
  if (write && end > m.reserved) {
    if (m.noReserve) return nullptr;
    if (fallocate(f.fd, 0, m.reserved, m.inFile - m.reserved) != 0) {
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
void NoteTransferred(const File& f, std::int64_t pos, std::int64_t n, bool written) {
  if (n <= 0 || static_cast<std::size_t>(f.fd) >= g_mappings.size()) return;
  Mapping& m = g_mappings[f.fd];
  if (!m.base || m.stale) return;
  m.inFile = std::max(m.inFile, pos + n);
  if (written && pos <= m.reserved) m.reserved = std::max(m.reserved, pos + n);
}

// FileOverwrite's cut: the host file ends where the handle's content ends. 0 or the error's code.
int CutOldTail(File& f) {
  if (!f.cutAtClose) return 0;
  f.cutAtClose = false;
  struct stat st;
  if (fstat(f.fd, &st) != 0) return ErrnoToIoCode(errno, IoContext::Write);
  if (st.st_size <= f.size) return 0;
  if (int shared = ShareCutBegin(f.fd)) return shared;
  SizeChangesUnder(f.fd);
  int code = ftruncate(f.fd, f.size) != 0 ? ErrnoToIoCode(errno, IoContext::Write) : 0;
  ShareCutDone(f.fd);
  return code;
}

// Closes the descriptor of a handle that is taken for another file.
void Release(File& f) {
  CutOldTail(f);
  ForgetMapping(f.fd);
  CloseShared(f.fd, f.canWrite);
  Reset(f);
}

void Attach(File& f, int fd, const ResolvedPath& r, std::uint32_t recLen, bool rd, bool wr,
            std::int64_t size) {
  ForgetMapping(fd);
  f.fd = fd;
  f.recLen = recLen == 0 ? kDefaultRecLen : recLen;
  f.canRead = rd;
  f.canWrite = wr;
  f.pos = 0;
  f.size = size;
  f.drive = r.drive;
  f.path = r.winPath;
}

// Reads up to bytes at the position; returns the bytes read, sets *err on a host error.
std::int64_t ReadAt(int fd, char* p, std::int64_t bytes, std::int64_t pos, int* err) {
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

// ReadRecordBytes past its common case.
[[gnu::noinline]] std::int64_t ReadRecordBytesSlow(File& f, char* p, std::int64_t bytes, int* err) {
  if (const char* base = MappedUpTo(f, f.pos + bytes, false)) {
    if (GuardedCopy(p, base + f.pos, static_cast<std::size_t>(bytes))) return bytes;
  }
  std::int64_t got = ReadAt(f.fd, p, bytes, f.pos, err);
  NoteTransferred(f, f.pos, got, false);
  return got;
}

// Reads up to bytes of records at the handle's position: through the mapping when it holds them.
std::int64_t ReadRecordBytes(File& f, char* p, std::int64_t bytes, int* err) {
  if (f.cutAtClose) bytes = std::clamp<std::int64_t>(f.size - f.pos, 0, bytes);
  // The common case first: a mapping in place that holds the bytes (what MappedUpTo would find).
  if (f.recLen > 1 && f.canRead && static_cast<std::size_t>(f.fd) < g_mappings.size()) {
    const Mapping& m = g_mappings[f.fd];
    const std::int64_t end = f.pos + bytes;
    // Guarded as every copy out of a mapping: a program outside the system may have cut the file.
    if (m.base && !m.stale && end <= m.inFile && end <= m.capacity &&
        GuardedCopy(p, m.base + f.pos, static_cast<std::size_t>(bytes)))
      return bytes;
  }
  return ReadRecordBytesSlow(f, p, bytes, err);
}

std::int64_t WriteAt(int fd, const char* p, std::int64_t bytes, std::int64_t pos, int* err) {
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

// WriteRecords past the transfer of bytes of which put landed: the position, the size, and the
// booked space the host did not take. Returns the whole records written.
std::int64_t WriteRecordsDone(File& f, std::int64_t put, std::int64_t bytes, std::int64_t grow,
                              int err, int* code) {
  if (put < bytes) {
    // The host wrote less than booked: give back what did not land.
    std::int64_t landed = f.pos + put - f.size;
    if (grow > 0) BookSpace(f.drive, -(grow - (landed > 0 ? landed : 0)));
    *code = err ? ErrnoToIoCode(err, IoContext::Write) : kIoWriteFailed;
  }
  f.pos += put;
  if (f.pos > f.size) f.size = f.pos;
  return put / f.recLen;
}

// Writes count records at the position. Returns the whole records written; *code is the failure
// (101 when the drive's free space stops it, else the host error's code).
std::int64_t WriteRecords(File& f, const void* buf, std::int64_t count, int* code) {
  std::int64_t bytes = count * f.recLen;
  std::int64_t grow = f.pos + bytes - f.size;
  if (grow > 0 && !BookSpace(f.drive, grow)) {
    std::int64_t room = f.size + SpaceLeft(f.drive) - f.pos;
    count = room > 0 ? room / f.recLen : 0;
    bytes = count * f.recLen;
    grow = f.pos + bytes - f.size;
    *code = kIoWriteFailed;
    if (count == 0 || (grow > 0 && !BookSpace(f.drive, grow))) return 0;
  }
  int err = 0;
  std::int64_t put = bytes;
  // The common case of a file written at its end first: bytes past what the mapping in place
  // holds go through pwrite, as MappedUpTo would decide, and extend what it holds.
  if (static_cast<std::size_t>(f.fd) < g_mappings.size()) {
    Mapping& m = g_mappings[f.fd];
    if (m.base && !m.stale && f.pos + bytes > m.inFile) {
      put = WriteAt(f.fd, static_cast<const char*>(buf), bytes, f.pos, &err);
      if (put > 0) {
        m.inFile = std::max(m.inFile, f.pos + put);
        if (f.pos <= m.reserved) m.reserved = std::max(m.reserved, f.pos + put);
      }
      return WriteRecordsDone(f, put, bytes, grow, err, code);
    }
  }
  char* base = MappedUpTo(f, f.pos + bytes, true);
  if (base && !GuardedCopy(base + f.pos, buf, static_cast<std::size_t>(bytes))) base = nullptr;
  if (!base) {
    put = WriteAt(f.fd, static_cast<const char*>(buf), bytes, f.pos, &err);
    NoteTransferred(f, f.pos, put, true);
  }
  return WriteRecordsDone(f, put, bytes, grow, err, code);
}

}  // namespace

void SetOpenMode(int mode) {
  g_openMode = mode;
}
int GetOpenMode() {
  return g_openMode;
}

void FileOpen(File& f, std::string_view path, std::uint32_t recLen) {
  if (f.isOpen()) Release(f);
  ResolvedPath r;
  if (int code = Prepare(FileOp::Open, path, r)) return Fail(code);
  if (!r.exists) return Fail(MissingCode(r));
  const bool rd = g_openMode != 1;
  const bool wr = g_openMode != 0;
  if (!S_ISREG(r.hostMode)) return Fail(kIoAccessDenied);  // a folder, a named pipe, a device
  if (wr && Drive(r.drive).writeProtected) return Fail(kIoWriteProtected);
  struct stat st;
  st.st_mode = r.hostMode;
  if (wr && IsReadOnly(st)) return Fail(kIoAccessDenied);
  int code = 0;
  int fd = OpenShared(r.hostPath, rd && wr ? O_RDWR : wr ? O_WRONLY : O_RDONLY, wr, &code);
  if (fd < 0) return Fail(code);
  if (fstat(fd, &st) != 0) {
    code = ErrnoToIoCode(errno, IoContext::Other);
    CloseShared(fd, wr);
    return Fail(code);
  }
  Attach(f, fd, r, recLen, rd, wr, st.st_size);
}

void FileOpenForReading(File& f, std::string_view path, std::uint32_t recLen) {
  const int mode = GetOpenMode();
  SetOpenMode(0);
  FileOpen(f, path, recLen);
  SetOpenMode(mode);
}

namespace {

// FileCreate, and FileOverwrite with inPlace: the old bytes stay on the host until the close.
void Create(File& f, std::string_view path, std::uint32_t recLen, bool inPlace) {
  if (f.isOpen()) Release(f);
  ResolvedPath r;
  if (int code = Prepare(FileOp::Create, path, r)) return Fail(code);
  if (!r.parentExists) return Fail(kIoPathNotFound);
  if (r.exists && !S_ISREG(r.hostMode)) return Fail(kIoAccessDenied);  // not created over
  if (Drive(r.drive).writeProtected) return Fail(kIoWriteProtected);
  struct stat st;
  st.st_mode = r.hostMode;
  if (r.exists && IsReadOnly(st)) return Fail(kIoAccessDenied);
  // Truncated only after the lock probe and the sharing check, so a refused create leaves the
  // file as it was. A file another process of the program has open is not created over, even in
  // place: its mapping would be cut under it at the close.
  int code = 0;
  int fd = OpenShared(r.hostPath, O_RDWR | O_CREAT, true, &code);
  if (fd < 0) return Fail(code);
  if (fstat(fd, &st) != 0) {
    code = ErrnoToIoCode(errno, IoContext::Write);
    CloseShared(fd, true);
    return Fail(code);
  }
  if (int shared = ShareCutBegin(fd)) {
    CloseShared(fd, true);
    return Fail(shared);
  }
  if (st.st_size > 0 && !inPlace) {
    SizeChangesUnder(fd);
    if (ftruncate(fd, 0) != 0) {
      code = ErrnoToIoCode(errno, IoContext::Write);
      ShareCutDone(fd);
      CloseShared(fd, true);
      return Fail(code);
    }
  }
  ShareCutDone(fd);
  // The old bytes count as given back at once, whether or not the host still holds them.
  if (st.st_size > 0) BookSpace(r.drive, -static_cast<std::int64_t>(st.st_size));
  Attach(f, fd, r, recLen, true, true, 0);
  f.cutAtClose = inPlace && st.st_size > 0;
  NoteOwnFile(fd);
}

}  // namespace

void FileCreate(File& f, std::string_view path, std::uint32_t recLen) {
  Create(f, path, recLen, false);
}

void FileOverwrite(File& f, std::string_view path, std::uint32_t recLen) {
  Create(f, path, recLen, true);
}

void FileSeek(File& f, std::int64_t n) {
  if (!f.isOpen()) return Fail(kIoFileNotOpen);
  if (int fault = InjectedFault(FileOp::Seek, f.path)) return Fail(fault);
  if (n < 0) return Fail(kIoNegativeSeek);
  f.pos = n * f.recLen;
}

namespace {

// FileRead past its checks and its fault rule.
void ReadRecord(File& f, void* rec) {
  int err = 0;
  std::int64_t got = ReadRecordBytes(f, static_cast<char*>(rec), f.recLen, &err);
  if (got == f.recLen) f.pos += got;  // a partial record is past the file's end: no step
  if (err) return Fail(ErrnoToIoCode(err, IoContext::Read));
  if (got < f.recLen) Fail(kIoReadPastEnd);
}

}  // namespace

void FileRead(File& f, void* rec) {
  if (!f.isOpen() || !f.canRead) return Fail(kIoFileNotOpen);
  if (int fault = InjectedFault(FileOp::Read, f.path)) return Fail(fault);
  ReadRecord(f, rec);
}

const std::uint8_t* FileReadInPlace(File& f, void* rec) {
  auto* copy = static_cast<const std::uint8_t*>(rec);
  if (!f.isOpen() || !f.canRead) return Fail(kIoFileNotOpen), copy;
  if (int fault = InjectedFault(FileOp::Read, f.path)) return Fail(fault), copy;
  // In place exactly where FileRead would copy the record out of the mapping.
  const std::int64_t end = f.pos + f.recLen;
  if (!f.cutAtClose) {
    if (const char* base = MappedUpTo(f, end, false)) {
      const char* at = base + f.pos;
      f.pos = end;
      return reinterpret_cast<const std::uint8_t*>(at);
    }
  }
  ReadRecord(f, rec);
  return copy;
}

void FileWrite(File& f, const void* rec) {
  if (!f.isOpen()) return Fail(kIoFileNotOpen);
  if (!f.canWrite) return Fail(kIoAccessDenied);
  if (int fault = InjectedFault(FileOp::Write, f.path)) return Fail(fault);
  int code = 0;
  WriteRecords(f, rec, 1, &code);
  if (code) Fail(code);
}

void FileBlockRead(File& f, void* buf, std::int64_t count, std::int64_t* done) {
  if (done) *done = 0;
  if (!f.isOpen() || !f.canRead) return Fail(kIoFileNotOpen);
  if (int fault = InjectedFault(FileOp::Read, f.path)) return Fail(fault);
  if (count <= 0) return;
  int err = 0;
  std::int64_t bytes = count * f.recLen;
  std::int64_t got = ReadRecordBytes(f, static_cast<char*>(buf), bytes, &err);
  // The position moves over whole records only (no division for a whole block).
  std::int64_t records = got == bytes ? count : got / f.recLen;
  f.pos += got == bytes ? got : records * f.recLen;
  if (done) *done = records;
  if (err) return Fail(ErrnoToIoCode(err, IoContext::Read));
  if (got < bytes && !done) Fail(kIoReadPastEnd);
}

void FileBlockWrite(File& f, const void* buf, std::int64_t count, std::int64_t* done) {
  if (done) *done = 0;
  if (!f.isOpen()) return Fail(kIoFileNotOpen);
  if (!f.canWrite) return Fail(kIoAccessDenied);
  if (int fault = InjectedFault(FileOp::Write, f.path)) return Fail(fault);
  if (count <= 0) return;
  int code = 0;
  std::int64_t written = WriteRecords(f, buf, count, &code);
  if (done) *done = written;
  // With done given a full drive is no error (the caller sees the count); host errors still are.
  if (code && !(done && code == kIoWriteFailed)) Fail(code);
}

std::int64_t FileSize(File& f) {
  if (!f.isOpen()) return Fail(kIoFileNotOpen), 0;
  return f.size / f.recLen;
}

std::int64_t FilePos(File& f) {
  if (!f.isOpen()) return Fail(kIoFileNotOpen), 0;
  return f.pos / f.recLen;
}

bool FileEof(File& f) {
  if (!f.isOpen()) return Fail(kIoFileNotOpen), true;
  return f.pos + f.recLen > f.size;  // no whole record left at the position
}

void FileTruncate(File& f) {
  if (!f.isOpen()) return Fail(kIoFileNotOpen);
  if (!f.canWrite) return Fail(kIoAccessDenied);
  if (int fault = InjectedFault(FileOp::Write, f.path)) return Fail(fault);
  std::int64_t change = f.pos - f.size;
  if (int shared = ShareCutBegin(f.fd)) return Fail(shared);
  if (change > 0 && !BookSpace(f.drive, change)) {
    ShareCutDone(f.fd);
    return Fail(kIoWriteFailed);
  }
  SizeChangesUnder(f.fd);  // the host file may be longer than this handle knows
  int cut = ftruncate(f.fd, f.pos);
  int err = errno;
  ShareCutDone(f.fd);
  if (cut != 0) {
    if (change > 0) BookSpace(f.drive, -change);
    return Fail(ErrnoToIoCode(err, IoContext::Write));
  }
  if (change < 0) BookSpace(f.drive, change);
  f.size = f.pos;
  f.cutAtClose = false;  // the host file now ends where the handle's does
}

void FileClose(File& f) {
  if (!f.isOpen()) return Fail(kIoFileNotOpen);
  // A failing close still releases the descriptor: the program cannot retry it anyway.
  int fault = InjectedFault(FileOp::Close, f.path);
  int cut = CutOldTail(f);
  ForgetMapping(f.fd);
  ShareEnd(f.fd, f.canWrite);
  int rc = close(f.fd);
  int err = errno;
  Reset(f);
  if (fault) return Fail(fault);
  if (cut) return Fail(cut);
  if (rc != 0) Fail(ErrnoToIoCode(err, IoContext::Write));
}

void MakeDir(std::string_view path) {
  ResolvedPath r;
  if (int code = Prepare(FileOp::Mkdir, path, r)) return Fail(code);
  if (r.exists) return Fail(kIoAlreadyExists);
  if (!r.parentExists) return Fail(kIoPathNotFound);
  if (r.winPath.size() <= 3) return Fail(kIoAccessDenied);  // a drive's root
  if (Drive(r.drive).writeProtected) return Fail(kIoWriteProtected);
  if (mkdir(r.hostPath.c_str(), 0777) != 0) Fail(ErrnoToIoCode(errno, IoContext::Other));
}

void RemoveDir(std::string_view path) {
  ResolvedPath r;
  if (int code = Prepare(FileOp::Delete, path, r)) return Fail(code);
  if (!r.exists) return Fail(MissingCode(r));
  if (!r.isDir) return Fail(kIoDirectoryName);
  if (r.winPath.size() <= 3) return Fail(kIoAccessDenied);
  if (Drive(r.drive).writeProtected) return Fail(kIoWriteProtected);
  if (rmdir(r.hostPath.c_str()) != 0) Fail(ErrnoToIoCode(errno, IoContext::Other));
}

bool FileExists(std::string_view path) {
  ResolvedPath r;
  return ResolvePath(path, r) == kIoOk && r.exists && !r.isDir;
}

int ProbeFile(std::string_view path, bool* exists) {
  ResolvedPath r;
  int code = ResolvePath(path, r);
  *exists = code == kIoOk && r.exists && !r.isDir;
  return code;
}

bool DirectoryExists(std::string_view path) {
  ResolvedPath r;
  return ResolvePath(path, r) == kIoOk && r.exists && r.isDir;
}

void EraseFile(std::string_view path) {
  ResolvedPath r;
  if (int code = Prepare(FileOp::Delete, path, r)) return Fail(code);
  if (!r.exists) return Fail(MissingCode(r));
  if (r.isDir) return Fail(kIoAccessDenied);
  if (Drive(r.drive).writeProtected) return Fail(kIoWriteProtected);
  struct stat st;
  st.st_mode = r.hostMode;
  if (IsReadOnly(st)) return Fail(kIoAccessDenied);
  if (LockedForWriting(r.hostPath)) return Fail(kIoSharingViolation);
  if (int shared = ShareDeleteBegin(r.hostPath)) return Fail(shared);
  // Its identity may come back as another program's file.
  ForgetOwnFile(r.hostPath);
  int gone = unlink(r.hostPath.c_str());
  int err = errno;
  ShareDeleteDone();
  if (gone != 0) return Fail(ErrnoToIoCode(err, IoContext::Other));
  BookSpace(r.drive, -r.hostSize);
}

void RenameFile(std::string_view from, std::string_view to) {
  ResolvedPath a, b;
  int codeA = ResolvePath(from, a);
  int codeB = ResolvePath(to, b);
  // A fault rule sees both names: a rule for the new name matches the rename that makes it.
  if (int fault = InjectedFault(FileOp::Rename, codeA == kIoOk ? std::string_view(a.winPath) : from,
                                codeB == kIoOk ? std::string_view(b.winPath) : to))
    return Fail(fault);
  if (codeA) return Fail(codeA);
  if (!a.exists) return Fail(MissingCode(a));
  if (codeB) return Fail(codeB);
  if (a.drive != b.drive) return Fail(kIoNotSameDevice);
  if (!b.parentExists) return Fail(kIoPathNotFound);
  // Renaming to the same name in another case is a rename, not a clash.
  if (b.exists && b.hostPath != a.hostPath) return Fail(kIoAlreadyExists);
  if (Drive(a.drive).writeProtected) return Fail(kIoWriteProtected);
  if (!a.isDir && LockedForWriting(a.hostPath)) return Fail(kIoSharingViolation);
  std::string target = b.hostPath;
  if (b.exists) {  // same entry: keep its folder, take the new name as given
    std::size_t slash = target.rfind('/');
    std::string_view given = to.substr(to.find_last_of("\\/:") + 1);
    target = target.substr(0, slash + 1) + Cp1252ToUtf8(given);
  }
  if (rename(a.hostPath.c_str(), target.c_str()) != 0) Fail(ErrnoToIoCode(errno, IoContext::Other));
}

}  // namespace kolva
