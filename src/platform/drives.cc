// The drive map, drives.ini, current directories and Windows path resolution.
//
// drives.ini: sections "[x]" name a drive by its letter; keys `free` (bytes, decimal), `ready` and
// `protected` (yes/no, true/false, 1/0); ';' and '#' start comments; unknown keys are errors so a
// typo never goes unnoticed.
#include "platform/drives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/cp1252.h"
#include "platform/errno_map.h"
#include "platform/io_result.h"
#include "platform/names.h"
#include "platform/parse.h"

namespace kolva {
namespace {

// Drive letters map to indexes 0 to 25: A is 0, C is 2, Z is 25.
constexpr int kDrives = 26;

// Invariant: cwd[i] holds the names (code page 1252, the case found on disk) of drive i's current
// directory below its root; empty at the root.
struct DriveMap {
  std::string dir;
  std::array<DriveProps, kDrives> drives;
  std::array<std::vector<std::string>, kDrives> cwd;
  int current = 2;  // C:
};

// The one map that every function below reads or changes; LoadDriveMap replaces it as a whole,
// which also resets current directories and free-space bookings.
DriveMap g_map;
unsigned g_errorMode = 0;
// Stands in for a letter outside A to Z, so Drive can always return a reference; its exists is
// false.
const DriveProps kNoDrive{};

// Returns -1 for anything but an ASCII letter; callers test for that before they index the arrays.
int IndexOf(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

bool IsSep(char c) {
  return c == '\\' || c == '/';
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool ParseFlag(const std::string& v, bool* out) {
  std::string l = Lower(v);
  // The comma expression stores the flag and then returns true, meaning "recognised"; the flag's
  // own value travels only through out.
  if (l == "yes" || l == "true" || l == "1" || l == "on") return *out = true, true;
  if (l == "no" || l == "false" || l == "0" || l == "off") return *out = false, true;
  return false;
}

// Writes straight into g_map.drives, so the new map must be in place before the call. Settings
// read before a bad line stay applied when it returns false.
bool ReadDrivesIni(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) return true;  // optional
  std::string line;
  int lineNo = 0;
  int drive = -1;
  // Always returns false, so a caller can report and leave in one statement; lineNo is captured by
  // reference and gives the line being read.
  auto fail = [&](const std::string& what) {
    if (error) *error = path + ":" + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // Without a comment sign c is npos and substr keeps the whole line; a sign after a value cuts
    // the line there too.
    std::size_t c = line.find_first_of(";#");
    std::string t(Trim(std::string_view(line).substr(0, c)));
    if (t.empty()) continue;
    if (t.front() == '[') {
      if (t.size() != 3 || t.back() != ']' || IndexOf(t[1]) < 0) return fail("bad section " + t);
      drive = IndexOf(t[1]);
      continue;
    }
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) return fail("expected key = value");
    if (drive < 0) return fail("setting outside a [drive] section");
    std::string key = Lower(std::string(Trim(std::string_view(t).substr(0, eq))));
    std::string value(Trim(std::string_view(t).substr(eq + 1)));
    // A section may name a drive without an entry in the folder: its settings are stored, but
    // exists stays false.
    DriveProps& d = g_map.drives[drive];
    if (key == "free") {
      long long v = 0;
      if (!ParseDecimal(value, v) || v < 0) return fail("bad free " + value);
      d.freeSet = true;
      d.freeBytes = v;
    } else if (key == "ready") {
      if (!ParseFlag(value, &d.ready)) return fail("bad ready " + value);
    } else if (key == "protected") {
      if (!ParseFlag(value, &d.writeProtected)) return fail("bad protected " + value);
    } else {
      return fail("unknown key " + key);
    }
  }
  return true;
}

// Looks for name (code page 1252) in the host folder dir: the exact name first, then any name equal
// to it case-insensitively. Fills the name found and its stat: 0, or 2 when there is none. A folder
// that cannot be read gives its own error instead (EACCES: 5): a name the listing cannot show may
// still exist in another case, and "none" would let a create add a second spelling beside it.
// The exact name needs no listing, so it is found in a folder that can be entered but not listed.
int FindName(const std::string& dir, const std::string& name, std::string& found,
             std::string& foundHost, struct stat& st) {
  std::string host = Cp1252ToUtf8(name);
  if (stat((dir + "/" + host).c_str(), &st) == 0) {
    found = name;
    foundHost = host;
    return kIoOk;
  }
  // Only a missing name justifies the scan for another spelling; any other stat error goes back to
  // the caller as its own code.
  if (errno != ENOENT) return ErrnoToIoCode(errno, IoContext::Other);
  DIR* d = opendir(dir.c_str());
  if (!d) return errno == ENOENT ? kIoFileNotFound : ErrnoToIoCode(errno, IoContext::Other);
  std::string key = NameKey(name);
  std::string cp;
  int code = kIoFileNotFound;
  for (;;) {
    // readdir returns null both at the end and on an error; clearing errno first is what tells the
    // two apart.
    errno = 0;
    struct dirent* e = readdir(d);
    if (!e) {
      if (errno != 0) code = ErrnoToIoCode(errno, IoContext::Other);
      break;
    }
    // Code page 1252 has one byte per character, so names differing only in case have equal
    // length. Host names that do not convert can never match.
    if (!Utf8ToCp1252(e->d_name, cp) || cp.size() != name.size()) continue;
    if (NameKey(cp) != key) continue;
    if (stat((dir + "/" + e->d_name).c_str(), &st) != 0) {
      if (errno == ENOENT) continue;  // gone since the listing, or a link to nothing
      code = ErrnoToIoCode(errno, IoContext::Other);
      break;
    }
    found = cp;
    foundHost = e->d_name;
    code = kIoOk;
    break;
  }
  closedir(d);
  return code;
}

// Works on a single path part, after the separators and a leading "X:" are gone; a further colon,
// as in "C:a:b", is therefore refused here. The control-character test comes first because strchr
// would also find a zero byte.
bool ValidName(std::string_view name) {
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || std::strchr("<>:\"|?*", c) != nullptr) return false;
  }
  return true;
}

