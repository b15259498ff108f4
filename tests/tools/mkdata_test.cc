// kolva-tool mkdata: synthetic product data, the same for the same seed, sound by the index
// checker.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "conversion/keyed_check.h"
#include "support/host_files.h"
#include "support/master_layout.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

namespace fs = std::filesystem;

// Each test writes its installations below one temporary folder. The keys of Files are paths
// relative to the root, so two trees in different folders compare equal when their files do.
class Mkdata : public ::testing::Test {
 protected:
  // Every file below root with its bytes.
  static std::map<std::string, std::string> Files(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file())
        files[fs::relative(e.path(), root).string()] = ReadHostFile(e.path());
    return files;
  }

  // Has to be declared before dir, which is initialised from its path.
  TempDir temp{"kolva-mkdata"};
  fs::path dir{temp.path()};
};

// Generates one installation and checks it from the bytes up: the master record, the indexes and
// data files by the index checker, and then the links between members, bank file and bank list.
TEST_F(Mkdata, WritesAnInstallationOfTheVersionWithSoundFiles) {
  ProgramResult r = RunTool({"mkdata", (dir / "c").string(), "--version", "4.3", "--members", "700",
                             "--banks", "400", "--seed", "5"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("data version \"4.3\", 700 members, 400 bank list entries (2 "
                       "repeating an earlier code)"),
            std::string::npos)
      << r.out;
  const fs::path mit = dir / "c" / "WKOLVAD" / "MIT";

  std::string master = ReadHostFile(mit / "stamm.dat");
  ASSERT_EQ(master.size(), 3024u);
  // An octal escape ends after three digits, so this is the length byte 3 followed by 4.3.
  EXPECT_EQ(master.substr(kMasterVersionAt, 4), "\0034.3");
  // New data must carry no recorded error and have the signals switched off.
  for (std::size_t i : {kMasterErrorKindAt, kMasterErrorCodeAt, kMasterErrorCodeAt + 1,
                        kMasterErrorLocationAt, kMasterErrorLocationAt + 1,
                        kMasterErrorLocationAt + 2, kMasterErrorLocationAt + 3, kMasterSignalsAt})
    EXPECT_EQ(master[i], 0) << i;

  struct Index {
    const char* name;
    // The key length the checker needs, with dups telling it whether equal keys are allowed in
    // this index.
    int k;
    bool dups;
    std::int64_t entries;
  } indexes[] = {
      {"mitdat.ix1", 25, true, 700}, {"mitdat.ix2", 4, false, 700}, {"mitdat.ix3", 33, true, 700}};
  for (const Index& ix : indexes) {
    KeyedCheck check =
        CheckIndexFile(ReadHostFile(mit / ix.name), ix.k, ix.dups, KeyedListing::None);
    // The message is only built when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(check.faults.empty()) << ix.name << ": " << check.faults.front();
    EXPECT_EQ(check.entries, ix.entries) << ix.name;
  }
  std::string members = ReadHostFile(mit / "mitdat.dat");
  EXPECT_TRUE(CheckDataFile(members, 507, KeyedListing::None).faults.empty());
  // 700 members and the header record in front of them.
  ASSERT_EQ(members.size(), 701u * 507);

  // The bank list: 400 entries, two of them repeating an earlier code.
  std::string list = ReadHostFile(dir / "c" / "WKOLVAD" / "TDB" / "bic.txt");
  ASSERT_EQ(list.size(), 400u * 49);
  std::set<std::string> codes;
  for (std::size_t at = 0; at < list.size(); at += 49)
    codes.insert(list.substr(at + 1, static_cast<std::uint8_t>(list[at])));
  // 400 entries less the two that repeat a code.
  EXPECT_EQ(codes.size(), 398u);

  // The bank file: every code a member carries is there with in-use flag 1.
  std::string banks = ReadHostFile(mit / "bankdat.dat");
  KeyedCheck bankIndex =
      CheckIndexFile(ReadHostFile(mit / "bankdat.ix1"), 8, false, KeyedListing::None);
  EXPECT_TRUE(bankIndex.faults.empty());
  std::map<std::string, int> inUse;
  // Starts at 52 to pass over the header record. The code's length byte is at 4, its text from 5
  // and the in-use flag at 41.
  for (std::size_t at = 52; at + 52 <= banks.size(); at += 52)
    inUse[banks.substr(at + 5, static_cast<std::uint8_t>(banks[at + 4]))] = banks[at + 41];
  // Has to stay before the loop over the members: there inUse[code] would add an entry for an
  // unknown code and change the size.
  EXPECT_EQ(bankIndex.entries, static_cast<std::int64_t>(inUse.size()));
  std::set<std::string> carried;
  int composable = 0;
  int longNames = 0;
  for (std::size_t at = 507; at < members.size(); at += 507) {
    std::string code = members.substr(at + 253, static_cast<std::uint8_t>(members[at + 252]));
    if (!code.empty()) {
      carried.insert(code);
      // A code missing from the bank file reads as 0 here and fails as well.
      EXPECT_EQ(inUse[code], 1) << code;
    }
    if (members[at + 61] == 3 && members[at + 272] == 0) ++composable;
    if (static_cast<std::uint8_t>(members[at + 9]) >= 25) ++longNames;
  }
  int listCodesCarried = 0;
  // Counts the different codes that are both carried and listed. The three checks after it demand
  // an overlap in which neither side contains the other, so that both a hit and a miss in the list
  // occur in the data.
  for (const std::string& code : carried) listCodesCarried += codes.count(code) ? 1 : 0;
  EXPECT_GT(listCodesCarried, 0);
  EXPECT_LT(listCodesCarried, static_cast<int>(codes.size()));
  EXPECT_LT(listCodesCarried, static_cast<int>(carried.size()));  // some codes the list lacks
  EXPECT_GT(composable, 0);
  EXPECT_GT(longNames, 0);
}

// With the medium's bank list the members carry codes a medium built from the same CSV holds.
TEST_F(Mkdata, BankListFromTheMediumsCsv) {
  const std::string csv = SourcePath("media/banks.csv");
  ProgramResult r = RunTool({"mkdata", (dir / "c").string(), "--version", "4.3", "--members", "300",
                             "--bank-list", csv, "--seed", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(RunTool({"bic", "compile", csv, (dir / "bic.txt").string()}).status, 0);
  const std::string list = ReadHostFile(dir / "c" / "WKOLVAD" / "TDB" / "bic.txt");
  // Both commands must turn the CSV into the same bytes, so an installation from the medium brings
  // the list this data was made for.
  EXPECT_EQ(list, ReadHostFile(dir / "bic.txt"));
  std::set<std::string> listed;
  for (std::size_t at = 0; at < list.size(); at += 49)
    listed.insert(list.substr(at + 1, static_cast<std::uint8_t>(list[at])));

  const std::string members = ReadHostFile(dir / "c" / "WKOLVAD" / "MIT" / "mitdat.dat");
  std::set<std::string> reached;
  int inList = 0, other = 0;
  for (std::size_t at = 507; at + 507 <= members.size(); at += 507) {
    std::string code = members.substr(at + 253, static_cast<std::uint8_t>(members[at + 252]));
    // Limits the code to the 8 bytes of the field in the list, so that both sides compare alike.
    // Members without a code are passed over.
    code = code.substr(0, 8);
    if (code.empty()) continue;
    if (listed.count(code)) {
      // reached holds different codes, while inList and other count members, so several members of
      // one bank count each time.
      reached.insert(code);
      ++inList;
    } else {
      ++other;
    }
  }
  // Most members' codes are in the list, a few are not; some listed codes no member carries.
  EXPECT_GT(inList, 5 * other);
  EXPECT_GT(other, 0);
  EXPECT_GT(reached.size(), listed.size() / 3);
  EXPECT_LT(reached.size(), listed.size());

  // The number of banks and a given list exclude each other: a usage error, status 2.
  EXPECT_EQ(RunTool({"mkdata", (dir / "d").string(), "--version", "4.3", "--members", "3",
                     "--banks", "5", "--bank-list", csv})
                .status,
            2);
}

// Two runs with seed 9 must agree in every path and byte; seed 10 must differ at least in the
// members' file.
TEST_F(Mkdata, TheSameSeedGivesTheSameBytes) {
  for (const char* out : {"a", "b"})
    ASSERT_EQ(RunTool({"mkdata", (dir / out).string(), "--version", "4.5", "--members", "300",
                       "--seed", "9"})
                  .status,
              0);
  ASSERT_EQ(RunTool({"mkdata", (dir / "c").string(), "--version", "4.5", "--members", "300",
                     "--seed", "10"})
                .status,
            0);
  auto a = Files(dir / "a");
  // The master record, the members' file with three indexes, the bank file with one, and the bank
  // list.
  EXPECT_EQ(a.size(), 8u);
  EXPECT_EQ(a, Files(dir / "b"));
  EXPECT_NE(a.at("WKOLVAD/MIT/mitdat.dat"), Files(dir / "c").at("WKOLVAD/MIT/mitdat.dat"));
}

TEST_F(Mkdata, BadArguments) {
  std::string out = (dir / "c").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    // An empty text is found in any output, so the one case that succeeds is checked by its status
    // alone.
    const char* says;
  } cases[] = {
      {{"mkdata", out, "--members", "10"}, 2, "--version is required"},
      {{"mkdata", out, "--version", "4.3"}, 2, "--members is required"},
      {{"mkdata", "--version", "4.3", "--members", "10"}, 2, "no OUTDIR given"},
      {{"mkdata", out, "--version", "4.3", "--members", "65535"}, 2, "from 0 to 65534"},
      {{"mkdata", out, "--version", "4.3", "--members", "ten"}, 2, "not a number"},
      {{"mkdata", out, "--version", "4.3", "--members", "1", "--fast"}, 2, "unknown option --fast"},
      {{"mkdata", out, "--version", "4€", "--members", "1"}, 0, ""},
      {{"mkdata", out, "--version", "4\xE2\x82", "--members", "1"}, 2, "code page 1252"},
  };
  // The limits sit close together: 65535 members is one above the largest number allowed. The euro
  // sign exists in code page 1252 and is accepted, while the same character cut off after two of
  // its three UTF-8 bytes is refused.
  for (const Case& c : cases) {
    ProgramResult r = RunTool(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back() << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // A plain file where the output folder should go. The arguments are correct, so this is a failed
  // run with status 1 and not a usage error.
  WriteHostFile((dir / "file").string(), "x");
  ProgramResult r =
      RunTool({"mkdata", (dir / "file").string(), "--version", "4.3", "--members", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot create the folders"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kolva::test
