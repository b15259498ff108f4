// The process-wide copy of the master record.
#include "conversion/masterrecord.h"

namespace kolva {

std::array<std::uint8_t, kMasterRecordSize> MasterRecord{};

}  // namespace kolva
