// Reading words and numbers from the program's text files and arguments (scripts, drives.ini,
// catalogue sources, command lines).
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace kolva {

// Blanks between words: space and tab, and the carriage return a line of a file written on the
// original platform ends with.
constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// s without its leading and trailing blanks.
constexpr std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The whole of text as a decimal number of type T (a leading '-' only for signed types). False,
// with out unchanged, for an empty text, any other character, or a value outside T.
template <typename T>
bool ParseDecimal(std::string_view text, T& out) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

}  // namespace kolva
