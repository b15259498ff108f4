// Sharing of files between the program's processes, as the original platform shares them.
//
// Between two processes of the program (the setup, the product, its tools):
//   - a file one has open for writing cannot be opened for writing, created over, truncated,
//     deleted or renamed by another;
//   - a file one has open at all (reading too) cannot be created over, truncated or deleted by
//     another.
// Each of these gives 32 (in use). Opening for reading is never refused here, and one process's
// own handles share freely, as before. So a record file a process has mapped is never cut under it
// by another process of the program.
//
// The marks are open-file-description locks (F_OFD_SETLK) on two bytes far past any file's end,
// held through one descriptor per file and process: a read lock on kOpenByte while the process has
// the file open, a write lock on kWriteByte while it has it open for writing; cutting takes a
// write lock on kOpenByte for the moment of the cut. They are independent of flock, so another
// program's flock (a document open in a viewer: `flock -s FILE`) behaves as before and is still
// probed by the file layer, and these marks keep no other program out. A killed process releases
// its marks with its descriptors. Where a file cannot be marked (no descriptor to hold the marks,
// a file system without these locks), it is shared as if unmarked. The one outside program these
// marks meet is one holding an fcntl or open-file-description record lock that reaches past the
// file's end (a lock of the whole file, as lockf and databases take it): a read lock refuses this
// process's opens for writing, a write lock every open, each with 32 at once, as the shared and
// the exclusive flock do; only another process's cut or delete (its write lock on kOpenByte alone)
// is waited for, and only for about a second. A lock of a part of the file is not seen.
#pragma once

#include <string>

namespace kolva {

// A handle on the host file open on fd begins (forWriting: it may write). 0, or 32 when forWriting
// and another process has the file open for writing (or an outside program holds a read lock of
// the whole file), or when an outside program holds a write lock of the whole file.
int ShareBegin(int fd, bool forWriting);
// The handle on fd ends (called before fd is closed); forWriting as at its begin.
void ShareEnd(int fd, bool forWriting);

// The file open on fd (begun) is about to be cut or replaced: 0 when no other process has it open,
// and then no other process can open it until CutDone; 32 otherwise.
int ShareCutBegin(int fd);
void ShareCutDone(int fd);

// For the names: 32 when another process has the host file open (anyUse) or open for writing
// (!anyUse); 0 otherwise, or when it cannot be told. DeleteBegin holds the file against every open
// of another process until DeleteDone (the unlink lies between).
int ShareHeldByOther(const std::string& hostPath, bool anyUse);
int ShareDeleteBegin(const std::string& hostPath);
void ShareDeleteDone();

}  // namespace kolva
