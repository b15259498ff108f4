// Numbers in the product's files: little-endian and unaligned. The one reader and writer of them.
#pragma once

#include <cstdint>

namespace kolva {

// Builds and splits numbers byte by byte with shifts, so neither the host's byte order nor the
// pointer's alignment matters; p must have two or four bytes.
constexpr std::uint16_t GetU16Le(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr void PutU16Le(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr std::int32_t GetI32Le(const std::uint8_t* p) {
  // Widened to unsigned first, as p[3] << 24 could overflow an int. FE FF FF FF gives 0xFFFFFFFE,
  // that is -2.
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

constexpr void PutI32Le(std::uint8_t* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  p[0] = static_cast<std::uint8_t>(u);
  p[1] = static_cast<std::uint8_t>(u >> 8);
  p[2] = static_cast<std::uint8_t>(u >> 16);
  p[3] = static_cast<std::uint8_t>(u >> 24);
}

}  // namespace kolva
