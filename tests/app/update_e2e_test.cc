// Whole runs of kolva-setup over existing product data: the conversion window converts data of an
// older data version, made by kolva-tool mkdata, and the files show what each step changed.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <map>
#include <set>
#include <sstream>

#include "script_pieces.h"
#include "setup_harness.h"
#include "support/held_lock.h"
#include "support/host_files.h"
#include "support/master_layout.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

constexpr std::size_t kMember = 507;
constexpr std::size_t kBank = 52;

const std::string kClosingScript = "Tsetupfrm click k_ok\n" + kClosing;

std::string Text(const std::string& bytes, std::size_t at, std::size_t width) {
  std::size_t length = static_cast<std::uint8_t>(bytes[at]);
  return bytes.substr(at + 1, length < width ? length : width);
}

// Offsets within a record (record length l) at which the two files differ; the files have the
// same length.
std::set<std::size_t> ChangedOffsets(const std::string& a, const std::string& b, std::size_t l) {
  std::set<std::size_t> offsets;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) offsets.insert(i % l);
  return offsets;
}

bool Within(const std::set<std::size_t>& offsets, std::size_t from, std::size_t to) {
  return std::all_of(offsets.begin(), offsets.end(),
                     [&](std::size_t o) { return o >= from && o < to; });
}

class UpdateRun : public ::testing::Test {
 protected:
  void MakeData(const char* version) {
    // The members carry codes of the medium's bank list, as a real club's members do.
    ProgramResult r = RunTool({"mkdata", box.DriveRoot('C'), "--version", version, "--members",
                               "300", "--bank-list", SourcePath("media/banks.csv"), "--seed", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"stamm.dat", "mitdat.dat", "mitdat.ix1", "mitdat.ix2", "mitdat.ix3",
                             "bankdat.dat", "bankdat.ix1"})
      before[name] = Mit(name);
  }
  std::string Mit(const std::string& name) {
    return ReadHostFile(box.DriveRoot('C') + "/WKOLVAD/MIT/" + name);
  }
  // Offsets of the master record that differ from before.
  std::set<std::size_t> MasterChanges() {
    return ChangedOffsets(before["stamm.dat"], Mit("stamm.dat"), 3024);
  }

  Sandbox box;
  std::map<std::string, std::string> before;
};

