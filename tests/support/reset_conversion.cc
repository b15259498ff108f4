// Reset of the conversion layer: the engine's shared flag and reporter, the two engine instances as
// before their page caches were set up, and the member and bank families' files (closed), record
// buffers and flags.
#include "conversion/bankndb.h"
#include "conversion/engine_report.h"
#include "conversion/keyed_store.h"
#include "conversion/mitdb.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "support/system_reset.h"

namespace kolva::test {
namespace {

void ResetEngine(KeyedEngine& e) {
  e.EngineResult = 0;
  e.headerBuffer.reset();
  e.headerBufferSize = 0;
  e.cache = PageCache{};
  e.fileReads = 0;
  e.fileWrites = 0;
  e.lostWrites = 0;
}

// A handle as before its first open; a file a test left open is closed.
template <typename Handle>
void ResetHandle(Handle& h) {
  if (h.file.isOpen()) FileClose(h.file);
  ClearIoResult();
  h = Handle{};
}

void ResetConversionState() {
  LastOpOk = true;
  SetFileErrorReporter(nullptr);
  ResetEngine(MemberEngine);
  ResetEngine(BankEngine);
  ResetHandle(MemberDataFile);
  ResetHandle(MemberIndex1);
  ResetHandle(MemberIndex2);
  ResetHandle(MemberIndex3);
  ResetHandle(BankDataFile);
  ResetHandle(BankIndex);
  MemberRecord.fill(0);
  BankRecord.fill(0);
  MemberRecordNo = 0;
  BankRecordNo = 0;
  MemberFilesOpen = false;
  BankFilesOpen = false;
}

const ResetStep kStep(ResetConversionState);

}  // namespace
}  // namespace kolva::test
