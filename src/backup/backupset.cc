// Set names and numbers, the counter record and the set header record.
#include "backup/backupset.h"

#include <algorithm>
#include <cstring>

#include "conversion/data_files.h"
#include "platform/names.h"

namespace kolva {
namespace {

// Offsets in the header record and in an entry.
constexpr std::size_t kFileCountAt = 0;
constexpr std::size_t kStampAt = 1;
constexpr std::size_t kDivisorAt = 6;
constexpr std::size_t kPathAt = 1;
constexpr std::size_t kHeaderFlagAt = 43;
constexpr std::size_t kRecordSizeAt = 44;
constexpr std::size_t kBlockCountAt = 46;

std::uint16_t GetU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::int32_t GetI32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
      static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutI32(std::uint8_t* p, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

ShortText<kSetNameLength> SetName(std::uint32_t number) {
  std::string digits = std::to_string(std::min(number, kMaxSetNameNumber));
  std::string name(kSetNamePrefix);
  name.append(kSetNameLength - kSetNamePrefix.size() - digits.size(), '0');
  return ShortText<kSetNameLength>(name + digits);
}

bool SetNumberOfName(std::string_view fileName, std::uint32_t& number) {
  if (fileName.size() < kSetNameLength) return false;
  if (NameKey(fileName.substr(0, kSetNamePrefix.size())) != kSetNamePrefix) return false;
  std::uint32_t value = 0;
  for (std::size_t i = kSetNamePrefix.size(); i < kSetNameLength; ++i) {
    if (!IsDigit(fileName[i])) return false;
    value = value * 10 + static_cast<std::uint32_t>(fileName[i] - '0');
  }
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
  out.lastSetNumber = GetI32(record);
  for (std::size_t i = 0; i < kRecentStampCount; ++i)
    out.recentStamps[i] = GetI32(record + 4 + 4 * i);
}

void EncodeBackupCounter(const BackupCounter& counter, std::uint8_t* record) {
  PutI32(record, counter.lastSetNumber);
  for (std::size_t i = 0; i < kRecentStampCount; ++i)
    PutI32(record + 4 + 4 * i, counter.recentStamps[i]);
}

void DecodeSetHeader(const std::uint8_t* record, SetHeader& out) {
  out.fileCount = record[kFileCountAt];
  out.backupStamp = GetI32(record + kStampAt);
  out.progressDivisor = GetU16(record + kDivisorAt);
  for (std::size_t i = 0; i < kMaxSetFiles; ++i) {
    const std::uint8_t* e = record + kSetHeaderFixedSize + i * kSetEntrySize;
    SetEntry& entry = out.entries[i];
    entry.rawPathLength = e[kPathAt];
    entry.storedPath.load(e + kPathAt);
    entry.headerRecord = e[kHeaderFlagAt];
    entry.recordSize = GetU16(e + kRecordSizeAt);
    entry.blockCount = GetU16(e + kBlockCountAt);
  }
}

void EncodeSetHeader(const SetHeader& header, std::uint8_t* record) {
  std::memset(record, 0, kSetHeaderSize);
  record[kFileCountAt] = header.fileCount;
  PutI32(record + kStampAt, header.backupStamp);
  PutU16(record + kDivisorAt, header.progressDivisor);
  for (std::size_t i = 0; i < header.UsedEntries(); ++i) {
    std::uint8_t* e = record + kSetHeaderFixedSize + i * kSetEntrySize;
    const SetEntry& entry = header.entries[i];
    entry.storedPath.store(e + kPathAt);
    e[kHeaderFlagAt] = entry.headerRecord;
    PutU16(e + kRecordSizeAt, entry.recordSize);
    PutU16(e + kBlockCountAt, entry.blockCount);
  }
}

bool DataFileNameOf(std::string_view storedPath, std::string_view& name) {
  if (storedPath.size() <= kDataFolder.size()) return false;
  if (NameKey(storedPath.substr(0, kDataFolder.size())) != NameKey(kDataFolder)) return false;
  std::string_view rest = storedPath.substr(kDataFolder.size());
  if (rest == "." || rest == "..") return false;
  for (char c : rest) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
  }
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
