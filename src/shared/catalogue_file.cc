// Records of the message catalogue file, and the compiler between it and its source form.
#include "shared/catalogue_file.h"

#include <array>
#include <cstring>
#include <set>
#include <utility>

#include "platform/cp1252.h"
#include "platform/little_endian.h"
#include "platform/parse.h"

namespace kolva {
namespace {

// Numbers of each category already seen, to refuse duplicates.
using SeenNumbers = std::array<std::set<std::uint16_t>, 8>;

}  // namespace

// The caller provides room for a whole record: letter at 0, number at 1 and 2, length byte at 3
// and up to 90 characters from 4.
void EncodeCatalogueRecord(const CatalogueRecord& rec, std::uint8_t* out) {
  out[kCatalogueLetterOffset] = static_cast<std::uint8_t>(rec.letter);
  PutU16Le(out + kCatalogueNumberOffset, rec.number);
  rec.text.store(out + kCatalogueTextOffset);
}

void DecodeCatalogueRecord(const std::uint8_t* in, CatalogueRecord& rec) {
  rec.letter = static_cast<char>(in[kCatalogueLetterOffset]);
  rec.number = GetU16Le(in + kCatalogueNumberOffset);
  rec.text.load(in + kCatalogueTextOffset);
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<TextRef>& RequiredCatalogueTexts() {
  static const std::vector<TextRef> texts = {
      {'E', 9406}, {'E', 9602}, {'E', 9603}, {'E', 9604},                            //
      {'F', 9910},                                                                   //
      {'H', 9420}, {'H', 9620}, {'H', 9650},                                         //
      {'I', 32},   {'I', 9403}, {'I', 9407}, {'I', 9408}, {'I', 9409}, {'I', 9415},  //
      {'I', 9601}, {'I', 9910},                                                      //
      {'T', 55},   {'T', 9510}, {'T', 9601}, {'T', 9602}, {'T', 9603}, {'T', 9604},  //
      {'T', 9605}, {'T', 9606}, {'T', 9607}, {'T', 9608}, {'T', 9609}, {'T', 9610},  //
      {'T', 9802}, {'T', 9907}, {'T', 9929}, {'T', 9930}, {'T', 9939},               //
      {'U', 2300},
  };
  return texts;
}

// The position in kCatalogueCategories plus one: 'I' stands at position 3 and gives 4. Since that
// string is in ascending letter order, comparing two results also compares the letters.
int CategoryOf(char letter) {
  auto pos = kCatalogueCategories.find(letter);
  return pos == std::string_view::npos || letter == 0 ? 0 : static_cast<int>(pos) + 1;
}

// Parses and checks all lines first, gathering the records by category, and writes out only when
// every line has passed. After a failure out is therefore unchanged.
bool CompileCatalogueSource(std::string_view source, std::string& out, std::size_t* line,
                            std::string* reason) {
  std::array<std::vector<CatalogueRecord>, 8> byCategory;
  SeenNumbers seen;
  auto fail = [&](std::size_t n, std::string why) {
    *line = n;
    *reason = std::move(why);
    return false;
  };
  // Blank lines and '#' lines are counted too, so the number reported is the line's place in the
  // source.
  std::size_t lineNo = 0;
  while (!source.empty()) {
    ++lineNo;
    auto nl = source.find('\n');
    std::string_view l = source.substr(0, nl);
    // The last line may lack its line end. Without the npos case nl + 1 would wrap to 0 and the
    // same text would be read again without end.
    source = nl == std::string_view::npos ? std::string_view() : source.substr(nl + 1);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    std::size_t first = 0;
    while (first < l.size() && IsBlank(l[first])) ++first;
    if (first == l.size() || l[first] == '#') continue;
    l.remove_prefix(first);

    std::size_t p = 0;
    while (p < l.size() && !IsBlank(l[p])) ++p;
    CatalogueRecord rec;
    rec.letter = l[0];
    // The first word must be a single character, so "EF 12" is refused although it starts with a
    // known letter.
    int cat = p == 1 ? CategoryOf(rec.letter) : 0;
    if (cat == 0) return fail(lineNo, "unknown category '" + std::string(l.substr(0, p)) + "'");
    while (p < l.size() && IsBlank(l[p])) ++p;
    std::size_t digitsEnd = p;
    while (digitsEnd < l.size() && l[digitsEnd] >= '0' && l[digitsEnd] <= '9') ++digitsEnd;
    // The digits must be followed by a blank or the end of the line, so "12a" is refused rather
    // than read as 12.
    if (digitsEnd == p || (digitsEnd < l.size() && !IsBlank(l[digitsEnd])))
      return fail(lineNo, "number missing or not a number");
    if (!ParseDecimal(l.substr(p, digitsEnd - p), rec.number))
      return fail(lineNo,
                  "number " + std::string(l.substr(p, digitsEnd - p)) + " out of range 0..65535");
    // Exactly one blank is dropped after the number; further ones belong to the text. "T 12  abc"
    // with two blanks gives " abc".
    std::string_view utf8 = digitsEnd < l.size() ? l.substr(digitsEnd + 1) : std::string_view();
    std::string text;
    std::size_t bad = 0;
    if (!Utf8ToCp1252(utf8, text, &bad))
      return fail(lineNo, "character at text byte " + std::to_string(bad + 1) +
                              " is not in code page 1252");
    // The length is measured after the conversion, since one character can take several bytes in
    // UTF-8 but takes one in code page 1252. The check must precede the assignment to rec.text,
    // which has room for 90 only.
    if (text.size() > kCatalogueTextMax)
      return fail(lineNo, "text of " + std::to_string(text.size()) +
                              " bytes in code page 1252, at most " +
                              std::to_string(kCatalogueTextMax) + " allowed");
    if (!seen[cat].insert(rec.number).second)
      return fail(lineNo, "duplicate number " + std::to_string(rec.number) + " in category " +
                              std::string(1, rec.letter));
    rec.text = text;
    byCategory[cat].push_back(rec);
  }
  out.clear();
  std::uint8_t buf[kCatalogueRecordSize];
  // The slots run in category order, which groups the records however the source mixes them: T 5,
  // E 9, T 2 comes out as E 9, T 5, T 2.
  for (const auto& recs : byCategory) {
    for (const auto& rec : recs) {
      EncodeCatalogueRecord(rec, buf);
      out.append(reinterpret_cast<const char*>(buf), sizeof buf);
    }
  }
  return true;
}

// Turns records into lines in file order and stops at the first bad one. When a record is refused,
// source already holds the lines of those before it; a wrong file size leaves source untouched. A
// category that is absent altogether is not refused here.
bool DecompileCatalogue(std::string_view bytes, std::string& source, std::size_t* offset,
                        std::string* reason) {
  auto fail = [&](std::size_t at, std::string why) {
    *offset = at;
    *reason = std::move(why);
    return false;
  };
  if (bytes.size() % kCatalogueRecordSize != 0)
    return fail(bytes.size() - bytes.size() % kCatalogueRecordSize,
                "file size " + std::to_string(bytes.size()) + " is not a multiple of " +
                    std::to_string(kCatalogueRecordSize));
  source.clear();
  SeenNumbers seen;
  int lastCat = 0;
  for (std::size_t at = 0; at < bytes.size(); at += kCatalogueRecordSize) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
    CatalogueRecord rec;
    DecodeCatalogueRecord(in, rec);
    int cat = CategoryOf(rec.letter);
    if (cat == 0) return fail(at, "unknown category byte " + std::to_string(in[0]));
    // Equal categories pass, since a group has many records. When this fails lastCat is at least
    // 2, so the index below is valid.
    if (cat < lastCat)
      return fail(at, "category " + std::string(1, rec.letter) + " after category " +
                          std::string(1, kCatalogueCategories[lastCat - 1]));
    // The raw byte has to be examined, because the decoded text has already been limited to 90
    // characters.
    if (in[kCatalogueTextOffset] > kCatalogueTextMax)
      return fail(at, "length byte " + std::to_string(in[kCatalogueTextOffset]) + " above " +
                          std::to_string(kCatalogueTextMax));
    // Compiling splits the source at line feeds and drops a carriage return at the end of a line,
    // so such a text would not come back as it was.
    if (rec.text.view().find_first_of("\r\n") != std::string_view::npos)
      return fail(at, "text holds a line break");
    if (!seen[cat].insert(rec.number).second)
      return fail(at, "duplicate number " + std::to_string(rec.number) + " in category " +
                          std::string(1, rec.letter));
    lastCat = cat;
    source += rec.letter;
    source += ' ';
    source += std::to_string(rec.number);
    // This blank is written even before an empty text. The compiler removes just this one, so
    // blanks at the start of a text survive the round trip.
    source += ' ';
    source += Cp1252ToUtf8(rec.text.view());
    source += '\n';
  }
  return true;
}

}  // namespace kolva
