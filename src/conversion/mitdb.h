// Member file family (unit mitdb): the member instance of the keyed record engine.
#pragma once

#include "conversion/keyed_store.h"

namespace kolva {

// Member records of up to 507 bytes, keys of up to 33 characters; reported as file text T 55,
// error kind 1; started at location 2710.
inline constexpr EngineConfig kMemberEngineConfig{507, 33, 55, 1, 2710};

// The member instance: its result code, header buffer and page cache.
extern KeyedEngine MemberEngine;

}  // namespace kolva
