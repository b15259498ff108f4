// The catalogue compiler and decompiler behind kolva-tool textdat.
#include "shared/catalogue_file.h"

#include <gtest/gtest.h>

#include <string>

#include "shared/catalogue.h"
#include "shared/globals.h"
#include "support/shared_fixture.h"

namespace kolva {
namespace {

// A failure is reported with its line and reason but does not stop the caller, which goes on with
// whatever out holds.
std::string Compile(std::string_view source) {
  std::string out;
  std::size_t line = 0;
  std::string reason;
  EXPECT_TRUE(CompileCatalogueSource(source, out, &line, &reason)) << line << ": " << reason;
  return out;
}

// A record takes 1 + 2 + 1 + 90 = 94 bytes. The number is stored low byte first: 9603 is 0x2583,
// hence 83 25. Nine text bytes leave 81 zero bytes of padding.
TEST(CatalogueFile, RecordIsLetterNumberLengthAndNinetyTextBytes) {
  std::string bytes = Compile("T 9603 Abbrechen\n");
  ASSERT_EQ(bytes.size(), 94u);
  // The literal is split because A and b are hex digits and would otherwise be read as part of
  // \x09.
  std::string want(
      "T\x83\x25\x09"
      "Abbrechen",
      13);
  want.append(81, '\0');
  EXPECT_EQ(bytes, want);
}

// Categories come out as E F H I K T U, but numbers are not sorted within one: E7 stays before E5
// and T9 before T3. The last source line counts even without a line feed.
TEST(CatalogueFile, CompilesToCategoryOrderKeepingSourceOrderWithin) {
  std::string bytes = Compile(
      "# comment\n"
      "U 1 u\n"
      "\n"
      "T 9 t9\n"
      "  # indented comment\n"
      "E 7 e7\n"
      "T 3 t3\n"
      "K 1 k\n"
      "H 10 h\r\n"
      "I 1 i\n"
      "F 2 f\n"
      "E 5 e5");
  std::string order;
  for (std::size_t at = 0; at < bytes.size(); at += 94) {
    order += bytes[at];
    order += std::to_string(static_cast<unsigned char>(bytes[at + 1]));
    order += ' ';
  }
  EXPECT_EQ(order, "E7 E5 F2 H10 I1 K1 T9 T3 U1 ");
  // "\r" of a CRLF line is no part of the text.
  EXPECT_EQ(bytes[3 * 94 + 3], 1);
}

// One blank ends the number and further blanks belong to the text, so T 55 keeps one on each side:
// 1 + 10 + 1 = 12 bytes. T 56 has no blank and gives an empty text.
TEST(CatalogueFile, TextIsEverythingAfterTheBlankInCodePage1252) {
  std::string bytes = Compile(
      "T 55  Mitglieder \n"
      "T 56\n"
      "I 9601 Größe: $$$ MB\n");
  ASSERT_EQ(bytes.size(), 3u * 94);
  // I comes before T.
  EXPECT_EQ(bytes[0], 'I');
  EXPECT_EQ(bytes[3], 13);
  EXPECT_EQ(std::string(bytes.data() + 4, 13),
            "Gr\xF6\xDF"
            "e: $$$ MB");
  EXPECT_EQ(bytes[94 + 3], 12);
  EXPECT_EQ(std::string(bytes.data() + 94 + 4, 12), " Mitglieder ");
  EXPECT_EQ(bytes[2 * 94 + 3], 0);
}

TEST(CatalogueFile, BadSourceNamesLineAndReason) {
  struct Case {
    std::string source;
    std::size_t line;
    const char* reason;
  } cases[] = {
      {"E 1 a\nX 2 b\n", 2, "unknown category 'X'"},
      {"e 1 a\n", 1, "unknown category 'e'"},
      {"EE 1 a\n", 1, "unknown category 'EE'"},
      {"E 65536 a\n", 1, "number 65536 out of range 0..65535"},
      {"E 99999999999999999999 a\n", 1, "out of range"},
      {"E -1 a\n", 1, "number missing or not a number"},
      {"E\n", 1, "number missing or not a number"},
      {"E 12a x\n", 1, "number missing or not a number"},
      {"\n# c\nI 1 " + std::string(91, 'x') + "\n", 3, "text of 91 bytes in code page 1252"},
      {"I 1 \u20ac\u20ac\u20ac" + std::string(88, 'x') + "\n", 1, "text of 91 bytes"},
      {"I 1 Stra\u00dfe \u0141\n", 1, "character at text byte 9 is not in code page 1252"},
      {"I 1 bad \xff\n", 1, "not in code page 1252"},
      {"T 5 a\nE 5 b\nT 5 c\n", 3, "duplicate number 5 in category T"},
  };
  for (const auto& c : cases) {
    std::string out;
    std::size_t line = 0;
    std::string reason;
    EXPECT_FALSE(CompileCatalogueSource(c.source, out, &line, &reason)) << c.source;
    EXPECT_EQ(line, c.line) << c.source;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.source << " gave " << reason;
  }
}

TEST(CatalogueFile, NinetyBytesAndEveryCodePageCharacterPass) {
  std::string bytes =
      Compile("I 1 \u20ac" + std::string(89, 'x') + "\nK 65535 \u00e4\u00f6\u00fc\n");
  ASSERT_EQ(bytes.size(), 2u * 94);
  EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 90);
  // The cast matters where char is signed, as 0x80 would then read as -128.
  EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 0x80);
}

