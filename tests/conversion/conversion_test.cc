// The conversion to data version "4.71": which steps run for each stored version, what each step
// changes in the member records, the bank file and the master record, and what faults and damaged
// files give.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "conversion/masterrecord.h"
#include "conversion/version_steps.h"
#include "conversion_fixture.h"
#include "platform/drives.h"
#include "platform/faults.h"
#include "platform/io_result.h"
#include "shared/globals.h"
#include "support/master_layout.h"

namespace kolva::test {
namespace {

std::string FieldAt(const MemberBytes& r, int offset) {
  return std::string(reinterpret_cast<const char*>(&r[static_cast<std::size_t>(offset) + 1]),
                     r[static_cast<std::size_t>(offset)]);
}

// ---- The version table ----

struct VersionRow {
  const char* stored;
  std::set<int> steps;
  bool runOk;
  bool written;  // the master record gets "4.71"
  bool tooOld;
};

void PrintTo(const VersionRow& row, std::ostream* os) {
  *os << '"' << row.stored << '"';
}

class VersionTable : public ConversionTest, public ::testing::WithParamInterface<VersionRow> {};

TEST_P(VersionTable, RunsTheStepsOfTheStoredVersion) {
  const VersionRow& row = GetParam();
  TestMember member{.namePart1 = "Weber", .bankCode = "11111111", .key2 = "A001"};
  PutInstallation(row.stored, {member}, {{"11111111", "Bank A"}});
  const MemberBytes before = StoredMember(1);
  const std::string masterBefore = Get(Mit("stamm.dat"));
  const auto filesBefore = Snapshot();

  Convert();

  EXPECT_EQ(RunOk, row.runOk);
  EXPECT_EQ(messages, row.tooOld ? std::vector<std::string>{std::string(kTooOldMessage)}
                                 : std::vector<std::string>{});
  EXPECT_TRUE(Reports().empty());
  if (row.steps.empty() && !row.written) {
    EXPECT_TRUE(SameFiles(Snapshot(), filesBefore));
    return;
  }

  // The steps that ran, told by the bytes they change.
  const MemberBytes after = StoredMember(1);
  const std::string master = Get(Mit("stamm.dat"));
  std::set<int> seen;
  if (FieldAt(after, 272) == "Weber Anna") seen.insert(1);
  if (std::all_of(&after[455], &after[464], [](std::uint8_t b) { return b == 0; })) seen.insert(2);
  if (after[464] == 0) seen.insert(3);
  if (master[129] == 3) seen.insert(4);
  if (FieldAt(after, 465) == "Ehrenmitglied") seen.insert(5);
  EXPECT_EQ(seen, row.steps);

  // Nothing else changed in the member.
  std::set<std::size_t> memberChanged;
  for (std::size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i]) memberChanged.insert(i);
  for (std::size_t i : memberChanged)
    EXPECT_TRUE((i >= 272 && i < 300) || (i >= 455 && i < 491)) << "member byte " << i;

  // The master record: the version, and the bytes of the steps that ran; nothing else.
  std::set<std::size_t> allowed = {kMasterVersionAt, kMasterVersionAt + 1, kMasterVersionAt + 2,
                                   kMasterVersionAt + 3, kMasterVersionAt + 4};
  if (row.steps.count(1)) allowed.insert({31, 32, 127, 128});
  if (row.steps.count(4)) allowed.insert(129);
  ASSERT_EQ(master.size(), masterBefore.size());
  for (std::size_t i = 0; i < master.size(); ++i)
    if (!allowed.count(i)) {
      EXPECT_EQ(master[i], masterBefore[i]) << "master byte " << i;
    }
  EXPECT_EQ(master.substr(kMasterVersionAt, kMasterVersionBytes), "\0044.71");
  if (row.steps.count(1)) {
    EXPECT_EQ(master[31], 0);
    EXPECT_EQ(master[32], 1);
    EXPECT_EQ(master.substr(127, 2), std::string(2, '\0'));
  }

