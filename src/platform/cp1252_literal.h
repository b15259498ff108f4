// "Ungültige Laufwerkbezeichnung"_cp: a UTF-8 string literal converted to code page 1252 at compile
// time, so the system's German texts stand in the source as they read. A character that code page
// 1252 lacks is a compile error.
#pragma once

#include <cstddef>
#include <string_view>

namespace kolva {
namespace cp1252_detail {

template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  consteval Utf8Literal(const char (&s)[N]) {  // NOLINT: implicit, for the literal operator
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

// constexpr, not consteval: clang 14 refuses a consteval call with an argument of the calling
// consteval function. It is only called from Convert, so it still runs at compile time.
constexpr int FromUnicode(char32_t u) {
  constexpr char32_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<int>(u);
  for (int i = 0; i < 32; ++i)
    if (high[i] == u) return 0x80 + i;
  return -1;
}

template <std::size_t N>
struct Converted {
  char bytes[N]{};
  std::size_t size = 0;
};

template <std::size_t N>
consteval Converted<N> Convert(const Utf8Literal<N>& lit) {
  Converted<N> out;
  std::size_t i = 0;
  while (i + 1 < N) {  // the last byte is the terminating zero
    auto b = static_cast<unsigned char>(lit.bytes[i]);
    char32_t u = 0;
    std::size_t len = 1;
    if (b < 0x80) {
      u = b;
    } else if ((b & 0xE0) == 0xC0) {
      u = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      u = b & 0x0F;
      len = 3;
    } else {
      throw "not a code page 1252 character";
    }
    for (std::size_t k = 1; k < len; ++k)
      u = (u << 6) | (static_cast<unsigned char>(lit.bytes[i + k]) & 0x3F);
    int c = FromUnicode(u);
    if (c < 0) throw "not a code page 1252 character";
    out.bytes[out.size++] = static_cast<char>(c);
    i += len;
  }
  return out;
}

template <Utf8Literal L>
struct Holder {
  static constexpr Converted<sizeof(L.bytes)> value = Convert(L);
};

}  // namespace cp1252_detail

template <cp1252_detail::Utf8Literal L>
constexpr std::string_view operator""_cp() {
  return {cp1252_detail::Holder<L>::value.bytes, cp1252_detail::Holder<L>::value.size};
}

}  // namespace kolva
