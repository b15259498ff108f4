// Reset of the conversion layer: the engine's shared flag and reporter, and the two engine
// instances as before their page caches were set up.
#include "conversion/bankndb.h"
#include "conversion/engine_report.h"
#include "conversion/keyed_store.h"
#include "conversion/mitdb.h"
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
}

void ResetConversionState() {
  LastOpOk = true;
  SetFileErrorReporter(nullptr);
  ResetEngine(MemberEngine);
  ResetEngine(BankEngine);
}

const ResetStep kStep(ResetConversionState);

}  // namespace
}  // namespace kolva::test
