// The installation archive and its extraction onto the target drive.
//
// The archive is two files in the folder the setup was started from. All numbers little-endian.
//
// Directory file "k_olvaD.000": one record of 1891 bytes; bytes after it are ignored.
//
//   OFFSET          SIZE  FIELD
//   0               1     entry count, 1..30 (0 and above 30 are a damaged archive)
//   1 + 63 * (i-1)  63    entry i, i = 1..30; entries past the count are never looked at
//
// Entry (63 bytes):
//
//   OFFSET  SIZE  FIELD
//   0       1     name length L, 0..60 (a larger byte is read as 60)
//   1       60    name, code page 1252; the first L bytes are used, the rest is filler. The
//                 target path without a drive letter ("\WKOLVAD\TDB\text.txt"); L = 0 means
//                 the entry is skipped and owns no chunks. A name holding a drive colon ':' is
//                 a damaged archive
//   61      2     chunk count, unsigned
//
// Data file "k_olvaD.dat": a byte stream holding, for each named entry in directory order, that
// entry's chunks, with nothing before, between or after that is read. Chunk:
//
//   OFFSET  SIZE  FIELD
//   0       2     length N, 0..16384
//   2       N     file content
//
// A file's content is its chunks' bytes in order; chunk count 0 makes an empty file. Entry 1 is
// the message catalogue "\WKOLVAD\TDB\text.txt": the program frame starts right after it is
// written and loads the catalogue.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/io_result.h"
#include "platform/text.h"

namespace kolva {

inline constexpr std::string_view kArchiveDirectoryFile = "k_olvaD.000";
inline constexpr std::string_view kArchiveDataFile = "k_olvaD.dat";
inline constexpr std::size_t kArchiveMaxEntries = 30;
inline constexpr std::size_t kArchiveNameMax = 60;
inline constexpr std::size_t kArchiveEntrySize = 63;
inline constexpr std::size_t kArchiveEntryChunksOffset = 61;  // within an entry
inline constexpr std::size_t kArchiveDirectorySize = 1 + kArchiveMaxEntries * kArchiveEntrySize;

// Offset of entry number (1 to 30) in the directory record.
constexpr std::size_t ArchiveEntryOffset(std::size_t number) {
  return 1 + (number - 1) * kArchiveEntrySize;
}
inline constexpr std::size_t kArchiveChunkMax = 16384;
inline constexpr std::size_t kArchiveChunkHeaderSize = 2;

struct ArchiveEntry {
  std::uint8_t rawNameLength = 0;   // the stored length byte, 0..255 (only 0..60 are sound)
  ShortText<kArchiveNameMax> name;  // the name as used: at most 60 bytes
  std::uint16_t chunkCount = 0;
};

struct ArchiveDirectory {
  std::uint8_t count = 0;                                  // 0..255 as stored; only 1..30 are sound
  std::array<ArchiveEntry, kArchiveMaxEntries> entries{};  // entries[0] is entry number 1
};

// The stored record <-> the directory. Encoding writes zero filler after each name.
void DecodeArchiveDirectory(const std::uint8_t* record, ArchiveDirectory& out);
void EncodeArchiveDirectory(const ArchiveDirectory& dir, std::uint8_t* record);

// Step codes named in the extraction's error message.
enum ArchiveStep : int {
  kStepOpenData = 1,       // opening the data file
  kStepOpenDirectory = 2,  // opening the directory file
  kStepReadDirectory = 3,  // reading the directory record, or a directory that is not sound
  kStepReadData = 4,       // reading a chunk from the data file
  kStepWriteTarget = 5,    // writing a chunk to a target file
  kStepCreateTarget = 6,   // creating a target file
};

// Result code reported for archive contents that are not sound (entry count 0 or above 30, an
// unnamed first entry, a name with a drive, a chunk length above 16384): the platform's "invalid
// data" number.
inline constexpr int kArchiveDamaged = kIoInvalidData;

// What the extraction needs from the setup program. Every hook may be left empty (then nothing
// happens for it); the setup window fills them all.
struct ExtractHooks {
  std::function<void(std::string_view text)> showStatus;  // the status line Label5 (code page 1252)
  std::function<void(std::int32_t ms)> pause;             // Pause: wait, processing window messages
  std::function<void()> showWaitCursor;
  std::function<void()> showNormalCursor;
  std::function<void()> startProgramFrame;  // StartProgramFrame(NoOpProcedure); sets RunOk
  std::function<void(std::string_view text)> showMessage;  // plain message box with OK (cp 1252)
};

// Writes every named entry of the archive in SetupSourceDir to its target path on the current
// drive, starts the program frame right after entry 1, then copies the documents and the seed
// backup (filecopy.h). Sets the program-wide open mode to read-only.
//
// RunOk is true only when every entry was handled and the frame started. On failure one message
// "Probleme bei der Installation;Fehler :" STEP "/" CODE NAME " Bitte wenden Sie sich an TARVIK"
// is shown (NAME: the current entry's name, empty before a sound directory was read), except when
// the frame start failed, which has shown its own. A target in use by another program (32) whose
// name contains ".pdf" is left unchanged and its chunks are passed over. Files written before a
// failure stay; the archive's files and the target are closed on every return. IoStatus holds the
// last result code taken.
void ExtractArchive(const ExtractHooks& hooks);

}  // namespace kolva
