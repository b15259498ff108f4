// Directory search by pattern with the original platform's attribute filter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/attributes.h"

namespace kolva {

struct SearchState;  // the open search; internal

struct SearchRec {
  std::string name;       // code page 1252, as on disk (the host's UTF-8 name converted)
  int attr = 0;           // FileAttr bits (attributes.h)
  std::int64_t size = 0;  // bytes
  std::int64_t time = 0;  // modification time, seconds since 1970 (UTC)
  std::string dateText;   // local date "03.05.2024"
  std::string timeText;   // local time "18:05:09"
  std::shared_ptr<SearchState> state;
};

// Pattern: a Windows path whose last part may hold * and ? (matched case-insensitively, "*.*"
// matches every name). Filter: plain files match whatever the filter; folders only when it holds
// kFaDirectory; hidden or system entries only when it holds those bits. "." and ".." come back as
// folders when the pattern matches them.
// FindFirst returns 0 and fills rec, or 2 (nothing found), 3 (bad path), 21 (drive not ready), or
// the error of a folder that cannot be listed or looked into (errno_map.h: EACCES 5), which is
// never reported as "nothing found"; FindNext returns 0 or 18 (no more). Both also leave a
// failure code pending. The entries are read whole at FindFirst, so FindNext meets no host error.
int FindFirst(std::string_view pattern, int attr, SearchRec& rec);
int FindNext(SearchRec& rec);
void FindClose(SearchRec& rec);

}  // namespace kolva
