// Case-insensitive names and wildcards.
#include "platform/names.h"

#include <vector>

#include "platform/cp1252.h"

namespace kolva {

// Folds case byte by byte, so a key is as long as its name. WildcardMatch folds with the same
// UpperCp1252 as NameKey, while SameAsciiName keeps accented letters of different case apart.
std::string NameKey(std::string_view cp1252) {
  std::string key(cp1252);
  for (char& c : key) c = UpperCp1252(c);
  return key;
}

bool SameAsciiName(std::string_view a, std::string_view b) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

bool WildcardMatch(std::string_view pattern, std::string_view text) {
  // Iterative glob with one backtrack point: the last * seen and the text position it resumes at.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || UpperCp1252(pattern[p]) == UpperCp1252(text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // The last * takes one more character and matching restarts behind it: with *ab on aab, b
      // fails on the second a, resume goes from 0 to 1, and ab then matches.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace kolva