TEST_F(UpdateRun, From43TheConversionRunsEveryStep) {
  MakeData("4.3");
  ScriptedRun r = box.Run(kClosingScript);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.AllStepsTaken());
  EXPECT_TRUE(r.Messages().empty());

  // The conversion window, between the setup window and the closing information.
  auto windows = r.Of("window");
  ASSERT_GE(windows.size(), 3u);
  EXPECT_EQ(windows[1]["class"].toString(), "Tumsetzroutfrm");
  EXPECT_EQ(windows[1]["caption"].toString(), "");
  EXPECT_EQ(windows[1]["width"].toInt(), 536);
  EXPECT_EQ(windows[1]["height"].toInt(), 348);
  EXPECT_EQ(r.LastControl("Tumsetzroutfrm", "Label1")["text"].toString().toStdString(),
            "KOLVA wird auf die aktuelle Version umgesetzt, bitte haben Sie Geduld.");
  EXPECT_EQ(windows[2]["class"].toString(), "Tinfofrm");

  // Master record: the version and the bytes of steps 1 and 4, nothing else.
  std::string master = Mit("stamm.dat");
  EXPECT_EQ(master.substr(kMasterVersionAt, kMasterVersionBytes), "\0044.71");
  EXPECT_EQ(master[31], 0);
  EXPECT_EQ(master[32], 1);
  EXPECT_EQ(master.substr(127, 2), std::string(2, '\0'));
  EXPECT_EQ(master[129], 3);
  for (std::size_t o : MasterChanges())
    EXPECT_TRUE(o == 31 || o == 32 || o == 127 || o == 128 || o == 129 ||
                (o >= kMasterVersionAt && o < kMasterVersionAt + kMasterVersionBytes))
        << "master byte " << o;

  // Members: composed name texts, 455 to 464 cleared, the text at 404 copied to 465.
  std::string members = Mit("mitdat.dat");
  const std::string& old = before["mitdat.dat"];
  ASSERT_EQ(members.size(), old.size());
  std::set<std::size_t> changed = ChangedOffsets(old, members, kMember);
  for (std::size_t o : changed)
    EXPECT_TRUE((o >= 272 && o < 300) || (o >= 455 && o < 491)) << "member byte " << o;
  int composed = 0;
  std::set<std::string> codes;
  for (std::size_t at = kMember; at < members.size(); at += kMember) {
    if (old[at + 61] == 3 && old[at + 272] == 0) {
      std::string part1 = Text(old, at + 9, 51);
      std::string name = part1 + (part1.size() <= 25 ? " " : "") + Text(old, at + 62, 189);
      EXPECT_EQ(Text(members, at + 272, 27), name.substr(0, 27));
      ++composed;
    } else {
      EXPECT_EQ(members.substr(at + 272, 28), old.substr(at + 272, 28));
    }
    EXPECT_EQ(members.substr(at + 455, 10), std::string(10, '\0'));
    std::string note = Text(old, at + 404, 50).substr(0, 25);
    EXPECT_EQ(Text(members, at + 465, 25), note);
    std::string code = Text(old, at + 252, 19).substr(0, 8);
    if (!code.empty()) codes.insert(code);
  }
  EXPECT_GT(composed, 100);

  // The bank file: the medium's bank list in its order, then the members' codes it lacks, each
  // code a member carries marked in use.
  std::string list = ReadHostFile(box.DriveRoot('C') + "/WKOLVAD/TDB/bic.txt");
  std::string banks = Mit("bankdat.dat");
  std::size_t listed = list.size() / 49;
  ASSERT_GT(banks.size(), (listed + 1) * kBank);
  std::set<std::string> seen;
  for (std::size_t i = 0; i < listed; ++i) {
    std::size_t at = (i + 1) * kBank;
    std::string code = Text(banks, at + 4, 8);
    EXPECT_EQ(code, Text(list, i * 49, 8));
    // A repeated code's later record has no index entry: no member reaches it.
    bool first = seen.insert(code).second;
    EXPECT_EQ(banks[at + 41], first && codes.count(code) ? 1 : 0) << code;
  }
  for (std::size_t at = (listed + 1) * kBank; at < banks.size(); at += kBank) {
    EXPECT_EQ(banks[at + 13], 0);
    EXPECT_EQ(banks[at + 41], 1);
    EXPECT_EQ(codes.count(Text(banks, at + 4, 8)), 1u);
  }
  // Found banks: members' codes of the list keep the list's name and are marked in use; the
  // codes no member carries stay at 0.
  std::map<std::string, std::string> listName;
  std::map<std::string, std::size_t> firstRecord;
  for (std::size_t i = 0; i < listed; ++i) {
    listName.emplace(Text(list, i * 49, 8), Text(list, i * 49 + 21, 27));
    firstRecord.emplace(Text(list, i * 49, 8), i + 1);
  }
  std::size_t found = 0;
  for (const std::string& code : codes) found += listName.count(code);
  EXPECT_GT(found, 10u);
  EXPECT_LT(found, listName.size());

  // The index: sound, one entry per distinct code, each leading to the first record of its code,
  // which carries the list's name where the list holds the code.
  ProgramResult check =
      RunTool({"inspect", "keyed", box.DriveRoot('C') + "/WKOLVAD/MIT/bankdat.ix1", "--key", "8",
               "--entries"});
  EXPECT_EQ(check.status, 0) << check.err;
  std::map<std::string, std::size_t> entries;
  std::istringstream lines(check.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < 2 || line[0] != '"') continue;
    std::size_t close = line.find('"', 1);
    ASSERT_NE(close, std::string::npos) << line;
    EXPECT_TRUE(
        entries.emplace(line.substr(1, close - 1), std::stoul(line.substr(close + 1))).second)
        << line;
  }
  std::set<std::string> distinct(codes);
  for (const auto& [code, name] : listName) distinct.insert(code);
  EXPECT_EQ(entries.size(), distinct.size());
  for (const auto& [code, record] : entries) {
    SCOPED_TRACE(code);
    std::size_t at = record * kBank;
    ASSERT_LT(at + kBank, banks.size() + 1);
    EXPECT_EQ(Text(banks, at + 4, 8), code);
    EXPECT_EQ(banks[at + 41], codes.count(code) ? 1 : 0);
    auto named = listName.find(code);
    EXPECT_EQ(Text(banks, at + 13, 27), named == listName.end() ? "" : named->second);
    if (named != listName.end()) {
      EXPECT_EQ(record, firstRecord[code]);
    }
  }
  // The member indexes are only opened and closed.
  for (const char* index : {"mitdat.ix1", "mitdat.ix2", "mitdat.ix3"})
    EXPECT_EQ(Mit(index), before[index]) << index;
}

