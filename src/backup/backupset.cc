// Set names and numbers, the counter record and the set header record.
#include "backup/backupset.h"

#include <algorithm>
#include <cstring>

#include "conversion/data_files.h"
#include "platform/little_endian.h"
#include "platform/names.h"

namespace kolva {
namespace {

// Offsets in the header record and in an entry.
constexpr std::size_t kFileCountAt = 0;
constexpr std::size_t kStampAt = 1;
constexpr std::size_t kDivisorAt = 6;
// From here on the offsets count from the start of an entry, not of the record. Entry 2 starts at
// 8 + 48 = 56, so its block count lies at 56 + 46 = 102.
constexpr std::size_t kPathAt = 1;
constexpr std::size_t kHeaderFlagAt = 43;
constexpr std::size_t kRecordSizeAt = 44;
constexpr std::size_t kBlockCountAt = 46;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

ShortText<kSetNameLength> SetName(std::uint32_t number) {
  // The cap keeps digits to five characters at most; with more, the unsigned zero count in the
  // append below would wrap round. 12 gets 8 - 3 - 2 = 3 zeros; 100000 is cut to 99999 and shares
  // its name.
  std::string digits = std::to_string(std::min(number, kMaxSetNameNumber));
  std::string name(kSetNamePrefix);
  name.append(kSetNameLength - kSetNamePrefix.size() - digits.size(), '0');
  return ShortText<kSetNameLength>(name + digits);
}

bool SetNumberOfName(std::string_view fileName, std::uint32_t& number) {
  if (fileName.size() < kSetNameLength) return false;
  // Only the file name goes through NameKey, so kSetNamePrefix has to be written in the form
  // NameKey yields.
  if (NameKey(fileName.substr(0, kSetNamePrefix.size())) != kSetNamePrefix) return false;
  std::uint32_t value = 0;
  for (std::size_t i = kSetNamePrefix.size(); i < kSetNameLength; ++i) {
    if (!IsDigit(fileName[i])) return false;
    value = value * 10 + static_cast<std::uint32_t>(fileName[i] - '0');
  }
  // Assigned only after all five digits have passed: on false the caller's number is unchanged.
  number = value;
  return true;
}

std::string SetFilePath(char drive, std::uint32_t number, std::string_view extension) {
  std::string path{drive, ':'};
  path += kBackupFolder;
  path += '\\';
  path += SetName(number).view();
  path += extension;
  return path;
}

void DecodeBackupCounter(const std::uint8_t* record, BackupCounter& out) {
  out.lastSetNumber = GetI32Le(record);
  // Stamp i lies at 4 + 4i: the newest, i = 4, is at 20 and ends exactly at the record's 24 bytes.
  for (std::size_t i = 0; i < kRecentStampCount; ++i)
    out.recentStamps[i] = GetI32Le(record + 4 + 4 * i);
}

void EncodeBackupCounter(const BackupCounter& counter, std::uint8_t* record) {
  PutI32Le(record, counter.lastSetNumber);
  for (std::size_t i = 0; i < kRecentStampCount; ++i)
    PutI32Le(record + 4 + 4 * i, counter.recentStamps[i]);
}

void DecodeSetHeader(const std::uint8_t* record, SetHeader& out) {
  out.fileCount = record[kFileCountAt];
  out.backupStamp = GetI32Le(record + kStampAt);
  out.progressDivisor = GetU16Le(record + kDivisorAt);
  // Runs over the fixed 50 places, not fileCount, so a damaged count of 200 cannot lead the reads
  // past the record: 8 + 50 * 48 = 2408.
  for (std::size_t i = 0; i < kMaxSetFiles; ++i) {
    const std::uint8_t* e = record + kSetHeaderFixedSize + i * kSetEntrySize;
    SetEntry& entry = out.entries[i];
    // Kept apart from the path, which holds at most 40 characters: a damaged length of 200 can
    // still be recognised here.
    entry.rawPathLength = e[kPathAt];
    entry.storedPath.load(e + kPathAt);
    entry.headerRecord = e[kHeaderFlagAt];
    entry.recordSize = GetU16Le(e + kRecordSizeAt);
    entry.blockCount = GetU16Le(e + kBlockCountAt);
  }
}

void EncodeSetHeader(const SetHeader& header, std::uint8_t* record) {
  // Has to come before the fields: the loop below fills used entries only and skips the reserved
  // bytes.
  std::memset(record, 0, kSetHeaderSize);
  record[kFileCountAt] = header.fileCount;
  PutI32Le(record + kStampAt, header.backupStamp);
  PutU16Le(record + kDivisorAt, header.progressDivisor);
  for (std::size_t i = 0; i < header.UsedEntries(); ++i) {
    std::uint8_t* e = record + kSetHeaderFixedSize + i * kSetEntrySize;
    const SetEntry& entry = header.entries[i];
    entry.storedPath.store(e + kPathAt);
    e[kHeaderFlagAt] = entry.headerRecord;
    PutU16Le(e + kRecordSizeAt, entry.recordSize);
    PutU16Le(e + kBlockCountAt, entry.blockCount);
  }
}

bool DataFileNameOf(std::string_view storedPath, std::string_view& name) {
  // Equality is refused as well, since the folder alone leaves no file name.
  if (storedPath.size() <= kDataFolder.size()) return false;
  if (NameKey(storedPath.substr(0, kDataFolder.size())) != NameKey(kDataFolder)) return false;
  std::string_view rest = storedPath.substr(kDataFolder.size());
  if (rest == "." || rest == "..") return false;
  for (char c : rest) {
    // Without the cast, a signed char such as 0xE4 would be negative and pass for a control
    // character. This test also catches a zero byte, which strchr below would find as the end of
    // its list.
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
  }
  // name is a view into storedPath's characters and is valid only as long as they are.
  name = rest;
  return true;
}

bool NamesMasterRecord(const SetHeader& header) {
  for (std::size_t i = 0; i < header.UsedEntries(); ++i) {
    std::string_view name;
    if (DataFileNameOf(header.entries[i].storedPath.view(), name) &&
        NameKey(name) == NameKey(kMasterFileName))
      return true;
  }
  return false;
}

}  // namespace kolva