// The result always begins with three characters such as "C:\", and a root has no more than these;
// ChangeDir relies on that when it cuts the prefix off.
std::string JoinWin(char letter, const std::vector<std::string>& names) {
  std::string s{letter, ':', '\\'};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) s += '\\';
    s += names[i];
  }
  return s;
}

std::string RealPath(const std::string& p) {
  char buf[PATH_MAX];
  if (!realpath(p.c_str(), buf)) return p;
  return buf;
}

// An existing folder is left exactly as it is, so an entry removed from it later is not created
// again.
bool MakeDefaultMap(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return true;
  // Creates every missing folder on the way.
  for (std::size_t i = 1; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      std::string part = dir.substr(0, i);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  if (mkdir((dir + "/c").c_str(), 0755) != 0 && errno != EEXIST) return false;
  return symlink("/", (dir + "/z").c_str()) == 0 || errno == EEXIST;
}

}  // namespace

bool LoadDriveMap(const std::string& dir, std::string* error) {
  DriveMap map;
  map.dir = dir;
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (error) *error = dir + ": no drive-map folder";
    return false;
  }
  for (int i = 0; i < kDrives; ++i) {
    std::string root = dir + "/" + static_cast<char>('a' + i);
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    map.drives[i].exists = true;
    map.drives[i].root = root;
    map.drives[i].realRoot = RealPath(root);
  }
  // Moved into place before drives.ini is read, because ReadDrivesIni fills g_map. An unusable dir
  // returned earlier and left the old map untouched, whereas an error in drives.ini leaves the new
  // one in force.
  g_map = std::move(map);
  return ReadDrivesIni(dir + "/drives.ini", error);
}

std::string DefaultDriveMapDir() {
  if (const char* env = std::getenv("KOLVA_DRIVES"); env && *env) return env;
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : "/tmp") + "/.local/share";
  }
  std::string dir = base + "/kolva-setup/drives";
  MakeDefaultMap(dir);
  return dir;
}