TEST_F(UpdateRun, From45OnlyStepsThreeToFiveRun) {
  MakeData("4.5");
  ScriptedRun r = box.Run(kClosingScript);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.AllStepsTaken());
  EXPECT_EQ(r.Of("window", "Tumsetzroutfrm").size(), 1u);

  std::string master = Mit("stamm.dat");
  EXPECT_EQ(master.substr(kMasterVersionAt, kMasterVersionBytes), "\0044.71");
  EXPECT_EQ(master[129], 3);
  for (std::size_t o : MasterChanges())
    EXPECT_TRUE(o == 129 || (o >= kMasterVersionAt && o < kMasterVersionAt + kMasterVersionBytes))
        << "master byte " << o;

  std::string members = Mit("mitdat.dat");
  EXPECT_TRUE(Within(ChangedOffsets(before["mitdat.dat"], members, kMember), 464, 491));
  for (std::size_t at = kMember; at < members.size(); at += kMember) {
    EXPECT_EQ(members[at + 464], 0);
    EXPECT_EQ(Text(members, at + 465, 25), Text(members, at + 404, 50).substr(0, 25));
  }
  for (const char* name : {"bankdat.dat", "bankdat.ix1"})
    EXPECT_EQ(Mit(name), before[name]) << name;
}

TEST_F(UpdateRun, DataOlderThan43StayAsTheyAre) {
  MakeData("4.2");
  ScriptedRun r = box.Run(
      "Tsetupfrm click k_ok\n"
      "message expect text UPDATE auf Version 4.3 fehlt, bitte zuerst einspielen\n"
      "message key Enter\n" +
      kAborted);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.AllStepsTaken());
  for (const auto& [name, bytes] : before) EXPECT_EQ(Mit(name), bytes) << name;
}

TEST_F(UpdateRun, ShortMasterRecordStopsTheProgramAtItsRead) {
  MakeData("4.3");
  // A file too short for one record reads as nothing, even where its bytes hold the current data
  // version at 1123: the record stays as it was and the conversion's own read stops the program.
  std::string current = before["stamm.dat"];
  current.replace(kMasterVersionAt, 5, std::string("\x04") + "4.71");
  for (const std::string& shortMaster :
       {before["stamm.dat"].substr(0, 1000), current.substr(0, 1200)}) {
    SCOPED_TRACE(shortMaster.size());
    WriteHostFile(box.DriveRoot('C') + "/WKOLVAD/MIT/stamm.dat", shortMaster);
    ScriptedRun r = box.Run(
        "Tsetupfrm click k_ok\n"
        "Tinfofrm expect caption Dateifehler\n"
        "Tinfofrm expect Label1 Dateifehler (Stelle:Code)    2:100\n"
        "Tinfofrm key Enter\n");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.AllStepsTaken());
    EXPECT_EQ(Mit("stamm.dat"), shortMaster);
    EXPECT_EQ(Mit("mitdat.dat"), before["mitdat.dat"]);
    EXPECT_TRUE(r.Of("window", "Tendebildfrm").empty());
  }
}

