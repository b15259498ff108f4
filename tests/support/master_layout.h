// Where the master record STAMM.DAT keeps the fields the tests read and write. Written here from
// the file's documented layout, not taken from the production header, so that a wrong offset there
// fails a test instead of moving the test along with it.
#pragma once

#include <cstddef>

namespace kolva::test {

constexpr std::size_t kMasterRecordBytes = 3024;
constexpr std::size_t kMasterErrorKindAt = 16;        // one byte
constexpr std::size_t kMasterErrorCodeAt = 19;        // 16 bits, little-endian
constexpr std::size_t kMasterVersionAt = 1123;        // length byte and up to four characters
constexpr std::size_t kMasterVersionBytes = 5;        // "\x04" "4.71"
constexpr std::size_t kMasterSignalsAt = 1129;        // one byte
constexpr std::size_t kMasterErrorLocationAt = 1617;  // 32 bits, little-endian

}  // namespace kolva::test
