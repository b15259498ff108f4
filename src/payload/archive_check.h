// Full check of the installation archive held in memory (format in archive.h), for the inspector
// and the tests. It reads the bytes itself and trusts nothing; the extraction refuses what it calls
// damaged, or would install it wrongly.
//
// Directory: at least one whole record; an entry count of 1 to 30; name lengths of at most 60;
// entry 1 named, and named as the message catalogue (ASCII letters in any case); every name
// beginning with a backslash. Data: every chunk of every named entry present, in directory order,
// each with a length of at most 16384. Bytes after the directory record or after the last chunk
// are no fault (nothing reads them); the check stops at the first fault of the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolva {

enum class ArchiveFile { kDirectory, kData };

struct ArchiveFault {
  ArchiveFile file;
  std::string what;  // "offset N: ..." where an offset applies; UTF-8
};

// One entry of the directory as the extraction sees it.
struct ArchiveListing {
  std::size_t number = 0;    // 1 .. 30
  std::string name;          // code page 1252; empty: the entry is skipped
  std::uint16_t chunks = 0;  // as stored
  std::int64_t bytes = 0;    // content bytes of the chunks found in the data
  std::int64_t offset = 0;   // offset of the entry's first chunk in the data
};

struct ArchiveCheck {
  std::vector<ArchiveFault> faults;  // in the order found
  bool directoryRead = false;        // false: shorter than one record, nothing else was looked at
  std::vector<ArchiveListing> entries;  // the entries looked at (at most 30)
  std::int64_t dataUsed = 0;            // bytes of the data read by the chunks (when sound)
  bool dataSound = false;               // every chunk of every named entry was found whole
};

ArchiveCheck CheckArchive(std::string_view directory, std::string_view data);

}  // namespace kolva
