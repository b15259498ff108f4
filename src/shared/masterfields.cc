// The in-memory master record and its named fields.
#include "shared/masterfields.h"

#include "platform/little_endian.h"

namespace kolva {

// Keeps the master record as raw bytes and reaches single fields at fixed offsets. The wider
// numbers go through byte-wise helpers because they lie at odd offsets such as 19 and 1617.
// Setters change the copy in memory only, so saving it is a separate step.
std::array<std::uint8_t, kMasterRecordSize> MasterRecord{};

std::uint8_t LastErrorKind() {
  return MasterRecord[kLastErrorKindOffset];
}
void SetLastErrorKind(std::uint8_t kind) {
  MasterRecord[kLastErrorKindOffset] = kind;
}

std::uint16_t LastErrorCode() {
  return GetU16Le(&MasterRecord[kLastErrorCodeOffset]);
}
void SetLastErrorCode(std::uint16_t code) {
  PutU16Le(&MasterRecord[kLastErrorCodeOffset], code);
}

std::int32_t LastErrorLocation() {
  return GetI32Le(&MasterRecord[kLastErrorLocationOffset]);
}
void SetLastErrorLocation(std::int32_t location) {
  PutI32Le(&MasterRecord[kLastErrorLocationOffset], location);
}

Text DataVersion() {
  Text version;
  version.load(&MasterRecord[kDataVersionOffset]);
  return version;
}

void SetCurrentDataVersion() {
  // The text type is sized to exactly four characters, which keeps the store to five bytes and off
  // byte 1128.
  ShortText<kCurrentDataVersion.size()>(kCurrentDataVersion)
      .store(&MasterRecord[kDataVersionOffset]);
}

bool SignalsOn() {
  return MasterRecord[kSignalsOnOffset] != 0;
}

}  // namespace kolva
