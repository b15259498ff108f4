// The process-wide copy of the master record.
#include "conversion/masterrecord.h"

#include "platform/io_result.h"

namespace kolva {

std::array<std::uint8_t, kMasterRecordSize> MasterRecord{};

namespace {

std::uint32_t GetLe(std::size_t offset, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | MasterRecord[offset + i];
  return v;
}

void PutLe(std::size_t offset, int width, std::uint32_t v) {
  for (int i = 0; i < width; ++i)
    MasterRecord[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::uint8_t LastErrorKind() {
  return MasterRecord[kLastErrorKindOffset];
}
void SetLastErrorKind(std::uint8_t kind) {
  MasterRecord[kLastErrorKindOffset] = kind;
}

std::uint16_t LastErrorCode() {
  return static_cast<std::uint16_t>(GetLe(kLastErrorCodeOffset, 2));
}
void SetLastErrorCode(std::uint16_t code) {
  PutLe(kLastErrorCodeOffset, 2, code);
}

std::int32_t LastErrorLocation() {
  return static_cast<std::int32_t>(GetLe(kLastErrorLocationOffset, 4));
}
void SetLastErrorLocation(std::int32_t location) {
  PutLe(kLastErrorLocationOffset, 4, static_cast<std::uint32_t>(location));
}

Text DataVersion() {
  Text version;
  version.load(&MasterRecord[kDataVersionOffset]);
  return version;
}

void SetCurrentDataVersion() {
  MasterRecord[kDataVersionOffset] = static_cast<std::uint8_t>(kCurrentDataVersion.size());
  for (std::size_t i = 0; i < kCurrentDataVersion.size(); ++i)
    MasterRecord[kDataVersionOffset + 1 + i] = static_cast<std::uint8_t>(kCurrentDataVersion[i]);
}

bool SignalsOn() {
  return MasterRecord[kSignalsOnOffset] != 0;
}

void ReadMasterRecord(File& f) {
  // A short read leaves the bytes that were there in the buffer: they must not pass for a record.
  std::array<std::uint8_t, kMasterRecordSize> scratch;
  const int pending = IoResult();
  FileRead(f, scratch.data());
  if (PeekIoResult() != 0) return;
  MasterRecord = scratch;
  if (pending != 0) SetIoFailure(pending);
}

void WriteMasterRecord(File& f) {
  FileWrite(f, MasterRecord.data());
}

}  // namespace kolva
