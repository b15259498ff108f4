// Reading and writing record 0 of the master record file.
#include "conversion/masterrecord.h"

#include "platform/io_result.h"

namespace kolva {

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
