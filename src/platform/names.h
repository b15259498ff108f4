// Names as the original platform compares them: case-insensitive over code page 1252, with the
// wildcards * and ?.
#pragma once

#include <string>
#include <string_view>

namespace kolva {

// The upper-case form that two names share when they match case-insensitively.
std::string NameKey(std::string_view cp1252);
// Names compared with the ASCII letters a to z folded to upper case, every other byte as it is.
bool SameAsciiName(std::string_view a, std::string_view b);

// Case-insensitive glob: * matches any run of characters (separators included), ? one character.
bool WildcardMatch(std::string_view pattern, std::string_view text);

}  // namespace kolva