  // Step 1 rebuilds the bank file from the list; otherwise it stays.
  std::vector<BankRecordView> banks = StoredBanks();
  ASSERT_EQ(banks.size(), 1u);
  EXPECT_EQ(banks[0].code, row.steps.count(1) ? "11111111" : "70000000");
  EXPECT_EQ(banks[0].inUse, row.steps.count(1) ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Conversion, VersionTable,
    ::testing::Values(
        VersionRow{"4.71", {}, true, false, false}, VersionRow{"4.2", {}, false, false, true},
        VersionRow{"4", {}, false, false, true}, VersionRow{"", {}, false, false, true},
        VersionRow{"4.3", {1, 2, 3, 4, 5}, true, true, false},
        VersionRow{"4.4", {1, 2, 3, 4, 5}, true, true, false},
        VersionRow{"4.41", {2, 3, 4, 5}, true, true, false},
        VersionRow{"4.5", {3, 4, 5}, true, true, false},
        VersionRow{"4.50", {3, 4, 5}, true, true, false},
        VersionRow{"4.51", {4, 5}, true, true, false}, VersionRow{"4.6", {5}, true, true, false},
        VersionRow{"4.61", {5}, true, true, false}, VersionRow{"4.7", {}, true, true, false},
        // Longer than four characters: "4.71" is written over its first five
        // bytes, the characters from offset 1128 on stay.
        VersionRow{"4.3 Sonderstand", {1, 2, 3, 4, 5}, true, true, false}),
    [](const ::testing::TestParamInfo<VersionRow>& info) {
      std::string name = std::string("V") + info.param.stored;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// ---- Conversion step 1 ----

TEST_F(ConversionTest, ComposesEmptyNameTextsOfKindThree) {
  const std::string s25(25, 'a');
  const std::string first = "Bernhardine-Walburga Maria";  // 26 characters
  struct Case {
    std::string part1;
    std::uint8_t kind;
    std::string nameText;
    std::string expected;
  } cases[] = {
      {"Weber", 3, "", "Weber Bernhardine-Walburga "},
      {s25, 3, "", s25 + " B"},
      {s25 + "b", 3, "", s25 + "bB"},
      {s25 + "bc", 3, "", s25 + "bc"},
      {s25 + "bcdefgh", 3, "", s25 + "bc"},
      {"", 3, "", " " + first},
      {"Weber", 3, "Fa. Weber", "Fa. Weber"},  // a filled name text stays
      {"Weber", 1, "", ""},                    // only kind 3 is composed
      {"Weber", 4, "", ""},
  };
  std::vector<TestMember> members;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    TestMember m{.namePart1 = cases[i].part1,
                 .namePart2 = first,
                 .kind = cases[i].kind,
                 .nameText = cases[i].nameText,
                 .key2 = "K" + std::to_string(100 + i)};
    members.push_back(m);
  }
  PutInstallation("4.3", members, {});

  Convert();

  ASSERT_TRUE(RunOk);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    MemberBytes before = MemberRecordOf(members[i], static_cast<int>(i + 1));
    MemberBytes after = StoredMember(static_cast<int>(i + 1));
    EXPECT_EQ(FieldAt(after, 272), cases[i].expected) << "case " << i;
    // The bytes after the new text keep what they held.
    std::size_t end = 273 + cases[i].expected.size();
    EXPECT_TRUE(std::equal(&after[end], &after[300], &before[end])) << "case " << i;
  }
}

TEST_F(ConversionTest, BankCodesOfTheVisitedMembersAreMarkedOrAdded) {
  PutInstallation("4.4",
                  {
                      {.namePart1 = "Ahrens", .bankCode = "11111111", .key2 = "A001"},
                      // An unknown code twice: added once with an empty name, then found.
                      {.namePart1 = "Brandt", .bankCode = "99999999", .key2 = "A002"},
                      {.namePart1 = "Claasen", .bankCode = "99999999", .key2 = "A003"},
                      // Only the first 8 characters of a longer code count.
                      {.namePart1 = "Dorn", .bankCode = "2222222277", .key2 = "A004"},
                      {.namePart1 = "Engel", .bankCode = "", .key2 = "A005"},
                      // Outside mitdat.ix2: never visited, its code marks nothing and its
                      // empty name text stays.
                      {.namePart1 = "Fuchs", .bankCode = "33333333"},
                      {.namePart1 = "Gerber", .bankCode = "88888888"},
                  },
                  {{"11111111", "Bank A"},
                   {"22222222", "Bank B"},
                   {"33333333", "Bank C"},
                   {"11111111", "Bank A doppelt"}});

  Convert();

  ASSERT_TRUE(RunOk);
  struct Expected {
    std::string code;
    std::string name;
    std::uint8_t inUse;
  } expected[] = {{"11111111", "Bank A", 1},
                  {"22222222", "Bank B", 1},
                  {"33333333", "Bank C", 0},
                  {"11111111", "Bank A doppelt", 0},  // a repeated code keeps 0
                  {"99999999", "", 1}};
  std::vector<BankRecordView> banks = StoredBanks();
  ASSERT_EQ(banks.size(), std::size(expected));
  for (std::size_t i = 0; i < banks.size(); ++i) {
    EXPECT_EQ(banks[i].code, expected[i].code) << i;
    EXPECT_EQ(banks[i].name, expected[i].name) << i;
    EXPECT_EQ(banks[i].inUse, expected[i].inUse) << i;
    EXPECT_TRUE(std::all_of(banks[i].bytes.begin() + 42, banks[i].bytes.end(), [](std::uint8_t b) {
      return b == 0;
    })) << i;
  }
  using Entry = std::pair<std::string, std::int32_t>;
  EXPECT_EQ(
      IndexEntries("bankdat.ix1", 8, false),
      (std::vector<Entry>{{"11111111", 1}, {"22222222", 2}, {"33333333", 3}, {"99999999", 5}}));
  // The rebuild reports the repeated code of the list; the members' codes report nothing.
  EXPECT_EQ(Reports(), (std::vector<Report>{{2, 9939, 8, 0}}));
  for (int n : {6, 7})
    EXPECT_EQ(StoredMember(n), MemberRecordOf({.namePart1 = n == 6 ? "Fuchs" : "Gerber",
                                               .bankCode = n == 6 ? "33333333" : "88888888"},
                                              n));
}

// ---- Member files that fail to open ----

TEST_F(ConversionTest, MemberFileThatFailsToOpenIsReportedInEveryPass) {
  // mitdat.ix1 and mitdat.ix3 are only opened and closed: the members are still converted. (A
  // missing mitdat.dat or mitdat.ix2 is damage found before the first pass: conversion_faults.)
  struct Case {
    const char* missing;
    std::int32_t location;
  } cases[] = {
      {"mitdat.ix1", 50012},
      {"mitdat.ix3", 50016},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    Reports().clear();
    messages.clear();
    PutInstallation("4.3", {{.namePart1 = "Weber", .key2 = "A001"}}, {});
    std::filesystem::remove(Host(Mit(c.missing)));

    Convert();

    // Steps 1, 2, 3 and 5 each open the member files.
    EXPECT_EQ(Reports(), std::vector<Report>(4, Report{c.location, 55, 1, 2}));
    EXPECT_TRUE(RunOk);
    EXPECT_EQ(Get(Mit("stamm.dat")).substr(kMasterVersionAt, kMasterVersionBytes), "\0044.71");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(FieldAt(StoredMember(1), 272), "Weber Anna");
  }
}

// ---- Faults while converting: the data is not marked current, and a second run finishes ----

TEST_F(ConversionTest, InterruptedConversionRunsAgainToTheSameResult) {
  struct Case {
    const char* version;
    const char* fault;
  } cases[] = {
      // Reads of mitdat.dat: its header, then one per member.
      {"4.3", "read@*\\MITDAT.DAT:3:30"},
      {"4.5", "read@*\\MITDAT.DAT:3:30"},
      // Writes of mitdat.dat in 4.3: three composed members and the header (pass 1), then pass 2.
      {"4.3", "write@*\\MITDAT.DAT:6:101"},
      {"4.5", "write@*\\MITDAT.DAT:2:112"},
      // Reads of mitdat.ix2: its header, then the root page of the first visit.
      {"4.3", "read@*\\MITDAT.IX2:2:30"},
  };
  const std::vector<TestMember> members = {
      {.namePart1 = "Ahrens", .bankCode = "11111111", .key2 = "A001"},
      {.namePart1 = "Brandt", .bankCode = "22222222", .key2 = "A002"},
      {.namePart1 = "Claasen", .bankCode = "99999999", .key2 = "A003"},
  };
  const std::vector<BankEntryBytes> list = {{"11111111", "Bank A"}, {"22222222", "Bank B"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.fault);
    // Drive D: the same data converted without a fault.
    PutInstallation(c.version, members, list, 'd');
    ChangeDir("D:\\");
    Convert();
    ChangeDir("C:\\");
    ASSERT_TRUE(RunOk);
    messages.clear();

    PutInstallation(c.version, members, list);
    std::string error;
    ASSERT_TRUE(AddFault(c.fault, &error)) << error;
    Convert();
    ClearFaults();
    EXPECT_FALSE(RunOk);
    EXPECT_EQ(messages, std::vector<std::string>{std::string(kMembersIncompleteMessage)});
    EXPECT_EQ(Get(Mit("stamm.dat")).substr(kMasterVersionAt, 4),
              std::string(1, '\003') + c.version);
    // A member that could not be read was left alone, never overwritten with another.
    for (int n = 1; n <= 3; ++n) EXPECT_NE(StoredMember(n), StoredMember(n % 3 + 1)) << n;

    messages.clear();
    Convert();
    EXPECT_TRUE(RunOk);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(SameFiles(Snapshot('c'), Snapshot('d')));
  }
}

// ---- Damaged member files ----

TEST_F(ConversionTest, OverlongTextsAreReadWithinTheirFields) {
  TestMember damaged{.key2 = "A001",
                     .raw = {{9, 255}, {62, 255}, {252, 255}, {404, 255}, {272, 0}}};
  PutInstallation("4.3", {damaged}, {});
  const MemberBytes before = MemberRecordOf(damaged, 1);

  Convert();

  ASSERT_TRUE(RunOk);
  MemberBytes after = StoredMember(1);
  // The text at 9 claims 255 characters: its field holds 51, of which the name takes 27.
  EXPECT_EQ(FieldAt(after, 272), std::string(&before[10], &before[37]));
  EXPECT_EQ(FieldAt(after, 465), std::string(&before[405], &before[430]));
  // The bank code: the first 8 of the field's characters.
  std::vector<BankRecordView> banks = StoredBanks();
  ASSERT_EQ(banks.size(), 1u);
  EXPECT_EQ(banks[0].code, std::string(&before[253], &before[261]));
}

TEST_F(ConversionTest, DataFileHeaderOfAnotherLengthIsReportedAndTheRecordsConverted) {
  PutInstallation("4.6", {{.namePart1 = "Weber", .key2 = "A001"}}, {});
  std::string data = Get(Mit("mitdat.dat"));
  data[12] = static_cast<char>(500 & 0xFF);
  data[13] = static_cast<char>(500 >> 8);
  drives.Put('c', Mit("mitdat.dat"), data);

  Convert();

  EXPECT_EQ(Reports(), (std::vector<Report>{{50009, 55, 1, 1003}}));
  EXPECT_TRUE(RunOk);
  EXPECT_EQ(FieldAt(StoredMember(1), 465), "Ehrenmitglied");
}

}  // namespace
}  // namespace kolva::test
