// The message catalogue file "text.txt" and its source form.
//
// text.txt: fixed records of 94 bytes, no header, no trailer.
//
//   OFFSET  SIZE  FIELD
//   0       1     category letter: E, F, H, I, K, T or U
//   1       2     text number, unsigned, little-endian
//   3       1     text length n, 0..90
//   4       90    the text: n characters of code page 1252; the bytes after the n-th are unused
//
// Records stand grouped by category in ascending letter order (all E, then F, H, I, K, T, U);
// within a category in any order. A well-formed catalogue holds all seven categories.
//
// Source form (UTF-8, one text a line): "LETTER NUMBER TEXT", the text being everything after the
// single blank that follows the number ("T 9603" alone is the empty text). Blank lines and lines
// whose first non-blank character is '#' are skipped. The compiled file keeps the category order
// above and, within a category, the order of the source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "shared/globals.h"

namespace kolva {

constexpr std::size_t kCatalogueRecordSize = 94;
constexpr std::size_t kCatalogueLetterOffset = 0;
constexpr std::size_t kCatalogueNumberOffset = 1;
constexpr std::size_t kCatalogueTextOffset = 3;  // the length byte, then the characters
constexpr std::size_t kCatalogueTextMax = 90;
constexpr std::string_view kCatalogueCategories = "EFHIKTU";

// Where the catalogue lies on the installation drive.
constexpr std::string_view kCatalogueFolder = "\\WKOLVAD\\TDB";
constexpr std::string_view kCatalogueFileName = "text.txt";
constexpr std::string_view kCatalogueTarget = "\\WKOLVAD\\TDB\\text.txt";
static_assert(kCatalogueFolder.starts_with(kProductFolder) &&
              kCatalogueTarget.starts_with(kCatalogueFolder) &&
              kCatalogueTarget.ends_with(kCatalogueFileName) &&
              kCatalogueTarget.size() == kCatalogueFolder.size() + 1 + kCatalogueFileName.size() &&
              kCatalogueTarget[kCatalogueFolder.size()] == '\\');

struct CatalogueRecord {
  char letter = 0;
  std::uint16_t number = 0;
  ShortText<kCatalogueTextMax> text;  // a length byte above 90 is read as 90
};

// A text named by category letter and number.
struct TextRef {
  char letter;
  std::uint16_t number;
};

// The texts the program asks for, which every delivered catalogue must hold (help topics by
// their first line).
const std::vector<TextRef>& RequiredCatalogueTexts();

// Writes the record's 94 bytes; unused text bytes are zero.
void EncodeCatalogueRecord(const CatalogueRecord& rec, std::uint8_t* out);
// Reads 94 bytes into rec.
void DecodeCatalogueRecord(const std::uint8_t* in, CatalogueRecord& rec);

// 1..7 for E, F, H, I, K, T, U; 0 for any other letter.
int CategoryOf(char letter);

// Compiles the UTF-8 source into the bytes of text.txt. On bad input returns false with *line
// (1-based) and *reason set: unknown category, number out of range, text over 90 bytes, a
// character that code page 1252 lacks, duplicate number in one category.
bool CompileCatalogueSource(std::string_view source, std::string& out, std::size_t* line,
                            std::string* reason);

// Decompiles the bytes of text.txt into the source form (UTF-8, one line per record in file
// order). On a damaged file returns false with *offset (of the bad record) and *reason set:
// size not a multiple of 94, unknown category, length byte above 90, categories out of order, a
// duplicate number in one category, a line break in a text (so that the result compiles back).
bool DecompileCatalogue(std::string_view bytes, std::string& source, std::size_t* offset,
                        std::string* reason);

}  // namespace kolva