const std::string& DriveMapDir() {
  return g_map.dir;
}

// Compares paths with all symlinks resolved on both sides, then turns the part below the winning
// root into that drive's current directory. On failure g_map is unchanged.
bool AdoptHostCurrentDir() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return false;
  std::string cwd = RealPath(buf);
  int best = -1;
  std::size_t bestLen = 0;
  for (int i = 0; i < kDrives; ++i) {
    const DriveProps& d = g_map.drives[i];
    if (!d.exists) continue;
    const std::string& r = d.realRoot;
    // The slash test keeps "/srv/cd" from counting as inside "/srv/c". The root "/" needs its own
    // case, since no second slash follows it.
    bool inside =
        r == "/" || cwd == r ||
        (cwd.size() > r.size() && cwd.compare(0, r.size(), r) == 0 && cwd[r.size()] == '/');
    // With c at "/srv/c" and z at "/", the directory "/srv/c/MIT" lies in both; c wins with length
    // 6 against 1. On a tie the earlier letter stays.
    if (inside && (best < 0 || r.size() > bestLen)) {
      best = i;
      bestLen = r.size();
    }
  }
  if (best < 0) return false;
  std::vector<std::string> names;
  std::string rest = cwd.substr(g_map.drives[best].realRoot == "/" ? 0 : bestLen);
  std::size_t p = 0;
  while (p < rest.size()) {
    std::size_t q = rest.find('/', p);
    if (q == std::string::npos) q = rest.size();
    if (q > p) {
      std::string cp;
      if (!Utf8ToCp1252(std::string_view(rest).substr(p, q - p), cp)) return false;
      names.push_back(cp);
    }
    p = q + 1;
  }
  g_map.cwd[best] = std::move(names);
  g_map.current = best;
  return true;
}

const DriveProps& Drive(char letter) {
  int i = IndexOf(letter);
  return i < 0 ? kNoDrive : g_map.drives[i];
}

char CurrentDrive() {
  return static_cast<char>('A' + g_map.current);
}

// Works in two passes: first the path is split into names purely as text, then the names are
// looked up one by one from the drive's root. A missing entry is not an error; the caller sees it
// in exists and parentExists.
int ResolvePath(std::string_view path, ResolvedPath& out) {
  out = ResolvedPath{};
  if (path.empty()) return kIoPathNotFound;
  int drive = g_map.current;
  std::string_view rest = path;
  if (path.size() >= 2 && path[1] == ':') {
    drive = IndexOf(path[0]);
    if (drive < 0) return kIoPathNotFound;
    rest = path.substr(2);
  }
  const DriveProps& d = g_map.drives[drive];
  if (!d.exists) return kIoPathNotFound;
  if (!d.ready) return kIoNotReady;

  std::vector<std::string> names;
  // Without a leading separator the path starts from that drive's own directory: with D: at "\a",
  // "D:b" becomes the names a and b.
  if (rest.empty() || !IsSep(rest.front())) names = g_map.cwd[drive];
  std::size_t p = 0;
  while (p <= rest.size()) {
    std::size_t q = p;
    while (q < rest.size() && !IsSep(rest[q])) ++q;
    std::string_view part = rest.substr(p, q - p);
    // Applied to the text before any disk access: "\a\..\b" yields just b, whether or not a
    // exists. At the root there is nothing to remove, which keeps the path inside the drive.
    if (part == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!part.empty() && part != ".") {
      if (!ValidName(part)) return kIoInvalidName;
      names.emplace_back(part);
    }
    p = q + 1;
  }

  out.drive = static_cast<char>('A' + drive);
  // The walk starts as the root itself, so a path without names, such as "C:\", is reported as an
  // existing folder.
  out.hostPath = d.root;
  out.parentExists = true;
  out.exists = true;
  out.isDir = true;
  out.hostMode = S_IFDIR | 0755;
  std::string found, foundHost;
  struct stat st;
  for (std::size_t i = 0; i < names.size(); ++i) {
    bool last = i + 1 == names.size();
    // Once one name is missing, those below it are not looked up but count as missing too.
    int code =
        out.exists ? FindName(out.hostPath, names[i], found, foundHost, st) : kIoFileNotFound;
    if (code != kIoOk && code != kIoFileNotFound) return code;
    if (code == kIoOk) {
      names[i] = found;
      out.hostPath += "/" + foundHost;
      out.isDir = S_ISDIR(st.st_mode);
      out.hostMode = st.st_mode;
      out.hostSize = st.st_size;
      // A plain file in the middle of a path cannot hold the next name, so the rest is treated as
      // missing.
      if (!last && !out.isDir) {
        out.exists = false;
        out.parentExists = false;
      }
    } else {
      // Missing names are still appended, so hostPath is where the entry would be created. With
      // only "C:\WKOLVAD" present, "C:\WKOLVAD\MIT" gives parentExists true and exists false.
      out.hostPath += "/" + Cp1252ToUtf8(names[i]);
      if (!last) out.parentExists = false;
      out.exists = false;
      out.isDir = false;
    }
  }
  // Drops the mode and size left over from the last folder that was found.
  if (!out.exists) {
    out.isDir = false;
    out.hostMode = 0;
    out.hostSize = 0;
  }
  out.winPath = JoinWin(out.drive, names);
  return kIoOk;
}