// The source comes back in category order, and a record without text gets a blank after its
// number. So the source may change in a round trip, while the bytes must not.
TEST(CatalogueFile, DecompilesToSourceThatCompilesToTheSameBytes) {
  std::string bytes =
      Compile("E 9603 Dateifehler\nT 55  Mitglieder\nH 9421\nU 2300 Gr\u00fc\u00dfe\n");
  std::string source;
  std::size_t offset = 0;
  std::string reason;
  ASSERT_TRUE(DecompileCatalogue(bytes, source, &offset, &reason)) << reason;
  EXPECT_EQ(source, "E 9603 Dateifehler\nH 9421 \nT 55  Mitglieder\nU 2300 Gr\u00fc\u00dfe\n");
  EXPECT_EQ(Compile(source), bytes);
}

// The offset is the start of the bad record, not of the bad byte: a wrong length at byte 3 gives
// 0. good is two records, 188 bytes, so a stray byte after it is reported at 188.
TEST(CatalogueFile, DamagedFileNamesOffsetAndReason) {
  std::string good = Compile("E 1 a\nT 1 b\n");
  struct Case {
    std::string bytes;
    std::size_t offset;
    const char* reason;
  } cases[] = {
      {good + "E", 188, "not a multiple of 94"},
      {good.substr(0, 94) + "X" + good.substr(95), 94, "unknown category byte 88"},
      {good.substr(94) + good.substr(0, 94), 94, "category E after category T"},
      {good.substr(0, 3) + "\x5b" + good.substr(4), 0, "length byte 91 above 90"},
      {good + good.substr(94), 188, "duplicate number 1 in category T"},
      {good.substr(0, 4) + "\n" + good.substr(5), 0, "line break"},
  };
  for (const auto& c : cases) {
    std::string source;
    std::size_t offset = 0;
    std::string reason;
    EXPECT_FALSE(DecompileCatalogue(c.bytes, source, &offset, &reason)) << c.reason;
    EXPECT_EQ(offset, c.offset) << c.reason;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

// A text.txt that ends in a partial record (a 0x1A end-of-file mark, or the 93 bytes a copy in
// blocks leaves) is loaded as the records before it: the file ends after its last whole record.
class CatalogueFileOnDrive : public test::SharedTest {};

TEST_F(CatalogueFileOnDrive, BytesPastTheLastWholeRecordAreNoPartOfTheCatalogue) {
  const std::string source =
      "E 9603 Dateifehler\nF 9910 Anderes Laufwerk\nH 9650 Hilfe\nI 32 Fertig\nK 1 k\n"
      "T 9603 Abbrechen\nU 2300 Titel\n";
  const std::string bytes = Compile(source);
  // 93 is the longest tail that is still partial; one byte more would make a whole record.
  for (const std::string& tail : {std::string("\x1a"), std::string(93, '\x1a')}) {
    SCOPED_TRACE(tail.size());
    PutCatalogue(bytes + tail);
    LoadCatalogue("\\WKOLVAD\\TDB");
    EXPECT_TRUE(CatalogueOk);
    EXPECT_EQ(IoStatus, 0);
    const struct {
      char letter;
      std::uint16_t number;
      const char* text;
    } texts[] = {{'E', 9603, "Dateifehler"},
                 {'F', 9910, "Anderes Laufwerk"},
                 {'H', 9650, "Hilfe"},
                 {'I', 32, "Fertig"},
                 {'K', 1, "k"},
                 {'T', 9603, "Abbrechen"},
                 {'U', 2300, "Titel"}};
    // E and T share the number 9603, so a lookup must go by letter and number together.
    for (const auto& t : texts) {
      ShortText<164> text;
      EXPECT_TRUE(FindText(t.letter, t.number, text)) << t.letter << t.number;
      EXPECT_EQ(text.str(), t.text);
    }
    UnloadCatalogue();
  }
}

}  // namespace
}  // namespace kolva
