// Conversion between the program's code page 1252 and UTF-8, used wherever text leaves the program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kolva {

// Every byte converts: the 27 assigned code points of 0x80..0x9F to their Unicode characters, the
// five unassigned ones (0x81, 0x8D, 0x8F, 0x90, 0x9D) to the C1 controls of the same value, the
// rest to U+0000..U+00FF.
std::string Cp1252ToUtf8(std::string_view cp1252);

// Converts UTF-8 to code page 1252. Returns false when the input holds a character that code page
// 1252 lacks or is not valid UTF-8; *bad_offset (if given) is then the byte offset of the first
// such character in the input, and out holds the conversion up to it.
bool Utf8ToCp1252(std::string_view utf8, std::string& out, std::size_t* bad_offset = nullptr);

// Upper case of one code page 1252 character: a-z, and the accented letters (ä to Ä, š to Š, ÿ to
// Ÿ, ...); ß and everything else stay.
char UpperCp1252(char c);

}  // namespace kolva
