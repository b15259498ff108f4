// kolva-tool inspect keyed on files the engine wrote and on damaged ones.
#include <gtest/gtest.h>

#include "conversion/bankndb.h"
#include "conversion/keyed_tree.h"
#include "support/keyed_fixture.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

// Sets up the engine with the bank program's configuration, so the files under test come from the
// engine itself and not from hand-made bytes.
class InspectKeyed : public KeyedTest {
 public:
  InspectKeyed() : KeyedTest(kBankEngineConfig) {}
};

// Builds a data file and its index side by side, then inspects both. The key length of 8 given to
// the tool must be the one the index was created with.
TEST_F(InspectKeyed, SoundFilesOfTheEngine) {
  DataFileHandle d;
  IndexFileHandle h;
  CreateDataFile(engine, d, Win("bankdat.dat"), 52, 1);
  CreateIndexFile(engine, h, Win("bankdat.ix1"), 8, 1, false);
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::uint8_t> rec(52, 0);
    std::int32_t n = 0;
    // Sets n to the number of the new record, which the key below then refers to, so the append
    // has to come first.
    AppendRecord(engine, d, n, rec.data(), 1);
    // 7919 shares no factor with 100000, so the 3000 keys are all different, as an index without
    // duplicates needs, yet arrive out of order. They have at most five digits and fit the 8
    // characters.
    ShortText<8> key(std::to_string((i * 7919) % 100000));
    InsertKey(engine, h, n, key, 1);
    ASSERT_TRUE(LastOpOk);
  }
  // Both files are closed before the tool reads them.
  CloseDataFile(engine, d, 1);
  CloseIndexFile(engine, h, 1);
  ASSERT_TRUE(Reports().empty());

  ProgramResult r = RunTool({"inspect", "keyed", Host("bankdat.ix1"), "--key", "8"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("entries: 3000, height 4\n"), std::string::npos) << r.out.substr(0, 400);
  EXPECT_NE(r.out.find(Host("bankdat.ix1") + ": sound\n"), std::string::npos);

  r = RunTool({"inspect", "keyed", Host("bankdat.ix1"), "--key", "8", "--entries"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The key "0" comes from i = 0, whose record was the first appended, and it sorts before all
  // others.
  EXPECT_NE(r.out.find("index: key length 8, duplicates not allowed\n\"0\"  1\n"),
            std::string::npos)
      << r.out.substr(0, 400);
  // Counts the lines that start with a quote, which are the entries; the search goes on one past
  // each hit.
  int lines = 0;
  for (std::size_t at = r.out.find("\n\""); at != std::string::npos;
       at = r.out.find("\n\"", at + 1))
    ++lines;
  EXPECT_EQ(lines, 3000);

  r = RunTool({"inspect", "keyed", Host("bankdat.dat")});
  EXPECT_EQ(r.status, 0) << r.err;
  // The 3000 appended records and the header record.
  EXPECT_NE(r.out.find("records: 3001 of 52 bytes\n"), std::string::npos) << r.out;
}

// One page with four separate faults: keys B and A in the wrong order, a leftmost child 9 in a
// file that ends at page 1, children of 0 beside it, and a header whose free chain head is 0. The
// whole text is compared, so order and number of lines count.
TEST_F(InspectKeyed, DamagedFileGetsOneLinePerFaultAndStatus1) {
  WriteRecords("bad.ix1",
               {HeaderRecord(243, 0, 1, 1), PageRecord(8, 9, {{"B", 1, 0}, {"A", 2, 0}})});
  ProgramResult r = RunTool({"inspect", "keyed", Host("bad.ix1"), "--key", "8"});
  EXPECT_EQ(r.status, 1);
  std::string file = "kolva-tool: " + Host("bad.ix1") + ": ";
  EXPECT_EQ(r.err, file + "header: free chain head 0 is no record of the file\n" + file +
                       "page 1: some children 0, others not\n" + file +
                       "page 1 leftmost child: page 9 outside the file\n" + file +
                       "page 1 item 2: key \"A\" record 2 does not order after key \"B\" record 1 "
                       "of page 1 item 1\n");
}

TEST_F(InspectKeyed, WrongUsage) {
  // The file x is never created, yet these calls give 2 and not 1: the arguments are judged before
  // the file is opened.
  EXPECT_EQ(RunTool({"inspect", "keyed"}).status, 2);
  EXPECT_EQ(RunTool({"inspect", "keyed", Host("x"), "--dups"}).status, 2);
  EXPECT_EQ(RunTool({"inspect", "keyed", Host("x"), "--key", "abc"}).status, 2);
  // With correct arguments a missing file is a failure of the run, status 1.
  ProgramResult r = RunTool({"inspect", "keyed", Host("missing.ix1"), "--key", "8"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing.ix1: cannot open"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kolva::test
