// Bank file family (unit bankndb): the bank instance's state.
#include "conversion/bankndb.h"

namespace kolva {

KeyedEngine BankEngine(kBankEngineConfig);

}  // namespace kolva
