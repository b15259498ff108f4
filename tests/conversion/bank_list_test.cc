// The bank list's entries: the bytes an entry is written as, and the texts read back from them.
#include "conversion/bank_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolva::test {
namespace {

using kolva::BankListEntry;

// The bytes of one entry, laid out by hand: length byte and characters of each field, zeros
// elsewhere.
std::string EntryBytes(const std::string& code, const std::string& bic, const std::string& name) {
  std::string e(49, '\0');
  e[0] = static_cast<char>(code.size());
  e.replace(1, code.size(), code);
  e[9] = static_cast<char>(bic.size());
  e.replace(10, bic.size(), bic);
  e[21] = static_cast<char>(name.size());
  e.replace(22, name.size(), name);
  return e;
}

TEST(BankList, EntriesRoundTripThroughTheirBytes) {
  const std::string longestName(27, 'N');
  const std::string cp1252Name =
      "Sparkasse M\xFC"
      "nster \x80\xDF\xFF";  // ü, €, ß, ÿ
  struct Case {
    const char* what;
    std::vector<BankListEntry> entries;
    std::string bytes;
  } cases[] = {
      {"empty list", {}, ""},
      {"one entry",
       {{"12345678", "MUSTZZ01XXX", "Bank A"}},
       EntryBytes("12345678", "MUSTZZ01XXX", "Bank A")},
      {"longest fields",
       {{"87654321", "ABCDEFGHIJK", longestName}},
       EntryBytes("87654321", "ABCDEFGHIJK", longestName)},
      {"empty BIC and name", {{"1", "", ""}}, EntryBytes("1", "", "")},
      {"code page 1252 characters",
       {{"99900001", "", cp1252Name}},
       EntryBytes("99900001", "", cp1252Name)},
      {"repeated code, order kept",
       {{"22222222", "B", "Bank B"}, {"11111111", "A", "Bank A"}, {"22222222", "B", "Bank B2"}},
       EntryBytes("22222222", "B", "Bank B") + EntryBytes("11111111", "A", "Bank A") +
           EntryBytes("22222222", "B", "Bank B2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EncodeBankList(c.entries), c.bytes);
    EXPECT_EQ(DecodeBankList(c.bytes), c.entries);
  }
}

TEST(BankList, ReadingStaysInsideEachFieldAndEachWholeEntry) {
  std::string overlong = EntryBytes("33333333", "XYZ", "Bank D");
  overlong[0] = static_cast<char>(9);     // would take the BIC's length byte
  overlong[9] = static_cast<char>(12);    // would take the name's length byte
  overlong[21] = static_cast<char>(255);  // would run past the entry
  const std::string name = overlong.substr(22, 27);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<BankListEntry> entries;
  } cases[] = {
      {"48 bytes: no entry", EntryBytes("1", "", "A").substr(0, 48), {}},
      {"bytes after the last whole entry", EntryBytes("1", "", "A") + "xy", {{"1", "", "A"}}},
      {"length bytes above their fields",
       overlong + EntryBytes("2", "", "B"),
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
  record[0] = 8;
  record[9] = 11;
  first = OverlongBankListField(record);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->what, "bank name");
  record[21] = 27;
  EXPECT_EQ(OverlongBankListField(record), nullptr);
}

TEST(BankList, TextsLongerThanTheirFieldsAreCutToTheField) {
  const BankListEntry entry{"1234567890", "ABCDEFGHIJKLM", std::string(30, 'n')};
  EXPECT_EQ(EncodeBankList({entry}), EntryBytes("12345678", "ABCDEFGHIJK", std::string(27, 'n')));
}

}  // namespace
}  // namespace kolva::test
