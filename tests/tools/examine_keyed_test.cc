// kolva-tool inspect keyed on files the engine wrote and on damaged ones.
#include <gtest/gtest.h>

#include "conversion/bankndb.h"
#include "conversion/keyed_tree.h"
#include "support/keyed_fixture.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

// Runs the command-line tool on keyed data and index files in the fixture's directory and checks
// its exit status, stdout and stderr. The files come from two sources: the engine itself builds a
// large sound pair, while HeaderRecord and PageRecord build small images by hand so that a single
// header field or child number can be wrong on purpose. Status 0 stands for a sound file, with or
// without notes, 1 for damage or a file that cannot be opened, and 2 for wrong arguments. Notes
// are expected on stdout and faults on stderr.
class InspectKeyed : public KeyedTest {
 public:
  InspectKeyed() : KeyedTest(kBankEngineConfig) {}
};

TEST_F(InspectKeyed, SoundFilesOfTheEngine) {
  DataFileHandle d;
  IndexFileHandle h;
  CreateDataFile(engine, d, Win("bankdat.dat"), 52, 1);
  CreateIndexFile(engine, h, Win("bankdat.ix1"), 8, 1, false);
  // 7919 shares no factor with 100000, so the 3000 keys all differ, as an index without duplicates
  // needs. They arrive scattered and not in ascending order: i = 0 gives "0", i = 1 gives "7919",
  // i = 13 gives "2947".
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::uint8_t> rec(52, 0);
    std::int32_t n = 0;
    AppendRecord(engine, d, n, rec.data(), 1);
    ShortText<8> key(std::to_string((i * 7919) % 100000));
    InsertKey(engine, h, n, key, 1);
    ASSERT_TRUE(LastOpOk);
  }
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
  // Key "0" sorts first as text and was inserted for the first appended record, so record number 1
  // must follow it directly under the heading.
  EXPECT_NE(r.out.find("index: key length 8, duplicates not allowed\n\"0\"  1\n"),
            std::string::npos)
      << r.out.substr(0, 400);
  // An entry line begins with a quote, so a newline followed by a quote marks one entry. The
  // heading line has no such start and is not counted.
  int lines = 0;
  for (std::size_t at = r.out.find("\n\""); at != std::string::npos;
       at = r.out.find("\n\"", at + 1))
    ++lines;
  EXPECT_EQ(lines, 3000);

  r = RunTool({"inspect", "keyed", Host("bankdat.dat")});
  EXPECT_EQ(r.status, 0) << r.err;
  // The count includes record 0, the header: 3000 appended records and the header make 3001.
  EXPECT_NE(r.out.find("records: 3001 of 52 bytes\n"), std::string::npos) << r.out;
}

TEST_F(InspectKeyed, DamagedFileGetsOneLinePerFaultAndStatus1) {
  // Three things are wrong at once: the free chain head is 0 where -1 would mean an empty chain,
  // the leftmost child is page 9 while both items have child 0, and key "B" stands before "A".
  WriteRecords("bad.ix1",
               {HeaderRecord(243, 0, 1, 1), PageRecord(8, 9, {{"B", 1, 0}, {"A", 2, 0}})});
  ProgramResult r = RunTool({"inspect", "keyed", Host("bad.ix1"), "--key", "8"});
  EXPECT_EQ(r.status, 1);
  std::string file = "kolva-tool: " + Host("bad.ix1") + ": ";
  // The whole of stderr is compared, so the order of the lines counts and a further line would
  // fail the test. The header comes first, then the page, its leftmost child and its items.
  EXPECT_EQ(r.err, file + "header: free chain head 0 is no record of the file\n" + file +
                       "page 1: some children 0, others not\n" + file +
                       "page 1 leftmost child: page 9 outside the file\n" + file +
                       "page 1 item 2: key \"A\" record 2 does not order after key \"B\" record 1 "
                       "of page 1 item 1\n");
}

