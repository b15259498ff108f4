// The drive map: which host folder stands for each drive, and Windows paths resolved on it.
//
// A drive-map folder holds one entry per drive (`c`, `d`, ... a folder or a symlink to one), which
// is that drive's root, and optionally `drives.ini` with per-drive `free`, `ready` and `protected`.
// Paths: "X:\a\b" on drive X; "\a\b" on the current drive; "a\b" in the current directory; "X:a" in
// drive X's own current directory. '/' separates too, repeated separators count once, "." is
// dropped, ".." at a root stays there: no path ever leaves its drive's root. Names match existing
// ones case-insensitively (code page 1252 letters, umlauts included); new names keep their case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolva {

struct DriveProps {
  bool exists = false;
  bool ready = true;
  bool writeProtected = false;
  bool freeSet = false;        // `free =` given in drives.ini
  std::int64_t freeBytes = 0;  // the reported free space now (when freeSet)
  std::string root;            // host folder of the drive's root, no trailing slash
  std::string realRoot;        // root with every symlink resolved ("/" for z -> /)
};

// Loads the drive map from dir (reads drives.ini, starts every drive's current directory at its
// root, current drive C). Returns false with a reason when dir cannot be used.
bool LoadDriveMap(const std::string& dir, std::string* error);
// The folder used without --drives: KOLVA_DRIVES, else ${XDG_DATA_HOME:-$HOME/.local/share}/
// kolva-setup/drives, created on first use with an empty c/ and a symlink z -> /.
std::string DefaultDriveMapDir();
const std::string& DriveMapDir();

// Makes the host's current directory the program's current directory, on the drive whose root
// holds it (the deepest root wins). False when it lies outside every drive root.
bool AdoptHostCurrentDir();

// Properties of a drive ('C'..'Z', either case); exists false when the map has no entry.
const DriveProps& Drive(char letter);
char CurrentDrive();

struct ResolvedPath {
  char drive = 0;             // upper-case drive letter
  std::string winPath;        // normalised "X:\A\b" with the case found on disk where it exists
  std::string hostPath;       // host path (UTF-8)
  bool parentExists = false;  // every folder on the way exists
  bool exists = false;        // the entry itself exists
  bool isDir = false;         // ... and is a folder (a drive's root is one)
  unsigned hostMode = 0;      // st_mode of the entry when it exists
  std::int64_t hostSize = 0;  // its size in bytes when it exists
};

// Resolves a Windows path (code page 1252). Fails with 3 for a path on a drive that does not exist
// (or an empty path), 21 for a drive not ready, 123 for a name holding one of < > : " | ? * or a
// control character, and with the folder's own error (errno_map.h: EACCES 5) when a name is looked
// for in a folder on the way that cannot be read; otherwise 0. Reads the disk only (one stat per
// name, a folder scan where the name's case differs from the disk's). The exact spelling of a name
// needs no scan, so it resolves in a folder that can be entered but not listed; another spelling
// there fails with 5, never as a name that does not exist.
int ResolvePath(std::string_view path, ResolvedPath& out);

// Free-space accounting of a drive: bytes added to (positive) or removed from (negative) files.
// Returns false when an addition would pass the drive's free space (nothing is booked then).
// Drives without `free` report the host's free space, which the host itself keeps: always true.
bool BookSpace(char drive, std::int64_t bytes);
// The bytes an addition may still take on the drive: the `free` space left, or INT64_MAX when the
// drive reports the host's.
std::int64_t SpaceLeft(char drive);

// Current directories. ChangeDir sets the drive's current directory and makes it the current
// drive (3 for a path that is no folder, 21 for a drive not ready, left pending).
void ChangeDir(std::string_view path);
std::string CurrentDir();              // "C:\WKOLVAD", "D:\" at a root
std::string CurrentDirOf(char drive);  // the current directory kept for that drive

// Free bytes of a drive: 0 the current drive, 1 A:, 3 C:, ...; -1 when the drive is not there or
// not ready. The drive map's `free` setting, less what the program added, plus what it removed;
// without `free`, what the host reports for the drive's root.
std::int64_t DiskFree(int drive);

// SetErrorMode of the original platform: critical errors never show a box here; kept so the call
// sites read as the system does. Returns the previous mode.
inline constexpr unsigned kSemFailCriticalErrors = 0x0001;
inline constexpr unsigned kSemNoOpenFileErrorBox = 0x8000;
unsigned SetErrorMode(unsigned mode);

}  // namespace kolva