bool BookSpace(char drive, std::int64_t bytes) {
  int i = IndexOf(drive);
  if (i < 0) return true;
  DriveProps& d = g_map.drives[i];
  if (!d.freeSet) return true;
  // An addition may use up the space exactly: 4096 bytes fit into 4096 free and leave 0. Removals
  // pass negative bytes and are never refused.
  if (bytes > 0 && bytes > d.freeBytes) return false;
  d.freeBytes -= bytes;
  return true;
}

std::int64_t SpaceLeft(char drive) {
  int i = IndexOf(drive);
  if (i < 0 || !g_map.drives[i].freeSet) return INT64_MAX;
  return g_map.drives[i].freeBytes;
}

// Nothing changes unless the path resolves to an existing folder; otherwise the code is left
// pending. The names come from winPath, so they carry the case found on disk, as cwd requires.
void ChangeDir(std::string_view path) {
  ResolvedPath r;
  int code = ResolvePath(path, r);
  if (code == kIoOk && !(r.exists && r.isDir)) code = kIoPathNotFound;
  if (code != kIoOk) return SetIoFailure(code);
  int i = IndexOf(r.drive);
  std::vector<std::string> names;
  std::string_view w = std::string_view(r.winPath).substr(3);
  std::size_t p = 0;
  while (p < w.size()) {
    std::size_t q = w.find('\\', p);
    if (q == std::string_view::npos) q = w.size();
    names.emplace_back(w.substr(p, q - p));
    p = q + 1;
  }
  g_map.cwd[i] = std::move(names);
  g_map.current = i;
}

std::string CurrentDir() {
  return CurrentDirOf(CurrentDrive());
}

std::string CurrentDirOf(char drive) {
  int i = IndexOf(drive);
  if (i < 0) return {};
  return JoinWin(static_cast<char>('A' + i), g_map.cwd[i]);
}

std::int64_t DiskFree(int drive) {
  // Drive numbers count from 1, so 3 becomes index 2, which is C:.
  int i = drive == 0 ? g_map.current : drive - 1;
  if (i < 0 || i >= kDrives) return -1;
  const DriveProps& d = g_map.drives[i];
  if (!d.exists || !d.ready) return -1;
  if (d.freeSet) return d.freeBytes;
  struct statvfs vfs;
  if (statvfs(d.root.c_str(), &vfs) != 0) return -1;
  // f_bavail counts blocks of f_frsize bytes; both are widened before multiplying so that large
  // disks do not overflow.
  return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

// The mode is only stored, so that the next call can hand it back as the previous one.
unsigned SetErrorMode(unsigned mode) {
  unsigned old = g_errorMode;
  g_errorMode = mode;
  return old;
}

}  // namespace kolva
