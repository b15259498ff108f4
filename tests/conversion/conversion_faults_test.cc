// The conversion over faulted and damaged files: every run either converts the data or keeps the
// stored version and tells the user, a lasting fault shows only a few boxes, and a plain rerun
// gives the files of a run without faults.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "conversion/version_steps.h"
#include "conversion_fixture.h"
#include "platform/drives.h"
#include "platform/faults.h"
#include "shared/fatal.h"
#include "shared/globals.h"
#include "support/held_lock.h"
#include "support/master_layout.h"

namespace kolva::test {
namespace {

const std::string kMembers(kMembersIncompleteMessage);
const std::string kBanks(kBanksIncompleteMessage);

class ConversionFaults : public ConversionTest {
 protected:
  // Members of "4.3" whose banks are partly in the list, partly not (each unknown code is added).
  static std::vector<TestMember> Members(int count) {
    std::vector<TestMember> members;
    for (int i = 1; i <= count; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "A%03d", i);
      members.push_back({.namePart1 = "Mitglied" + std::to_string(i),
                         .bankCode = i % 3 == 0 ? "11111111" : std::to_string(20000000 + i),
                         .key2 = key});
    }
    return members;
  }
  static std::vector<BankEntryBytes> List() {
    return {{"11111111", "Bank A"}, {"20000001", "Bank B"}, {"20000002", "Bank C"}};
  }

  // The installation on drive D converted without a fault: what every healed run must give.
  std::map<std::string, std::string> Clean(const std::string& version,
                                           const std::vector<TestMember>& members) {
    PutInstallation(version, members, List(), 'd');
    ChangeDir("D:\\");
    Convert();
    ChangeDir("C:\\");
    EXPECT_TRUE(RunOk);
    EXPECT_TRUE(messages.empty());
    messages.clear();
    Reports().clear();
    return Snapshot('d');
  }