// Sound files unlike the ones the engine writes get a note line each and status 0; damage status
// 1, with the notes of the same file beside its faults.
TEST_F(InspectKeyed, SoundDeviationIsANoteWithStatus0AndDamageStatus1) {
  // Both helpers take the record by value and return the changed copy, so leaf stays intact for
  // the other cases.
  auto withI32 = [](std::vector<std::uint8_t> r, std::size_t at, std::int32_t v) {
    PutI32(r, at, v);
    return r;
  };
  // Changes the length stated in the header and leaves the size of the record as it is, so the
  // stated and the real length disagree.
  auto withLength = [](std::vector<std::uint8_t> r, std::uint16_t l) {
    PutU16Le(&r[kHeaderRecordLength], l);
    return r;
  };
  // A sound leaf: the keys ascend and the leftmost child and both items' children are 0. Setting
  // the leftmost child to 9 therefore causes two faults, the mixture of zero and non-zero children
  // and the page outside the file.
  const auto leaf = PageRecord(8, 0, {{"A", 1, 0}, {"B", 2, 0}});
  struct Case {
    const char* what;
    std::vector<std::vector<std::uint8_t>> records;
    std::string tail;  // bytes after the records
    std::vector<std::string> args;
    int status;
    std::vector<std::string> notes;
    std::vector<std::string> faults;
  } cases[] = {
      {"index: header length, free count, end-of-file mark",
       {withLength(HeaderRecord(243, -1, 3, 1), 187), leaf},
       "\x1A",
       {"--key", "8"},
       0,
       {"1 bytes past the last whole record (not counted as a record)",
        "header: record length 187, expected 243 (reported as 1004 on opening; the records are "
        "read with 243)",
        "header: free count 3 beside an empty free chain (nothing reads it)"},
       {}},
      {"data file of another length than asked for",
       {withLength(HeaderRecord(26, -1, 0, 0), 52), std::vector<std::uint8_t>(26, 0)},
       "",
       {"--record-length", "26"},
       0,
       {"header: record length 52, expected 26 (reported as 1003 on opening; the records are read "
        "with 26)"},
       {}},
      {"index: a note beside damage",
       {HeaderRecord(243, -1, 1, 1), withI32(leaf, kPageLeftmost, 9)},
       "",
       {"--key", "8"},
       1,
       {"header: free count 1 beside an empty free chain (nothing reads it)"},
       {"page 1: some children 0, others not", "page 1 leftmost child: page 9 outside the file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRecords("file", c.records);
    {
      // WriteRecords writes whole records, so the tail has to be added by rewriting the file. An
      // empty tail leaves the bytes as they were.
      std::string bytes = ReadHostFile(Host("file")) + c.tail;
      WriteHostFile(Host("file"), bytes);
    }
    std::vector<std::string> args = {"inspect", "keyed", Host("file")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramResult r = RunTool(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // The notes are joined before the search, so they must stand in this order with no other line
    // between them.
    std::string notes;
    for (const std::string& n : c.notes) notes += Host("file") + ": note: " + n + "\n";
    EXPECT_NE(r.out.find(notes), std::string::npos) << r.out;
    // Without expected faults this text is empty, and the comparison then demands an empty stderr.
    std::string faults;
    for (const std::string& f : c.faults) faults += "kolva-tool: " + Host("file") + ": " + f + "\n";
    EXPECT_EQ(r.err, faults);
    // A damaged file must not be called sound anywhere in the output, even when notes are printed
    // for it.
    if (c.status == 0)
      EXPECT_NE(r.out.find(Host("file") + ": sound, with notes\n"), std::string::npos) << r.out;
    else
      EXPECT_EQ(r.out.find(": sound"), std::string::npos) << r.out;
  }
}

TEST_F(InspectKeyed, WrongUsage) {
  // Status 2 for a missing path, for --dups without --key and for a key length that is no number.
  // A well-formed call on a missing file gives 1 instead.
  EXPECT_EQ(RunTool({"inspect", "keyed"}).status, 2);
  EXPECT_EQ(RunTool({"inspect", "keyed", Host("x"), "--dups"}).status, 2);
  EXPECT_EQ(RunTool({"inspect", "keyed", Host("x"), "--key", "abc"}).status, 2);
  ProgramResult r = RunTool({"inspect", "keyed", Host("missing.ix1"), "--key", "8"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing.ix1: cannot open"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kolva::test
