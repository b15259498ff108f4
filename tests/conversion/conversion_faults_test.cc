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
#include "shared/globals.h"
#include "support/held_lock.h"
#include "support/master_layout.h"

namespace kolva::test {
namespace {

std::string Incomplete() {
  return std::string(kIncompleteMessage);
}

std::string DamagedMessage(const std::string& damage) {
  return std::string(kDamagedMessagePrefix) + damage + std::string(kDamagedMessageSuffix);
}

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

  // Kept version, the message, and a rerun without the fault that gives the clean files.
  void ExpectIncompleteThenHealed(const std::string& version,
                                  const std::map<std::string, std::string>& clean) {
    EXPECT_FALSE(RunOk);
    EXPECT_EQ(messages, std::vector<std::string>{Incomplete()});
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
      ExpectIncompleteThenHealed("4.3", clean);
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
    ExpectIncompleteThenHealed("4.3", clean);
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
  ExpectIncompleteThenHealed("4.3", clean);
}

// Neither mitdat.dat nor mitdat.ix2: there are no members, and the data becomes current.
TEST_F(ConversionFaults, NoMemberFilesAtAllConvertsTheRest) {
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
    EXPECT_TRUE(Reports().empty());
    const std::string master = Get(Mit("stamm.dat"));
    EXPECT_EQ(master.substr(kMasterVersionAt, kMasterVersionBytes), "\0044.71");
    EXPECT_FALSE(std::filesystem::exists(Host(Mit("mitdat.dat"))));
    if (std::string(version) == "4.3") {
      EXPECT_EQ(master[129], 3);
      EXPECT_EQ(StoredBanks().size(), List().size());  // the bank file rebuilt from the list
    }
  }
}

// Damage the passes cannot get past for good: nothing is converted, the message names the file
// and the damage and asks for no rerun, the version stays.
TEST_F(ConversionFaults, DamagedMemberFilesAreNotConverted) {
  // 20 members: mitdat.ix2 holds a root and two leaves of 187-byte pages.
  const std::vector<TestMember> members = Members(20);
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::string damageText;
  } cases[] = {
      {"an entry of mitdat.ix2 leads past the end of mitdat.dat",
       [this] {
         std::string dat = Get(Mit("mitdat.dat"));
         drives.Put('c', Mit("mitdat.dat"), dat.substr(0, dat.size() - 2 * 507));
       },
       "mitdat.ix2 verweist auf Satz 19 hinter dem Ende von mitdat.dat"},
      {"a leaf of mitdat.ix2 lost entries (item count lowered to 1)",
       [this] {
         std::string ix2 = Get(Mit("mitdat.ix2"));
         ASSERT_GE(ix2.size(), 4u * 187);
         // The first page that is not the root (a leaf) keeps one of its entries.
         std::size_t root = static_cast<std::uint8_t>(ix2[8]);
         std::size_t leaf = root == 1 ? 2 : 1;
         ix2[leaf * 187] = 1;
         drives.Put('c', Mit("mitdat.ix2"), ix2);
       },
       "der Aufbau von mitdat.ix2 ist fehlerhaft"},
      {"a key of mitdat.ix2 longer than the index allows",
       [this] {
         std::string ix2 = Get(Mit("mitdat.ix2"));
         ix2[187 + 5 + 13 + 8] = 9;  // page 1, item 2's key length byte, K = 4
         drives.Put('c', Mit("mitdat.ix2"), ix2);
       },
       "der Aufbau von mitdat.ix2 ist fehlerhaft"},
      {"the free chain of mitdat.dat leads outside the file",
       [this] {
         std::string dat = Get(Mit("mitdat.dat"));
         dat[0] = 99;  // free chain head
         dat[1] = dat[2] = dat[3] = 0;
         dat[4] = 1;  // one free record
         drives.Put('c', Mit("mitdat.dat"), dat);
       },
       "der Aufbau von mitdat.dat ist fehlerhaft"},
      {"mitdat.ix2 is missing", [this] { std::filesystem::remove(Host(Mit("mitdat.ix2"))); },
       "mitdat.ix2 fehlt"},
      {"mitdat.dat is missing", [this] { std::filesystem::remove(Host(Mit("mitdat.dat"))); },
       "mitdat.dat fehlt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    Reports().clear();
    PutInstallation("4.3", members, List());
    c.damage();
    const auto before = Snapshot();

    Convert();

    EXPECT_FALSE(RunOk);
    EXPECT_EQ(messages, std::vector<std::string>{DamagedMessage(c.damageText)});
    EXPECT_TRUE(Reports().empty());
    // Nothing converted, the master record included.
    EXPECT_TRUE(SameFiles(Snapshot(), before));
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
    ExpectIncompleteThenHealed("4.3", clean);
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
    ExpectIncompleteThenHealed("4.3", clean);
  }
}

}  // namespace
}  // namespace kolva::test
