// Bank file family (unit bankndb): the bank instance of the keyed record engine.
#pragma once

#include "conversion/keyed_store.h"

namespace kolva {

// Bank records of up to 52 bytes, keys of up to 8 characters; reported as file text T 9939, error
// kind 8; started at location 2711.
inline constexpr EngineConfig kBankEngineConfig{52, 8, 9939, 8, 2711};

// The bank instance: its result code, header buffer and page cache.
extern KeyedEngine BankEngine;

}  // namespace kolva