TEST_F(UpdateRun, BankFileFaultIsReportedAndLeavesTheDataToConvertAgain) {
  MakeData("4.4");
  // The second write of bankdat.dat: the rebuild's first record (location 1). The bank file does
  // not hold the whole list, so the data keep their version with the error noted, and the next
  // installation rebuilds it.
  ScriptedRun r = box.Run(
      "Tsetupfrm click k_ok\n"
      "Tinfofrm expect caption Fehler in einer Datendatei\n"
      "Tinfofrm expect Label1 Fehler in der Datei: Banken    1: 101\n"
      "Tinfofrm key Enter\n"
      "message expect text Die Bankdaten konnten nicht vollständig umgesetzt werden; führen Sie "
      "bitte den SETUP-Lauf nochmals durch.\n"
      "message key Enter\n" +
          kAborted,
      {"--fault", "write@*\\BANKDAT.DAT:2:101"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.AllStepsTaken()) << r.err;
  std::string master = Mit("stamm.dat");
  EXPECT_EQ(master.substr(kMasterVersionAt, 4), "\0034.4");
  EXPECT_EQ(master[kMasterErrorKindAt], 8);                                   // kind: bank file
  EXPECT_EQ(master.substr(kMasterErrorCodeAt, 2), std::string("\x65\0", 2));  // code 101
  EXPECT_EQ(master.substr(kMasterErrorLocationAt, 4), std::string("\1\0\0\0", 4));  // location 1

  ScriptedRun again = box.Run(kClosingScript);
  ASSERT_EQ(again.status, 0) << again.err;
  ASSERT_TRUE(again.AllStepsTaken());
  EXPECT_EQ(Mit("stamm.dat").substr(kMasterVersionAt, kMasterVersionBytes), "\0044.71");
  ProgramResult check =
      RunTool({"inspect", "keyed", box.DriveRoot('C') + "/WKOLVAD/MIT/bankdat.ix1", "--key", "8"});
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST_F(UpdateRun, FailedMemberWriteLeavesTheDataToConvertAgain) {
  MakeData("4.6");
  ScriptedRun r = box.Run(
      "Tsetupfrm click k_ok\n"
      "message expect text Die Mitgliederdaten konnten nicht vollständig umgesetzt werden; führen "
      "Sie bitte den SETUP-Lauf nochmals durch.\n"
      "message key Enter\n" +
          kAborted,
      {"--fault", "write@*\\MITDAT.DAT:5:101"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.AllStepsTaken());
  EXPECT_EQ(Mit("stamm.dat").substr(kMasterVersionAt, 4), "\0034.6");

  // The next installation converts again and finishes.
  ScriptedRun again = box.Run(kClosingScript);
  ASSERT_EQ(again.status, 0) << again.err;
  ASSERT_TRUE(again.AllStepsTaken());
  std::string members = Mit("mitdat.dat");
  EXPECT_EQ(Mit("stamm.dat").substr(kMasterVersionAt, kMasterVersionBytes), "\0044.71");
  for (std::size_t at = kMember; at < members.size(); at += kMember)
    EXPECT_EQ(Text(members, at + 465, 25), Text(members, at + 404, 50).substr(0, 25));
}

TEST_F(UpdateRun, MemberIndexWhoseHeaderCannotBeReadLeavesTheDataToConvertAgain) {
  // The header of mitdat.ix2, through which every member is visited, cannot be read: no member
  // is converted, so the data keep their version and the files their bytes.
  MakeData("4.6");
  ScriptedRun r = box.Run(
      "Tsetupfrm click k_ok\n"
      "Tinfofrm expect Label1 Fehler in der Datei: Mitglieder 50013: 100\n"
      "Tinfofrm key Enter\n"
      "Tinfofrm key Enter\n"
      "message expect text Die Mitgliederdaten konnten nicht vollständig umgesetzt werden; führen "
      "Sie bitte den SETUP-Lauf nochmals durch.\n"
      "message key Enter\n" +
          kAborted,
      // Read 1 is the check before the first pass; read 2 the header as the pass opens the index.
      {"--fault", "read@*\\MITDAT.IX2:2:5"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.AllStepsTaken()) << r.err;
  EXPECT_EQ(Mit("stamm.dat").substr(kMasterVersionAt, 4), "\0034.6");
  for (const char* name : {"mitdat.dat", "mitdat.ix1", "mitdat.ix2", "mitdat.ix3"})
    EXPECT_EQ(Mit(name), before[name]) << name;
}

TEST_F(UpdateRun, MasterRecordThatCannotBeOpenedIsNeverRestoredOver) {
  // The probe of the master record fails although the data are there: the seed set must not
  // replace them. A passing failure converts the data; a lasting one is a file error.
  MakeData("4.3");
  {
    SCOPED_TRACE("the probe refused once");
    ScriptedRun r = box.Run(kClosingScript, {"--fault", "open@*\\STAMM.DAT:1:5"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.AllStepsTaken());
    EXPECT_TRUE(r.Of("window", "Tdatensicherfrm").empty());
    EXPECT_EQ(r.Of("window", "Tumsetzroutfrm").size(), 1u);
    EXPECT_EQ(Mit("stamm.dat").substr(kMasterVersionAt, kMasterVersionBytes), "\0044.71");
    EXPECT_EQ(Mit("mitdat.dat").size(), before["mitdat.dat"].size());
  }
  MakeData("4.3");
  {
    SCOPED_TRACE("the master record in use by another program");
    HeldLock lock(box.DriveRoot('C') + "/WKOLVAD/MIT/stamm.dat", LockKind::kExclusive);
    ScriptedRun r = box.Run(
        "Tsetupfrm click k_ok\n"
        "Tinfofrm expect caption Dateifehler\n"
        "Tinfofrm expect Label1 Dateifehler (Stelle:Code)    1: 32\n"
        "Tinfofrm key Enter\n");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.AllStepsTaken());
    EXPECT_TRUE(r.Of("window", "Tdatensicherfrm").empty());
    for (const auto& [name, bytes] : before) EXPECT_EQ(Mit(name), bytes) << name;
  }
}

}  // namespace
}  // namespace kolva::test
