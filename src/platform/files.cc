// Record and byte-stream files, folders and names on the drive map.
//
// Hot path: a record read or written is one transfer at the tracked position (file_mapping.h: a
// copy to or from a shared mapping of the file where it holds the record, else pread/pwrite). The
// free-space check uses the size the handle tracks, so nothing else reaches the host. Writes take
// whole records only: a record (or the tail of a block) that would pass the drive's reported free
// space is not written at all, so a full drive never leaves a partial record behind. A short write
// of the host itself (ENOSPC) may still leave part of a record.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/attributes.h"
#include "platform/cp1252.h"
#include "platform/errno_map.h"
#include "platform/faults.h"
#include "platform/file_mapping.h"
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

// How the handle's bytes may go through a mapping (file_mapping.h): a record file open for reading
// is mapped; a byte stream (archives and copies in large blocks) and a write-only handle keep
// pread/pwrite.
MapUse UseOf(const File& f) {
  if (f.recLen <= 1 || !f.canRead) return MapUse::kNever;
  return f.canWrite ? MapUse::kReadWrite : MapUse::kRead;
}

// FileOverwrite's cut: the host file ends where the handle's content ends. 0 or the error's code.
int CutOldTail(File& f) {
  if (!f.cutAtClose) return 0;
  f.cutAtClose = false;
  struct stat st;
  if (fstat(f.fd, &st) != 0) return ErrnoToIoCode(errno, IoContext::Write);
  if (st.st_size <= f.size) return 0;
  if (int shared = ShareCutBegin(f.fd)) return shared;
  FileSizeChanges(f.fd);
  int code = ftruncate(f.fd, f.size) != 0 ? ErrnoToIoCode(errno, IoContext::Write) : 0;
  ShareCutDone(f.fd);
  return code;
}

// Closes the descriptor of a handle that is taken for another file.
void Release(File& f) {
  CutOldTail(f);
  ForgetFileMapping(f.fd);
  CloseShared(f.fd, f.canWrite);
  Reset(f);
}

void Attach(File& f, int fd, const ResolvedPath& r, std::uint32_t recLen, bool rd, bool wr,
            std::int64_t size) {
  ForgetFileMapping(fd);
  f.fd = fd;
  f.recLen = recLen == 0 ? kDefaultRecLen : recLen;
  f.canRead = rd;
  f.canWrite = wr;
  f.pos = 0;
  f.size = size;
  f.drive = r.drive;
  f.path = r.winPath;
}

// Reads up to bytes of records at the handle's position.
std::int64_t ReadRecordBytes(File& f, char* p, std::int64_t bytes, int* err) {
  if (f.cutAtClose) bytes = std::clamp<std::int64_t>(f.size - f.pos, 0, bytes);
  return ReadFileBytes(f.fd, UseOf(f), p, f.pos, bytes, err);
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
  std::int64_t put =
      WriteFileBytes(f.fd, UseOf(f), static_cast<const char*>(buf), f.pos, bytes, &err);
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
    FileSizeChanges(fd);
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
  FileSizeChanges(f.fd);  // the host file may be longer than this handle knows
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
  ForgetFileMapping(f.fd);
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
