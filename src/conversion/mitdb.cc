// Member file family (unit mitdb): the member instance's state.
#include "conversion/mitdb.h"

namespace kolva {

KeyedEngine MemberEngine(kMemberEngineConfig);

}  // namespace kolva
