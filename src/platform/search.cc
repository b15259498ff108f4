// Directory search: the entries of one folder whose names match, filtered by attributes.
//
// The entries are read and filtered at FindFirst and handed out in order: "." and ".." first
// (never at a drive's root, which has neither), then by the upper-case form of the name. Host
// names that code page 1252 cannot spell are left out: the program could not name them anyway.
#include "platform/search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/attributes.h"
#include "platform/cp1252.h"
#include "platform/drives.h"
#include "platform/errno_map.h"
#include "platform/faults.h"
#include "platform/io_result.h"
#include "platform/names.h"
#include "platform/text.h"

namespace kolva {

struct SearchState {
  struct Entry {
    std::string name;
    std::string key;  // NameKey(name), the sort order
    int attr = 0;
    std::int64_t size = 0;
    std::int64_t time = 0;
  };
  std::vector<Entry> entries;
  std::size_t next = 0;
};

namespace {

// "*.*" matches every name, "abc.*" also "abc": a trailing ".*" may match nothing at all.
bool NameMatches(std::string_view pattern, std::string_view name) {
  if (WildcardMatch(pattern, name)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
    return WildcardMatch(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

// The original platform's filter: an entry is left out when it carries a hidden, system, volume or
// folder bit that the filter does not ask for.
bool PassesFilter(int entryAttr, int filter) {
  int excluded = (kFaHidden | kFaSysFile | kFaVolumeId | kFaDirectory) & ~filter;
  return (entryAttr & excluded) == 0;
}

void Fill(SearchRec& rec, const SearchState::Entry& e) {
  rec.name = e.name;
  rec.attr = e.attr;
  rec.size = e.size;
  rec.time = e.time;
  std::time_t t = static_cast<std::time_t>(e.time);
  std::tm tm{};
  localtime_r(&t, &tm);
  char date[16], clock[16];
  std::strftime(date, sizeof date, "%d.%m.%Y", &tm);
  std::strftime(clock, sizeof clock, "%H:%M:%S", &tm);
  rec.dateText = date;
  rec.timeText = clock;
}

int Fail(int code) {
  SetIoFailure(code);
  return code;
}

}  // namespace

int FindFirst(std::string_view pattern, int attr, SearchRec& rec) {
  rec.state.reset();
  std::size_t cut = pattern.find_last_of("\\/");
  if (cut == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') cut = 1;
  std::string_view name = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  std::string dir(cut == std::string_view::npos ? std::string_view(".")
                                                : pattern.substr(0, cut + 1));
  ResolvedPath r;
  int code = ResolvePath(dir, r);
  std::string shown = code == kIoOk ? r.winPath : std::string(pattern);
  if (code == kIoOk) shown += (shown.back() == '\\' ? "" : "\\") + std::string(name);
  if (int fault = InjectedFault(FileOp::Find, shown)) return Fail(fault);
  if (code == kIoInvalidName) code = kIoPathNotFound;
  if (code != kIoOk) return Fail(code);
  if (!r.exists || !r.isDir) return Fail(kIoPathNotFound);
  if (name.empty()) return Fail(kIoFileNotFound);

  auto state = std::make_shared<SearchState>();
  bool atRoot = r.winPath.size() <= 3;
  // A folder that cannot be listed, or whose entries cannot be looked at, fails with its own
  // error (EACCES: 5): it is never a folder in which nothing was found.
  DIR* d = opendir(r.hostPath.c_str());
  if (!d) return Fail(errno == ENOENT ? kIoPathNotFound : ErrnoToIoCode(errno, IoContext::Other));
  std::string cp;
  int failed = kIoOk;
  for (;;) {
    errno = 0;
    struct dirent* e = readdir(d);
    if (!e) {
      if (errno != 0) failed = ErrnoToIoCode(errno, IoContext::Other);
      break;
    }
    std::string_view host = e->d_name;
    bool dots = host == "." || host == "..";
    if (dots && atRoot) continue;
    if (!Utf8ToCp1252(host, cp) || !NameMatches(name, cp)) continue;
    std::string full = r.hostPath + "/" + e->d_name;
    struct stat st;
    if (stat(full.c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ELOOP) continue;  // gone since the listing, a link to nothing
      failed = ErrnoToIoCode(errno, IoContext::Other);
      break;
    }
    int a = dots ? kFaDirectory : DosAttributes(full, cp, st);
    if (!PassesFilter(a, attr)) continue;
    SearchState::Entry entry{cp, NameKey(cp), a,
                             S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size),
                             static_cast<std::int64_t>(st.st_mtime)};
    state->entries.push_back(std::move(entry));
  }
  closedir(d);
  if (failed != kIoOk) return Fail(failed);
  std::sort(state->entries.begin(), state->entries.end(), [](const auto& a, const auto& b) {
    int ra = a.name == "." ? 0 : a.name == ".." ? 1 : 2;
    int rb = b.name == "." ? 0 : b.name == ".." ? 1 : 2;
    if (ra != rb) return ra < rb;
    return CompareText(a.key, b.key) < 0;
  });
  if (state->entries.empty()) return Fail(kIoFileNotFound);
  Fill(rec, state->entries[0]);
  state->next = 1;
  rec.state = std::move(state);
  return kIoOk;
}

int FindNext(SearchRec& rec) {
  if (!rec.state) return Fail(kIoInvalidHandle);
  SearchState& s = *rec.state;
  if (s.next >= s.entries.size()) return Fail(kIoNoMoreFiles);
  Fill(rec, s.entries[s.next++]);
  return kIoOk;
}

void FindClose(SearchRec& rec) {
  rec.state.reset();
}

}  // namespace kolva
