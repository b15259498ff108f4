// The transfers of the file layer (files.cc) to and from the host: reads and writes at an offset of
// a host descriptor, through a shared mapping of the file where that is cheaper, else with plain
// pread/pwrite. Either way a transfer has the outcome a plain pread/pwrite at that offset would
// have: the same bytes, the same count, the same host error. The mapping only saves the system
// calls.
//
// The switch: the mapping is on unless the environment variable KOLVA_FILE_MAPPING is "off" when
// the process starts (read once, before main), and then every transfer is a plain pread/pwrite.
//
// A program outside the system may cut a mapped file at any time; a touch of the mapping past the
// file's new end raises SIGBUS. Here every copy out of or into a mapping runs under a guard that
// turns such a touch into a failed copy instead of the end of the process (GuardedCopy below); the
// transfer then goes through pread/pwrite and meets the cut as they do. The host raises SIGBUS only
// for whole pages past the end: the rest of the page the new end lies in stays mapped, so until
// this process changes the file's size itself, a record read there through the mapping reads zeros
// and a record stored there is lost, where pread would give a short read and pwrite would extend
// the file. Past that page both paths agree.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kolva {

// Whether record files are mapped in this process.
bool FileMappingOn();
// Turns the mapping on or off from here on (the tests run both paths in one process): every
// mapping held is dropped, so a handle open across the change goes on with the other path.
void SetFileMapping(bool on);
// Back to the choice the environment made at start.
void ResetFileMapping();

// How a handle may be mapped: a record file open for reading is (read-only, or read and write
// when it is open for writing too); a byte stream and a write-only handle are never mapped.
enum class MapUse { kNever, kRead, kReadWrite };

// Reads up to bytes at pos of the file open on fd into to; returns the bytes read (fewer at the
// file's end) and sets *err to the host's errno when a read failed.
std::int64_t ReadFileBytes(int fd, MapUse use, char* to, std::int64_t pos, std::int64_t bytes,
                           int* err);
// Writes bytes at pos of the file open on fd; returns the bytes written and sets *err to the host's
// errno when a write failed (ENOSPC: a full disk). A store into a mapping never meets a full disk:
// a write goes through the mapping only where the file's blocks are allocated already.
std::int64_t WriteFileBytes(int fd, MapUse use, const char* from, std::int64_t pos,
                            std::int64_t bytes, int* err);
// The host file open on fd is about to be cut or extended other than by a write: every mapping of
// it, through any handle, is built again before its next use.
void FileSizeChanges(int fd);
// The descriptor fd is closed, or taken by a new handle: its mapping goes.
void ForgetFileMapping(int fd);

// memcpy(to, from, n) where from or to may lie in a shared mapping of a file that a program outside
// the system may cut: false when a page touched lay past the file's end. The copy then runs to its
// end all the same (bytes from there read as zeros, a store there is lost), so what it copied is to
// be thrown away; the mapping that held the page is built again before its next use. How: a bus
// error at such an address while the copy runs puts a private page of zeros where the touch failed
// and lets the touch run again, and the copy reports the cut. Any other bus error, or one outside a
// guarded copy or on another thread than the copy's, takes the path it would take without this.
bool GuardedCopy(void* to, const void* from, std::size_t n);

// The guard behind GuardedCopy, for code that must wait inside one (its tests): from construction
// to Cut(), a touch by this thread of a mapping past its file's end reads zeros (a store there is
// lost) instead of ending the process. Guards do not nest.
class CutGuard {
 public:
  CutGuard();
  CutGuard(const CutGuard&) = delete;
  CutGuard& operator=(const CutGuard&) = delete;
  // Ends the guard: true when the guarded code met a cut.
  bool Cut();
};

}  // namespace kolva
