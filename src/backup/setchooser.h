// The set chooser: scans the backup folder of the backup drive, lists its sets oldest first in the
// table viewer with the newest preselected, and opens the chosen set's two files for the restore.
//
// Which entries of the backup folder are sets. Each entry found by the search of
// BackupDrive + ":\WSICH-KOLVAD\*.*" (all attributes, in the order the search returns them) is
// taken in upper case:
//   - a name that does not begin with "MIT" is skipped;
//   - a name shorter than 10 characters, or whose characters 4 to 8 are not five decimal digits
//     of a number 0 to 65535, is no set file and is passed over;
//   - character 10 "S" is reported (FatalStop 201) and the entry is then listed as a set;
//   - character 10 "W" (a set header file) is skipped;
//   - any other entry is a set data file: its set number and the modification time of the entry.
// The set list keeps at most 1000 sets ordered by time, oldest first; a set goes after every set
// of an equal or earlier time, so sets of equal times keep the search's order. With 1000 sets
// listed, a further one makes room by dropping the oldest, or is dropped itself when it is older
// than all of them: the list holds the 1000 newest.
//
// The list level (50 characters wide, one column, title "Vorhandene Sicherungen") holds one row
// per set: the set number right-aligned in columns 1 to 5, T 9802 and ":" from column 10, the date
// text ("03.05.2024 18:05:09") from column 16, 0xB3 in column 51; the row's key is the set number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "backup/backupset.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kolva {

inline constexpr std::size_t kMaxListedSets = 1000;
// FatalStop location of a set file whose extension begins with "S"; CheckIo location of a row.
inline constexpr std::int32_t kSetListLocation = 201;

struct ListedSet {
  std::uint16_t number = 0;
  std::int64_t time = 0;   // modification time of the set data file, seconds since 1970
  ShortText<20> dateText;  // the system's short date and long time
};

struct SetList {
  std::array<ListedSet, kMaxListedSets> sets{};  // sets[0 .. count - 1], oldest first
  std::size_t count = 0;

  // Inserts after every set of an equal or earlier time; when full, the oldest set (or the new
  // one, when it is older than all) is dropped.
  void Insert(const ListedSet& set);
};

// The set the chooser hands to the restore: its data file open for reading as a file of
// 12288-byte records, its header as read, and for the set checker the header file's first record
// and the file's size in bytes.
struct ChosenSet {
  File dataFile;
  SetHeader header;
  std::uint16_t number = 0;
  std::array<std::uint8_t, kSetHeaderSize> headerRecord{};
  std::int64_t headerFileSize = 0;
};

// Scans the backup folder of drive into list (emptied first), by the rules above.
void ScanBackupFolder(char drive, SetList& list);

// Picks a set on BackupDrive: the drive check (which may change the drive), the scan, and when no
// set is found I 9910 with the letter and the question F 9910 (yes: the drive-letter dialog; no:
// the same drive again; both scan again); a single set is taken without the viewer unless
// confirmSingleSet is given (the data folder holds data a restore would replace: setaside.h);
// several are shown in the viewer in choose mode (help 962) with the newest preselected. Then the
// chosen set's files are opened. True with chosen filled in; false with ExitKey 27 when the user
// cancelled, or when a file of the set could not be opened or read (nothing then stays open).
bool ChooseBackupSet(ChosenSet& chosen, bool confirmSingleSet = false);

}  // namespace kolva
