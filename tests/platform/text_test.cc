/*
 * Checks strings of fixed capacity, conversion between UTF-8 and code page 1252, and a literal
 * suffix that converts while compiling. The strings cut input that is too long without an error,
 * whereas a failed conversion returns false and can give the offset of the bad character. A
 * character of the code page is one byte, so capacity, size and order all go by bytes.
 */
#include "platform/text.h"
#include "platform/cp1252.h"

#include <gtest/gtest.h>

namespace kolva {
namespace {

TEST(ShortText, CutsSilentlyOnAssignAndAppend) {
  ShortText<4> t = "ABCDEFG";
  EXPECT_EQ(t.view(), "ABCD");
  ShortText<6> u = "AB";
  u += "CDEFGH";
  EXPECT_EQ(u.view(), "ABCDEF");
  ShortText<2> v = u;
  EXPECT_EQ(v.view(), "AB");
}

// Bytes compare as unsigned, so \xE4 (228) comes after Z (90). "4.8" is above "4.71" because 8 is
// above 7 at the first difference.
TEST(ShortText, OrdersByteWiseWithShorterPrefixFirst) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  } cases[] = {
      {"4.3", "4.71", -1}, {"4.7", "4.71", -1}, {"4.71", "4.71", 0}, {"4.8", "4.71", 1},
      {"5.0", "4.71", 1},  {"", "4.71", -1},    {"Z", "\xE4", -1},  // umlaut after ASCII
  };
  for (const auto& c : cases) {
    ShortText<10> a = c.a;
    EXPECT_EQ(CompareText(a.view(), c.b), c.want) << c.a << " vs " << c.b;
    EXPECT_EQ(a < c.b, c.want < 0);
  }
}

TEST(ShortText, StoredFormIsLengthByteAndFixedCharacters) {
  ShortText<5> t = "AB";
  std::uint8_t buf[6];
  // The fill shows that store() also writes the unused places: bytes 3 to 5 must become 0.
  std::memset(buf, 0xEE, sizeof buf);
  t.store(buf);
  const std::uint8_t want[6] = {2, 'A', 'B', 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(buf, want, 6));
  // A length byte of 200 exceeds the capacity, so load() takes 5 characters and stays inside the
  // buffer.
  std::uint8_t over[6] = {200, 'x', 'y', 'z', 'w', 'v'};
  t.load(over);
  EXPECT_EQ(t.view(), "xyzwv");
}

TEST(Cp1252, RoundTripsAllAssignedCharacters) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  std::string utf8 = Cp1252ToUtf8(all);
  std::string back;
  ASSERT_TRUE(Utf8ToCp1252(utf8, back));
  EXPECT_EQ(back, all);
  EXPECT_EQ(Cp1252ToUtf8("\x80\x9F\xE4"), "\u20AC\u0178\u00E4");
  EXPECT_EQ(Cp1252ToUtf8("f\xFCr"), "f\u00FCr");
}

TEST(Cp1252, ReportsUnmappableCharacterWithItsOffset) {
  std::string out;
  std::size_t bad = 99;
  EXPECT_FALSE(Utf8ToCp1252("ab\u4E2Dc", out, &bad));
  // The offset counts bytes of the UTF-8 input from 0.
  EXPECT_EQ(bad, 2u);
  EXPECT_FALSE(Utf8ToCp1252("a\xC3", out, &bad));  // cut sequence
  EXPECT_EQ(bad, 1u);
  // These two bytes would decode to a slash, which the code page has, but the overlong form is
  // refused.
  EXPECT_FALSE(Utf8ToCp1252("\xC0\xAF", out, &bad));  // overlong
}

TEST(Cp1252, UpperCaseCoversUmlauts) {
  EXPECT_EQ(UpperCp1252('a'), 'A');
  EXPECT_EQ(UpperCp1252('\xE4'), '\xC4');  // ä
  EXPECT_EQ(UpperCp1252('\xF6'), '\xD6');  // ö
  EXPECT_EQ(UpperCp1252('\xFC'), '\xDC');  // ü
  EXPECT_EQ(UpperCp1252('\xDF'), '\xDF');  // ß stays
  // Subtracting 0x20 as for the letters would turn this into the multiplication sign 0xD7.
  EXPECT_EQ(UpperCp1252('\xF7'), '\xF7');  // ÷ stays
  EXPECT_EQ(UpperCp1252('1'), '1');
}

}  // namespace
}  // namespace kolva

#include "platform/cp1252_literal.h"

namespace kolva {
namespace {

TEST(Cp1252Literal, ConvertsAtCompileTime) {
  constexpr std::string_view t = "Ungültige Laufwerkbezeichnung"_cp;
  // In UTF-8 the text has 30 bytes, as ü takes two.
  static_assert(t.size() == 29);
  EXPECT_EQ(t,
            "Ung\xFC"
            "ltige Laufwerkbezeichnung");
  EXPECT_EQ("€ß"_cp, "\x80\xDF");
  EXPECT_EQ(""_cp, "");
}

}  // namespace
}  // namespace kolva
