// Record and byte-stream files with the original run-time library's semantics.
//
// A File is what the program's code calls a file variable: closed, or open on one host file with a
// record length. Positions and sizes are counted in records of that length; a byte stream is a file
// with record length 1. All paths are Windows paths (see drives.h) in code page 1252. A file of
// records ends after its last whole record, as on the original run-time library: bytes past it (a
// 0x1A end-of-file mark, a copy padded to a block) count neither in its size nor for its end, a
// read there gives 100 and the position stays on whole records; a record written there replaces
// them.
//
// Result codes (left pending, see io_result.h):
//   open of a missing file 2, through a missing folder 3, of a read-only file for writing 5, of
//   anything but a plain file (a folder, a named pipe, a device, a socket; create over one too) 5
//   at once, never waiting, on a write-protected drive for writing 19, on a drive not ready 21,
//   refused by another program's lock 32 at once (a shared flock or a read lock of the whole file
//   by fcntl or an open file description refuses opens for writing; an exclusive flock or such a
//   write lock every open); read of a record past the end 100; short write (disk full, drive's free
//   space exhausted) 101; any operation on a closed file 103; write to a file opened read-only 5;
//   read on a file opened write-only 103.
// Towards other programs the program opens files sharing them fully and never locks anyone out.
// Between the program's own processes (another setup run, the product, its tools) files share as
// on the original platform (share_locks.h): a file another such process has open for writing
// refuses opens for writing, creating over, truncating, deleting and renaming; one it has open at
// all refuses creating over, truncating and deleting; each with 32. This process's own handles
// share freely. So a record file mapped here (file_mapping.h) is never cut under it by another
// process of the program; a program outside the system that cuts it makes the reads past its new
// end give 100 (from the next page of the host on, see file_mapping.h), with no crash.
//
// Free space: a write that would pass the drive's reported free space writes the whole records
// that fit (every byte that fits for a byte stream) and nothing of the record that does not; so a
// full drive never leaves a partial record. The accounting follows the size each handle tracks:
// the host is not asked again while a file is open (two handles extending the same file each book
// their own growth). Root ignores permission bits, so read-only (no write bit for anyone) is
// checked here at open for writing, create over and delete.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/drives.h"

namespace kolva {

// Program-wide open mode for opening existing files: 0 read-only, 1 write-only, 2 read and write
// (the default). Creating a file ignores it and opens read and write.
void SetOpenMode(int mode);
int GetOpenMode();

struct File {
  int fd = -1;               // host descriptor; -1 when closed
  std::uint32_t recLen = 0;  // record length in bytes (1 for a byte stream; 0 asked: 128)
  bool canRead = false;
  bool canWrite = false;
  std::int64_t pos = 0;     // current position in bytes
  std::int64_t size = 0;    // file size in bytes as this handle knows it
  bool cutAtClose = false;  // FileOverwrite: host bytes past size are old ones, cut at close
  char drive = 0;           // drive letter 'C'..'Z' for free-space accounting
  std::string path;         // Windows path as resolved (for fault patterns and reports)

  bool isOpen() const { return fd >= 0; }
};

// Reset: open an existing file with the program-wide open mode. On failure the file stays closed.
// Opening a file that is open closes it first.
void FileOpen(File& f, std::string_view path, std::uint32_t recLen);
// FileOpen with the open mode 0 (read-only) whatever the program-wide mode, which stays as it was.
void FileOpenForReading(File& f, std::string_view path, std::uint32_t recLen);
// Rewrite: create the file, or truncate an existing one to 0 bytes; opened read and write.
void FileCreate(File& f, std::string_view path, std::uint32_t recLen);
// Rewrite for a file that is written whole and not read back while open (the archive's targets):
// as FileCreate, with the same result codes, faults and free-space accounting, but an existing
// file is not cut to 0 bytes at once. It is written over from its start and cut to the size this
// handle has reached when the handle is closed (or opened anew), so a file replaced by content of
// its own length never changes size on the host: the host neither frees nor allocates its blocks
// again, and does not write the new content back at the close the way a file cut to 0 bytes is
// (ext4). The handle itself never reads past its own size; until it is closed, another handle or
// process sees the old bytes past the written ones, and a process killed before the close leaves
// them there.
void FileOverwrite(File& f, std::string_view path, std::uint32_t recLen);
// Positions at record n. Past the end is no error; negative n gives 131 (negative seek).
void FileSeek(File& f, std::int64_t n);
// Reads one record at the current position and advances. A short or missing record gives 100
// and does not advance; the bytes that were there are in rec, the rest of rec unchanged.
void FileRead(File& f, void* rec);
// Writes one record at the current position and advances. A short write gives 101.
void FileWrite(File& f, const void* rec);
// Reads up to count records and advances over the whole ones. With done given, a short read is no
// error and *done is the number of whole records read; without it, a short read gives 100.
void FileBlockRead(File& f, void* buf, std::int64_t count, std::int64_t* done = nullptr);
// Writes count records. With done given, *done is the number of whole records written and a short
// write is no error; without it, a short write gives 101.
void FileBlockWrite(File& f, const void* buf, std::int64_t count, std::int64_t* done = nullptr);
// Size in whole records (the size this handle tracks divided by the record length, rounded down).
// On a closed file: 103, result 0.
std::int64_t FileSize(File& f);
// Current position in records. On a closed file: 103, result 0.
std::int64_t FilePos(File& f);
// True when no whole record is left at the position (at or past the end of the file, or only a
// partial record there). On a closed file: 103, result true.
bool FileEof(File& f);
// Cuts (or extends) the file at the current position; counts as a write for faults and space.
void FileTruncate(File& f);
// Closes the file. Closing a closed file gives 103. A failing close (an injected fault) still
// releases the descriptor and leaves the file closed.
void FileClose(File& f);

// Folders and names. Write-protected drive 19 and drive not ready 21 for each that changes
// something; the existence tests never leave a code.
// MakeDir: 183 when the name exists already, 3 for a missing parent.
void MakeDir(std::string_view path);
// RemoveDir: 2 missing, 3 missing parent, 267 not a folder, 145 not empty.
void RemoveDir(std::string_view path);
// The existence tests answer false, too, where the name cannot be looked up (a folder on the way
// that cannot be read); ProbeFile tells that apart.
bool FileExists(std::string_view path);  // a plain file (not a folder) exists
bool DirectoryExists(std::string_view path);
// FileExists with the lookup's code, leaving none: 0 when the answer is known (*exists: a plain
// file of that name exists), else the code of the lookup that failed (5: a folder on the way
// cannot be read, so a file of that name in another case may exist; 21 drive not ready; 3 no
// such drive; 123 a bad name).
int ProbeFile(std::string_view path, bool* exists);
// EraseFile deletes a plain file: 2 missing, 3 missing folder, 5 a folder or read-only, 32 when
// another process holds any flock on it (a document open in a viewer) or another process of the
// program has it open. Gives its bytes back to the drive's free space.
void EraseFile(std::string_view path);
// RenameFile within one drive: 17 across drives, 183 when the new name exists (another entry),
// 32 when another process holds a flock on the file or another process of the program has it open
// for writing.
void RenameFile(std::string_view from, std::string_view to);

}  // namespace kolva
