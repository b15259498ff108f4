// The bank list's entries: the bytes an entry is written as, and the texts read back from them.
#include "conversion/bank_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion_fixture.h"

namespace kolva::test {
namespace {

using Entry = kolva::BankListEntry;

// One table checks both directions: the entries must encode to exactly these bytes, and the same
// bytes must decode to equal entries. A rule that holds in one direction only, such as cutting
// long texts, therefore needs a test of its own.
TEST(BankList, EntriesRoundTripThroughTheirBytes) {
  const std::string longestName(27, 'N');
  const std::string cp1252Name =
      "Sparkasse M\xFC"
      "nster \x80\xDF\xFF";  // ü, €, ß, ÿ
  struct Case {
    const char* what;
    // An Entry lists code, BIC, name, while the helper BankListEntry takes code, name, BIC. Keep
    // the two orders apart when adding a row.
    std::vector<Entry> entries;
    std::string bytes;
  } cases[] = {
      {"empty list", {}, ""},
      {"one entry",
       {{"12345678", "MUSTZZ01XXX", "Bank A"}},
       BankListEntry("12345678", "Bank A", "MUSTZZ01XXX")},
      {"longest fields",
       {{"87654321", "ABCDEFGHIJK", longestName}},
       BankListEntry("87654321", longestName, "ABCDEFGHIJK")},
      {"empty BIC and name", {{"1", "", ""}}, BankListEntry("1", "", "")},
      {"code page 1252 characters",
       {{"99900001", "", cp1252Name}},
       BankListEntry("99900001", cp1252Name, "")},
      {"repeated code, order kept",
       {{"22222222", "B", "Bank B"}, {"11111111", "A", "Bank A"}, {"22222222", "B", "Bank B2"}},
       BankListEntry("22222222", "Bank B", "B") + BankListEntry("11111111", "Bank A", "A") +
           BankListEntry("22222222", "Bank B2", "B")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EncodeBankList(c.entries), c.bytes);
    EXPECT_EQ(DecodeBankList(c.bytes), c.entries);
  }
}

TEST(BankList, ReadingStaysInsideEachFieldAndEachWholeEntry) {
  std::string overlong = BankListEntry("33333333", "Bank D", "XYZ");
  // An entry is 49 bytes: a length byte and 8 for the code at 0, a length byte and 11 for the BIC
  // at 9, a length byte and 27 for the name at 21.
  overlong[0] = static_cast<char>(9);     // would take the BIC's length byte
  overlong[9] = static_cast<char>(12);    // would take the name's length byte
  overlong[21] = static_cast<char>(255);  // would run past the entry
  // A length of 255 is read as the full 27 bytes, so the expected name is "Bank D" together with
  // whatever the field holds behind it.
  const std::string name = overlong.substr(22, 27);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Entry> entries;
  } cases[] = {
      {"48 bytes: no entry", BankListEntry("1", "A", "").substr(0, 48), {}},
      {"bytes after the last whole entry", BankListEntry("1", "A", "") + "xy", {{"1", "", "A"}}},
      {"length bytes above their fields",
       overlong + BankListEntry("2", "B", ""),
       {{"33333333", std::string(overlong.substr(10, 11)), name}, {"2", "", "B"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeBankList(c.bytes), c.entries);
  }

  BankListEntryBytes record{};
  std::copy(overlong.begin(), overlong.end(), record.begin());
  const BankListField* first = OverlongBankListField(record);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->what, "bank code");
  // 8 and 11 are the full widths of code and BIC and still count as fitting, so the name's 255 is
  // now the first length found too long.
  record[0] = 8;
  record[9] = 11;
  first = OverlongBankListField(record);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->what, "bank name");
  record[21] = 27;
  EXPECT_EQ(OverlongBankListField(record), nullptr);
}

TEST(BankList, TextsLongerThanTheirFieldsAreCutToTheField) {
  // The three texts have 10, 13 and 30 characters, each beyond its field of 8, 11 and 27.
  const Entry entry{"1234567890", "ABCDEFGHIJKLM", std::string(30, 'n')};
  EXPECT_EQ(EncodeBankList({entry}),
            BankListEntry("12345678", std::string(27, 'n'), "ABCDEFGHIJK"));
}

}  // namespace
}  // namespace kolva::test
