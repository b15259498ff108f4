// Backup sets: their names and folder, the counter file that numbers them, and the set header file.
//
// A set is two files in the backup folder \WSICH-KOLVAD of the backup drive, named for its number:
// "MIT" and five digits, with ".W01" for the set header file and ".001" for the set data file (its
// blocks: setblock.h). Nothing inside them marks a set, no magic number, version or checksum; a
// set is known by its file names alone, and whatever lies in such files may be damaged or made by
// anyone. Sets written by the product are numbered 1 to 9999; the seed set on the installation
// medium is number 0.
//
// Counter file \WKOLVAD\ss.dat (on the current drive): records of 24 bytes, only the first used;
// signed 32-bit little-endian numbers.
//
//   OFFSET  SIZE  FIELD
//   0       4     LastSetNumber    number of the last set the product wrote; 0 when none yet
//   4       4     RecentStamps[1]  BackupStamp of the fifth-newest backup
//   8..23   4     RecentStamps[2..5], the newest last
//
// Set header file: one record of 2408 bytes, as our writer writes it; a longer file (a copy padded
// to 128- or 512-byte pieces, or a second record) is read by its first. Little-endian numbers.
//
//   OFFSET        SIZE  FIELD
//   0             1     FileCount        used entries, 0..50 (a larger count is damage)
//   1             4     BackupStamp      the product's stamp at backup time; never evaluated
//   5             1     reserved
//   6             2     ProgressDivisor  records of all files, an empty file counting as 1,
//                                        divided by 100; 1 when that is 0 (only the progress
//                                        display reads it)
//   8 + 48(i-1)   48    entry i, i = 1..50; entries past FileCount carry no meaning
//
// Entry (offsets within the entry):
//
//   OFFSET  SIZE  FIELD
//   0       1     reserved
//   1       1+40  StoredPath    length byte (0..40) and characters: "\WKOLVAD\MIT\" + the file
//                               name, no drive letter; where the file is restored
//   42      1     reserved
//   43      1     HeaderRecord  1: a keyed record file whose first record is its 14-byte header;
//                               the restore does not read it
//   44      2     RecordSize    the file's record size S
//   46      2     BlockCount    blocks of this file in the data file; the entries' blocks follow
//                               each other in entry order
//
// Reserved bytes, the entries past FileCount and the filler of blocks are written as zeros here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace kolva {

inline constexpr std::string_view kSetNamePrefix = "MIT";  // SeedBackupPrefix
inline constexpr std::string_view kBackupFolder = "\\WSICH-KOLVAD";
inline constexpr std::string_view kBackupCounterFile = "\\WKOLVAD\\ss.dat";
// The name the restore writes the master record (conversion/data_files.h) under until every other
// file is complete (restore.h); a set that names it is damaged.
inline constexpr std::string_view kMasterRestoringName = "STAMM.$$$";
inline constexpr std::string_view kSetDataExtension = ".001";
inline constexpr std::string_view kSetHeaderExtension = ".W01";

inline constexpr std::uint32_t kMaxSetNameNumber = 99999;  // five digits
inline constexpr std::size_t kSetNameLength = 8;

inline constexpr std::size_t kCounterRecordSize = 24;
inline constexpr std::size_t kRecentStampCount = 5;

inline constexpr std::size_t kSetHeaderSize = 2408;
inline constexpr std::size_t kSetHeaderFixedSize = 8;
inline constexpr std::size_t kSetEntrySize = 48;
inline constexpr std::size_t kMaxSetFiles = 50;
inline constexpr std::size_t kStoredPathMax = 40;

// "MIT" and the decimal digits of number (0..99999), zeros inserted after the prefix up to 8
// characters: SetName(12) == "MIT00012".
ShortText<kSetNameLength> SetName(std::uint32_t number);

// The set number of a set file name ("MIT00012.001", any case): the decimal value of characters
// 4 to 8. False when the name does not begin with "MIT" and five decimal digits.
bool SetNumberOfName(std::string_view fileName, std::uint32_t& number);

// drive + ":" + "\WSICH-KOLVAD" + "\" + set name + extension: "C:\WSICH-KOLVAD\MIT00000.W01".
std::string SetFilePath(char drive, std::uint32_t number, std::string_view extension);

struct BackupCounter {
  std::int32_t lastSetNumber = 0;
  std::array<std::int32_t, kRecentStampCount> recentStamps{};  // [0] fifth-newest, [4] newest
};

void DecodeBackupCounter(const std::uint8_t* record, BackupCounter& out);
void EncodeBackupCounter(const BackupCounter& counter, std::uint8_t* record);

struct SetEntry {
  std::uint8_t rawPathLength = 0;        // the stored length byte; only 0..40 are sound
  ShortText<kStoredPathMax> storedPath;  // the path as used: at most 40 characters
  std::uint8_t headerRecord = 0;         // as stored; our writer writes 0 or 1
  std::uint16_t recordSize = 0;          // S
  std::uint16_t blockCount = 0;          // blocks in the data file
};

struct SetHeader {
  std::uint8_t fileCount = 0;  // as stored; only 0..50 are sound
  std::int32_t backupStamp = 0;
  std::uint16_t progressDivisor = 0;
  std::array<SetEntry, kMaxSetFiles> entries{};  // entries[0] is entry 1

  // The entries a reader may use: FileCount, and never more than the 50 there are.
  std::size_t UsedEntries() const { return fileCount < kMaxSetFiles ? fileCount : kMaxSetFiles; }
};

// The stored record (kSetHeaderSize bytes) <-> the header. Decoding reads every entry, used or not.
void DecodeSetHeader(const std::uint8_t* record, SetHeader& out);
void EncodeSetHeader(const SetHeader& header, std::uint8_t* record);

// The file name of a stored path that names a plain file of the data folder: "\WKOLVAD\MIT\" in
// any case, then a name of at least one character without a separator (\ or /), a drive colon, a
// wildcard, one of < > " | or a control character, and other than "." and "..". False for any
// other path: restoring it would write outside the data folder.
bool DataFileNameOf(std::string_view storedPath, std::string_view& name);

// True when a used entry names the master record \WKOLVAD\MIT\STAMM.DAT (in any case).
bool NamesMasterRecord(const SetHeader& header);

}  // namespace kolva