  // Kept version, the message naming the data left incomplete, and a rerun without the fault that
  // gives the clean files.
  void ExpectIncompleteThenHealed(const std::string& version,
                                  const std::map<std::string, std::string>& clean,
                                  const std::string& message) {
    EXPECT_FALSE(RunOk);
    EXPECT_EQ(messages, std::vector<std::string>{message});
    EXPECT_EQ(Get(Mit("stamm.dat")).substr(kMasterVersionAt, 1 + version.size()),
              std::string(1, static_cast<char>(version.size())) + version);
    messages.clear();
    Reports().clear();
    Convert();
    EXPECT_TRUE(RunOk);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(SameFiles(Snapshot('c'), clean));
  }
};

// Every write of the bank files during step 1 (rebuild, marking, additions, the closes that write
// pages and headers) lost in turn: none may leave bank files unlike a clean run's behind a "4.71".
TEST_F(ConversionFaults, LostWriteOfTheBankFilesLeavesTheConversionIncomplete) {
  const std::vector<TestMember> members = Members(20);
  const auto clean = Clean("4.3", members);
  for (const char* file : {"BANKDAT.IX1", "BANKDAT.DAT"}) {
    std::string error;
    // How many writes of the file a run makes.
    PutInstallation("4.3", members, List());
    ASSERT_TRUE(AddFault(std::string("write@*\\") + file + ":1000000:101", &error)) << error;
    Convert();
    const long long writes = FaultMatchCounts().at(0);
    ClearFaults();
    ASSERT_GT(writes, 5) << file;
    for (long long n = 1; n <= writes; ++n) {
      SCOPED_TRACE(std::string(file) + " write " + std::to_string(n));
      messages.clear();
      Reports().clear();
      PutInstallation("4.3", members, List());
      ASSERT_TRUE(
          AddFault(std::string("write@*\\") + file + ":" + std::to_string(n) + ":101", &error))
          << error;
      Convert();
      ClearFaults();
      EXPECT_LE(Reports().size(), 3u);
      ExpectIncompleteThenHealed("4.3", clean, kBanks);
    }
  }
}

// A bank file that cannot be created, opened or written for the whole run: one report (or two),
// no more bank work, and the version stays so that the next run rebuilds the bank file.
TEST_F(ConversionFaults, LastingBankFileFaultIsReportedOnceAndNotFlooded) {
  const std::vector<TestMember> members = Members(40);
  const auto clean = Clean("4.3", members);
  struct Case {
    const char* what;
    std::function<std::function<void()>()> make;  // makes the fault; returns its undoing
  } cases[] = {
      {"bankdat.ix1 read-only",
       [&] {
         std::string host = Host(Mit("bankdat.ix1"));
         chmod(host.c_str(), 0444);
         return std::function<void()>([host] { chmod(host.c_str(), 0644); });
       }},
      {"bankdat.dat read-only",
       [&] {
         std::string host = Host(Mit("bankdat.dat"));
         chmod(host.c_str(), 0444);
         return std::function<void()>([host] { chmod(host.c_str(), 0644); });
       }},
      {"bankdat.ix1 shared-locked by another program",
       [&] {
         auto lock = std::make_shared<HeldLock>(Host(Mit("bankdat.ix1")), LockKind::kShared);
         EXPECT_TRUE(lock->held());
         return std::function<void()>([lock] { lock->Release(); });
       }},
      {"the open of bankdat.ix1 after the rebuild fails",
       [] {
         std::string error;
         EXPECT_TRUE(AddFault("open@*\\BANKDAT.IX1:1:30", &error)) << error;
         return std::function<void()>([] { ClearFaults(); });
       }},
      {"every write of the bank files from the tenth on fails",
       [] {
         std::string error;
         EXPECT_TRUE(AddFault("write@*\\BANKDAT.*:10+:101", &error)) << error;
         return std::function<void()>([] { ClearFaults(); });
       }},
      {"every read of bankdat.ix1 from the second on fails",
       [] {
         std::string error;
         EXPECT_TRUE(AddFault("read@*\\BANKDAT.IX1:2+:30", &error)) << error;
         return std::function<void()>([] { ClearFaults(); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    Reports().clear();
    PutInstallation("4.3", members, List());
    std::function<void()> undo = c.make();
    Convert();
    undo();
    EXPECT_GE(Reports().size(), 1u);
    EXPECT_LE(Reports().size(), 3u);
    for (const Report& r : Reports()) EXPECT_EQ(r.kind, 8);
    ExpectIncompleteThenHealed("4.3", clean, kBanks);
  }
}

// A bank list entry whose first read fails is read again; the run converts as without the fault.
TEST_F(ConversionFaults, BankListReadFaultIsRetried) {
  const std::vector<TestMember> members = Members(6);
  const auto clean = Clean("4.3", members);
  PutInstallation("4.3", members, List());
  std::string error;
  ASSERT_TRUE(AddFault("read@*\\BIC.TXT:1:30", &error)) << error;
  Convert();
  ClearFaults();
  EXPECT_TRUE(RunOk);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(Reports().empty());
  EXPECT_TRUE(SameFiles(Snapshot('c'), clean));
}

// A bank list entry that cannot be read twice is reported, nothing is added for it, and the
// version stays.
TEST_F(ConversionFaults, BankListEntryThatStaysUnreadableIsReportedAndTheVersionStays) {
  const std::vector<TestMember> members = Members(6);
  const auto clean = Clean("4.3", members);
  PutInstallation("4.3", members, List());
  std::string error;
  ASSERT_TRUE(AddFault("read@*\\BIC.TXT:2+:30", &error)) << error;
  Convert();
  ClearFaults();
  EXPECT_EQ(Reports(), (std::vector<Report>{{3, 9939, 8, 30}}));
  // No record with an empty code, and no bank named by another entry.
  for (const BankRecordView& b : StoredBanks()) EXPECT_FALSE(b.code.empty());
  ExpectIncompleteThenHealed("4.3", clean, kBanks);
}

// Step 1 with a fault of the bank files and one of the member files: the message names both.
TEST_F(ConversionFaults, MemberAndBankFaultsInOneStepNameBothData) {
  const std::vector<TestMember> members = Members(6);
  const auto clean = Clean("4.3", members);
  PutInstallation("4.3", members, List());
  std::string error;
  // The rebuild's first bank record; the first member read of the first pass (read 1 is the
  // check's, read 2 the header as the pass opens the file).
  ASSERT_TRUE(AddFault("write@*\\BANKDAT.DAT:2:101", &error)) << error;
  ASSERT_TRUE(AddFault("read@*\\MITDAT.DAT:3:30", &error)) << error;
  Convert();
  ClearFaults();
  ExpectIncompleteThenHealed("4.3", clean, std::string(kMembersAndBanksIncompleteMessage));
}

// A report as the program makes it: recorded, and noted in the in-memory master record by the
// fatal file error report (the conversion writes it with the new version).
void RecordAndNote(std::int32_t location, int textNumber, int kind, int code) {
  RecordReport(location, textNumber, kind, code);
  FatalFileError(location, static_cast<std::uint16_t>(textNumber), static_cast<std::uint8_t>(kind),
                 static_cast<std::uint16_t>(code));
}

// The master record's error fields as a report notes them.
void NoteInMaster(std::string& master, const Report& r) {
  master[kMasterErrorKindAt] = static_cast<char>(r.kind);
  master[kMasterErrorCodeAt] = static_cast<char>(r.code & 0xFF);
  master[kMasterErrorCodeAt + 1] = static_cast<char>(r.code >> 8);
  for (int i = 0; i < 4; ++i)
    master[kMasterErrorLocationAt + i] = static_cast<char>(r.location >> (8 * i));
}

// No member file at all: the first open of the passes that fails (mitdat.dat) is reported once,
// noted in the master record, and the data become current.
TEST_F(ConversionFaults, NoMemberFilesAtAllIsReportedOnceAndConvertsTheRest) {
  SetFileErrorReporter(RecordAndNote);
  for (const char* version : {"4.3", "4.5", "4.6"}) {
    SCOPED_TRACE(version);
    messages.clear();
    Reports().clear();
    PutInstallation(version, {}, List());
    for (const char* name : {"mitdat.dat", "mitdat.ix1", "mitdat.ix2", "mitdat.ix3"})
      std::filesystem::remove(Host(Mit(name)));
    Convert();
    EXPECT_TRUE(RunOk);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Reports(), (std::vector<Report>{{50010, 55, 1, 2}}));
    const std::string master = Get(Mit("stamm.dat"));
    EXPECT_EQ(master.substr(kMasterVersionAt, kMasterVersionBytes), "\0044.71");
    EXPECT_EQ(master[kMasterErrorKindAt], 1);
    EXPECT_EQ(master.substr(kMasterErrorCodeAt, 2), std::string("\2\0", 2));
    EXPECT_EQ(master.substr(kMasterErrorLocationAt, 4), std::string("\x5A\xC3\0\0", 4));  // 50010
    EXPECT_FALSE(std::filesystem::exists(Host(Mit("mitdat.dat"))));
    if (std::string(version) == "4.3") {
      EXPECT_EQ(master[129], 3);
      EXPECT_EQ(StoredBanks().size(), List().size());  // the bank file rebuilt from the list
    }
  }
}

// Member files, sound and damaged, in one table. A sound variant converts as the clean files
// convert: to their result with the variant's bytes carried through (or, where closing the files
// rewrites them, without), and with what the run reported noted in the master record. A damaged
// one is not converted at all: the user is told, nothing is reported, no file changes.
TEST_F(ConversionFaults, MemberFileVariantsConvertOrAreRefusedWhole) {
  using Files = std::map<std::string, std::string>;
  const std::string dat = "WKOLVAD/MIT/mitdat.dat";
  const std::string ix1 = "WKOLVAD/MIT/mitdat.ix1";
  const std::string ix2 = "WKOLVAD/MIT/mitdat.ix2";
  const std::string ix3 = "WKOLVAD/MIT/mitdat.ix3";
  auto putU16 = [](std::string& f, std::size_t at, int v) {
    f[at] = static_cast<char>(v & 0xFF);
    f[at + 1] = static_cast<char>(v >> 8);
  };
  auto putI32 = [](std::string& f, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
  };
  // The leaf of mitdat.ix2 that holds its first entries (20 members: a root and two leaves).
  auto firstLeaf = [](const std::string& f) {
    std::size_t root = static_cast<std::uint8_t>(f[8]);
    return static_cast<std::size_t>(static_cast<std::uint8_t>(f[root * 187 + 1]));
  };
  enum Kind { kSound, kRewritten, kDamaged };
  struct Case {
    const char* what;
    Kind kind;     // kSound: the change is carried into the result; kRewritten: closing undoes it
    bool members;  // 20 members, or none (each file then holds only its header)
    std::function<void(Files&)> change;
    std::vector<Report> reports{};
  } cases[] = {
      {"bytes past mitdat.ix2's last whole record (an end-of-file mark and a partial record)",
       kSound, true, [&](Files& f) { f[ix2] += std::string("\x1A") + std::string(99, '\0'); }},
      {"bytes past mitdat.dat's last whole record", kSound, true,
       [&](Files& f) { f[dat] += std::string(300, '\x1A'); }},
      {"free count 3 beside the empty free chain of mitdat.dat", kSound, true,
       [&](Files& f) { putI32(f[dat], 4, 3); }},
      {"free count 2 beside the empty free chain of mitdat.ix2", kSound, true,
       [&](Files& f) { putI32(f[ix2], 4, 2); }},
      {"mitdat.ix2's header names record length 243", kSound, true,
       [&](Files& f) { putU16(f[ix2], 12, 243); },
       std::vector<Report>(4, Report{50013, 55, 1, 1004})},
      {"mitdat.dat's header names record length 500", kSound, true,
       [&](Files& f) { putU16(f[dat], 12, 500); },
       std::vector<Report>(4, Report{50009, 55, 1, 1003})},
      {"leftover bytes in the unused item slots of a page of mitdat.ix2", kSound, true,
       [&](Files& f) {
         const std::size_t page = firstLeaf(f[ix2]) * 187;
         for (std::size_t i = 5 + 13 * 13; i < 187; ++i) f[ix2][page + i] = '\xEE';  // item 14
       }},
      {"a third header word in mitdat.dat", kSound, true,
       [&](Files& f) { putI32(f[dat], 8, 12345); }},
      {"header bytes after 14 not zero in mitdat.dat and mitdat.ix2", kRewritten, true,
       [&](Files& f) {
         f[dat][100] = 'x';
         f[ix2][186] = 'y';
       }},
      {"mitdat.dat missing, mitdat.ix2 without entries",
       kSound,
       false,
       [&](Files& f) { f.erase(dat); },
       {{50010, 55, 1, 2}}},
      {"mitdat.ix2 missing, mitdat.dat without records",
       kSound,
       false,
       [&](Files& f) { f.erase(ix2); },
       {{50014, 55, 1, 2}}},
      {"mitdat.ix2 and mitdat.ix1 missing, mitdat.dat without records",
       kSound,
       false,
       [&](Files& f) {
         f.erase(ix2);
         f.erase(ix1);
       },
       {{50012, 55, 1, 2}}},
      {"mitdat.ix2 missing, every record of mitdat.dat on its free chain",
       kSound,
       false,
       [&](Files& f) {
         std::string& d = f[dat];
         d.resize(3 * 507, '\x55');
         putI32(d, 0, 1);  // head
         putI32(d, 4, 2);  // count
         putI32(d, 507, 2);
         putI32(d, 2 * 507, -1);
         f.erase(ix2);
       },
       {{50014, 55, 1, 2}}},
      {"no member file at all",
       kSound,
       false,
       [&](Files& f) {
         for (const std::string* name : {&dat, &ix1, &ix2, &ix3}) f.erase(*name);
       },
       {{50010, 55, 1, 2}}},

      {"an entry of mitdat.ix2 leads past the end of mitdat.dat", kDamaged, true,
       [&](Files& f) { f[dat].resize(f[dat].size() - 2 * 507); }},
      {"a leaf of mitdat.ix2 lost entries (item count lowered to 1)", kDamaged, true,
       [&](Files& f) { f[ix2][firstLeaf(f[ix2]) * 187] = 1; }},
      {"a key of mitdat.ix2 longer than the index allows", kDamaged, true,
       [&](Files& f) { f[ix2][firstLeaf(f[ix2]) * 187 + 5 + 13 + 8] = 9; }},
      {"keys of a leaf of mitdat.ix2 out of order", kDamaged, true,
       [&](Files& f) {
         std::string& x = f[ix2];
         const std::size_t item1 = firstLeaf(x) * 187 + 5 + 8;  // item 1's key, then item 2's
         std::swap_ranges(x.begin() + static_cast<std::ptrdiff_t>(item1),
                          x.begin() + static_cast<std::ptrdiff_t>(item1 + 5),
                          x.begin() + static_cast<std::ptrdiff_t>(item1 + 13));
       }},
      {"a child page of mitdat.ix2 outside the file", kDamaged, true,
       [&](Files& f) { putI32(f[ix2], static_cast<std::uint8_t>(f[ix2][8]) * 187 + 1, 99); }},
      {"an orphan page in mitdat.ix2 (on neither the tree nor the free chain)", kDamaged, true,
       [&](Files& f) { f[ix2] += f[ix2].substr(firstLeaf(f[ix2]) * 187, 187); }},
      {"the free chain of mitdat.dat leads outside the file", kDamaged, true,
       [&](Files& f) {
         putI32(f[dat], 0, 99);
         putI32(f[dat], 4, 1);
       }},
      {"mitdat.ix2 missing beside members", kDamaged, true, [&](Files& f) { f.erase(ix2); }},
      {"mitdat.dat missing beside entries of mitdat.ix2", kDamaged, true,
       [&](Files& f) { f.erase(dat); }},
  };
  SetFileErrorReporter(RecordAndNote);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TestMember> members = c.members ? Members(20) : std::vector<TestMember>{};
    messages.clear();
    Reports().clear();
    Files want;
    if (c.kind != kDamaged) {
      want = Clean("4.3", members);
      if (c.kind == kSound) c.change(want);
      if (!c.reports.empty()) NoteInMaster(want["WKOLVAD/MIT/stamm.dat"], c.reports.back());
    }
    PutInstallation("4.3", members, List());
    Files input = Snapshot();
    c.change(input);
    for (const auto& [name, bytes] : Snapshot())
      if (!input.count(name)) std::filesystem::remove(Host(name));
    for (const auto& [name, bytes] : input) drives.Put('c', name, bytes);
    const Files before = Snapshot();

    Convert();

    if (c.kind == kDamaged) {
      EXPECT_FALSE(RunOk);
      EXPECT_EQ(messages, std::vector<std::string>{std::string(kDamagedMessage)});
      EXPECT_TRUE(Reports().empty());
      EXPECT_TRUE(SameFiles(Snapshot(), before));  // the master record included
    } else {
      EXPECT_TRUE(RunOk);
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(Reports(), c.reports);
      EXPECT_TRUE(SameFiles(Snapshot(), want));
    }
  }
}

// A member file that cannot be read before the first pass: reported, nothing converted, and the
// rerun converts.
TEST_F(ConversionFaults, MemberFileUnreadableBeforeTheFirstPass) {
  const std::vector<TestMember> members = Members(5);
  const auto clean = Clean("4.3", members);
  for (const char* rule : {"read@*\\MITDAT.DAT:1:30", "open@*\\MITDAT.IX2:1:32"}) {
    SCOPED_TRACE(rule);
    messages.clear();
    Reports().clear();
    PutInstallation("4.3", members, List());
    const std::string dataBefore = Get(Mit("mitdat.dat"));
    std::string error;
    ASSERT_TRUE(AddFault(rule, &error)) << error;
    Convert();
    ClearFaults();
    EXPECT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Get(Mit("mitdat.dat")), dataBefore);
    ExpectIncompleteThenHealed("4.3", clean, kMembers);
  }
}

// A member file that stays unopenable after the check (a disk that stays broken): the first pass
// reports it and the conversion ends there, instead of every later pass reporting it again.
TEST_F(ConversionFaults, LastingMemberFileFaultIsReportedByOnePassOnly) {
  const std::vector<TestMember> members = Members(5);
  const auto clean = Clean("4.3", members);
  // The check before the passes opens each of the two files once.
  for (const char* rule : {"open@*\\MITDAT.DAT:2+:32", "open@*\\MITDAT.IX2:2+:5"}) {
    SCOPED_TRACE(rule);
    messages.clear();
    Reports().clear();
    PutInstallation("4.3", members, List());
    std::string error;
    ASSERT_TRUE(AddFault(rule, &error)) << error;
    Convert();
    ClearFaults();
    EXPECT_EQ(Reports().size(), 1u);
    ExpectIncompleteThenHealed("4.3", clean, kMembers);
  }
}

}  // namespace
}  // namespace kolva::test
