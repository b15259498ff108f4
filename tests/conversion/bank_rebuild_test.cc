// The bank file rebuilt from the bank list bic.txt.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "conversion/bank_rebuild.h"
#include "conversion/bankndb.h"
#include "conversion_fixture.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "shared/globals.h"
#include "support/held_lock.h"

namespace kolva::test {
namespace {

using Entry = std::pair<std::string, std::int32_t>;

// What the tests compare of a stored record; the other bytes are checked while Banks() collects
// the list.
struct Bank {
  std::string code;
  std::string name;
  bool operator==(const Bank&) const = default;
};

// GoogleTest finds this through the namespace of Bank and prints readable values when a comparison
// fails.
std::ostream& operator<<(std::ostream& os, const Bank& b) {
  return os << "{" << b.code << ", " << b.name << "}";
}

class BankRebuild : public ConversionTest {
 protected:
  // Sets open mode 2 before every rebuild, so a test can check afterwards that the rebuild left
  // that mode in place.
  bool Rebuild() {
    SetOpenMode(2);
    return RebuildBankFile();
  }
  // Reads the stored records back in file order. The checks inside do not stop the test: a record
  // with a set in-use field, or with non-zero bytes before offset 4 or from offset 42 on, fails
  // the test but is still returned.
  std::vector<Bank> Banks() const {
    std::vector<Bank> out;
    for (const BankRecordView& b : StoredBanks()) {
      EXPECT_EQ(b.inUse, 0) << b.code;
      EXPECT_TRUE(std::all_of(b.bytes.begin(), b.bytes.begin() + 4, [](auto v) { return v == 0; }));
      EXPECT_TRUE(std::all_of(b.bytes.begin() + 42, b.bytes.end(), [](auto v) { return v == 0; }));
      out.push_back({b.code, b.name});
    }
    return out;
  }
};

TEST_F(BankRebuild, ListShapes) {
  // Two entries of 49 bytes make 98, so the "xy" added in the table brings the list to 100 bytes.
  std::string twoEntries =
      BankListEntry("11111111", "Bank A") + BankListEntry("22222222", "Bank B");
  std::string longCode = BankListEntry("1234567890", "Bank C");
  std::string overlong = BankListEntry("33333333", "Bank D");
  overlong[0] = static_cast<char>(255);   // the code would run into the BIC
  overlong[21] = static_cast<char>(255);  // the name would run past the entry
  std::string overlongName = overlong.substr(22, 27);
  struct Case {
    const char* what;
    std::optional<std::string> list;  // none: no bic.txt
    std::vector<Bank> banks;
    // Code and record number for each index entry. For the repeated code both records are stored,
    // but the index keeps only record 1 and the second one is reported.
    std::vector<Entry> index;
    std::vector<Report> reports;
  } cases[] = {
      {"missing", std::nullopt, {}, {}, {}},
      {"empty", "", {}, {}, {}},
      {"100 bytes: two entries, two bytes left over",
       twoEntries + "xy",
       {{"11111111", "Bank A"}, {"22222222", "Bank B"}},
       {{"11111111", 1}, {"22222222", 2}},
       {}},
      {"a code of 10 characters", longCode, {{"12345678", "Bank C"}}, {{"12345678", 1}}, {}},
      {"length bytes of 255", overlong, {{"33333333", overlongName}}, {{"33333333", 1}}, {}},
      {"a repeated code",
       BankListEntry("11111111", "Bank A") + BankListEntry("11111111", "Bank A2"),
       {{"11111111", "Bank A"}, {"11111111", "Bank A2"}},
       {{"11111111", 1}},
       {{2, 9939, 8, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reports().clear();
    // Without this the list of the preceding case would still be there for a case that wants none.
    std::filesystem::remove(Host("WKOLVAD/TDB/bic.txt"));
    if (c.list) drives.Put('c', "WKOLVAD/TDB/bic.txt", *c.list);

    // A missing list and a repeated code are what the list holds, not faults.
    EXPECT_TRUE(Rebuild());

    EXPECT_EQ(Banks(), c.banks);
    EXPECT_EQ(IndexEntries("bankdat.ix1", 8, false), c.index);
    EXPECT_EQ(Reports(), c.reports);
    // Even without banks both files must exist, at exactly these sizes.
    if (c.banks.empty()) {
      EXPECT_EQ(Get(Mit("bankdat.dat")).size(), 52u);
      EXPECT_EQ(Get(Mit("bankdat.ix1")).size(), 243u);
    }
  }
}

TEST_F(BankRebuild, TextsAreCopiedWithoutTheBytesAfterThem) {
  drives.Put('c', "WKOLVAD/TDB/bic.txt",
             BankListEntry("12345678", "Sparkasse Musterstadt") + BankListEntry("999", "Bank"));
  Rebuild();
  std::vector<BankRecordView> banks = StoredBanks();
  ASSERT_EQ(banks.size(), 2u);
  // Record 2 carries the rest of record 1's code and name behind its own shorter texts.
  const std::vector<std::uint8_t>& r = banks[1].bytes;
  // Bytes 4 to 12 hold the code: length 3, "999", then "45678" left from "12345678". An octal
  // escape ends after three digits, so "\003999" is the byte 3 followed by 999. The name from byte
  // 13 works alike: "Bank" replaces "Spar" and "kasse Musterstadt" stays behind it.
  EXPECT_EQ(std::string(r.begin() + 4, r.begin() + 13), std::string("\003999") + "45678");
  EXPECT_EQ(std::string(r.begin() + 13, r.begin() + 35),
            std::string("\004Bank") + "kasse Musterstadt");
}

TEST_F(BankRebuild, ListIsReadWhenItCannotBeWritten) {
  const std::string list = Host("WKOLVAD/TDB/bic.txt");
  for (const char* how : {"read-only", "shared-locked by another program"}) {
    SCOPED_TRACE(how);
    // Removes the read-only file of the first round, so that the second starts with a fresh,
    // writable one.
    std::filesystem::remove(list);
    drives.Put('c', "WKOLVAD/TDB/bic.txt", BankListEntry("11111111", "Bank A"));
    // Declared outside the branch so that the lock is still held while the rebuild runs.
    std::unique_ptr<HeldLock> lock;
    // The first letter of the text picks the branch, so rewording the entries of the loop can
    // change what is tested.
    if (how[0] == 'r') {
      ASSERT_EQ(chmod(list.c_str(), 0444), 0);
    } else {
      lock = std::make_unique<HeldLock>(list, LockKind::kShared);
      ASSERT_TRUE(lock->held());
    }
    EXPECT_TRUE(Rebuild());
    lock.reset();
    EXPECT_EQ(Banks(), (std::vector<Bank>{{"11111111", "Bank A"}}));
    // The fallback to reading must leave no error status behind and must put the open mode back to
    // 2.
    EXPECT_EQ(IoStatus, 0);
    EXPECT_EQ(GetOpenMode(), 2);
  }
}

TEST_F(BankRebuild, ReadFaultIsRetriedOnceThenReportedAndNothingAddedForTheEntry) {
  const std::string list = BankListEntry("11111111", "Bank A") +
                           BankListEntry("22222222", "Bank B") +
                           BankListEntry("33333333", "Bank C");
  struct Case {
    // A rule names the operation, the file, which matching call fails and the error code: "2" is
    // the second call only, "1+" every call from the first on. Failed calls count too, so the
    // repeated read of entry 2 is call 3.
    std::vector<const char*> rules;
    // The expected result of RebuildBankFile: true after a successful retry, false once an entry
    // or the list itself stays unreadable.
    bool whole;
    std::vector<Bank> banks;
    // The last number of a report is the error code given in the rule, here 30 or 32.
    std::vector<Report> reports;
  } cases[] = {
      // The second entry's first read fails: read again, every bank is there.
      {{"read@*\\BIC.TXT:2:30"},
       true,
       {{"11111111", "Bank A"}, {"22222222", "Bank B"}, {"33333333", "Bank C"}},
       {}},
      // It fails again: reported once at 3, nothing added for it, and nothing after it.
      {{"read@*\\BIC.TXT:2:30", "read@*\\BIC.TXT:3:30"},
       false,
       {{"11111111", "Bank A"}},
       {{3, 9939, 8, 30}}},
      // A list that stays unreadable: one report, not one per entry.
      {{"read@*\\BIC.TXT:1+:30"}, false, {}, {{3, 9939, 8, 30}}},
      // A list that cannot be opened is no missing list.
      {{"open@*\\BIC.TXT:1:32"}, false, {}, {{3, 9939, 8, 32}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules.back());
    Reports().clear();
    drives.Put('c', "WKOLVAD/TDB/bic.txt", list);
    std::string error;
    for (const char* rule : c.rules) ASSERT_TRUE(AddFault(rule, &error)) << error;
    SetOpenMode(2);
    bool whole = RebuildBankFile();
    // Ends the faults before the next case, which a lasting rule such as "1+" would otherwise
    // reach into.
    ClearFaults();
    EXPECT_EQ(whole, c.whole);
    EXPECT_EQ(Banks(), c.banks);
    EXPECT_EQ(Reports(), c.reports);
  }
}

TEST_F(BankRebuild, BankFilesThatCannotBeMadeAreReported) {
  // An empty, read-only bankdat.dat stands where the new file should go, and creating the bank
  // files must then give exactly one report.
  drives.Put('c', Mit("bankdat.dat"), "");
  ASSERT_EQ(chmod(Host(Mit("bankdat.dat")).c_str(), 0444), 0);
  StartBankEngine();
  CreateBankFiles();
  CloseBankFiles();
  EXPECT_EQ(Reports(), (std::vector<Report>{{50002, 9939, 8, 5}}));

  Reports().clear();
  // With both files gone, opening them gives two reports, one for each file, instead of stopping
  // at the first.
  std::filesystem::remove(Host(Mit("bankdat.dat")));
  std::filesystem::remove(Host(Mit("bankdat.ix1")));
  StartBankEngine();
  OpenBankFiles();
  CloseBankFiles();
  EXPECT_EQ(Reports(), (std::vector<Report>{{50010, 9939, 8, 2}, {50012, 9939, 8, 2}}));
}

}  // namespace
}  // namespace kolva::test
