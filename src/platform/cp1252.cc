// Code page 1252 <-> UTF-8.
#include "platform/cp1252.h"

#include <cstdint>

namespace kolva {
namespace {

// Unicode of 0x80..0x9F; the unassigned ones map to the C1 control of the same value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

char32_t ToUnicode(unsigned char c) {
  if (c >= 0x80 && c <= 0x9F) return kHigh[c - 0x80];
  return c;
}

// Three bytes suffice, because the largest value ToUnicode yields is 0x2122.
void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    // For ü, 0xFC: 0xC0 | 3 = 0xC3, then 0x80 | 0x3C = 0xBC.
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// Returns -1 for a character code page 1252 lacks.
int FromUnicode(char32_t u) {
  // 0x80 to 0x9F is left to the table: U+0081 is found there and maps to itself, U+0080 is not and
  // gives -1.
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<int>(u);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == u) return 0x80 + i;
  return -1;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size() + in.size() / 4);
  for (char c : in) AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

// Stops at the first bad or unmappable character; out then keeps the part converted so far, and
// bad_offset, when given, receives the byte offset of that character's lead byte. Since out is
// cleared first, in must not view it.
bool Utf8ToCp1252(std::string_view in, std::string& out, std::size_t* bad_offset) {
  out.clear();
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    auto b0 = static_cast<unsigned char>(in[i]);
    char32_t u = 0;
    std::size_t len = 0;
    if (b0 < 0x80) {
      u = b0;
      len = 1;
    } else if ((b0 & 0xE0) == 0xC0) {
      u = b0 & 0x1F;
      len = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
      u = b0 & 0x0F;
      len = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
      // Decoded for completeness only: code page 1252 has nothing above U+FFFF, so these sequences
      // end in failure.
      u = b0 & 0x07;
      len = 4;
    }
    // len is still 0 for a stray continuation byte or a lead of 0xF8 and above. The length test
    // keeps the loop below from reading past a sequence cut off at the end.
    bool ok = len != 0 && i + len <= in.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      auto b = static_cast<unsigned char>(in[i + k]);
      if ((b & 0xC0) != 0x80) ok = false;
      u = (u << 6) | (b & 0x3F);
    }
    // Overlong forms are invalid UTF-8.
    if (ok && ((len == 2 && u < 0x80) || (len == 3 && u < 0x800) || (len == 4 && u < 0x10000)))
      ok = false;
    int c = ok ? FromUnicode(u) : -1;
    if (c < 0) {
      if (bad_offset) *bad_offset = i;
      return false;
    }
    out += static_cast<char>(c);
    i += len;
  }
  return true;
}

char UpperCp1252(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<char>(c - 16);  // š œ ž
  // Its capital lies outside the 32 step: 0xFF - 32 would be 0xDF, ß.
  if (c == 0xFF) return static_cast<char>(0x9F);                              // ÿ
  // Without the exception ÷ (0xF7) would become × (0xD7). ß at 0xDF lies below the range and stays
  // as it is.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);  // à..þ but ÷
  return ch;
}

}  // namespace kolva
