// kolva-tool bic: the 49-byte records it writes, the CSV it gives back, and what it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "support/host_files.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

// Keeps the files of one test in a folder of its own. Write returns the full path, so its result
// can be passed straight to RunTool as an argument.
class BicTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    WriteHostFile(dir_ / name, bytes);
    return dir_ / name;
  }
  std::string Read(const std::string& name) { return ReadHostFile(dir_ / name); }
  TempDir dir_{"kolva-bic"};
};

// Pins the layout of a record: a length byte and 8 bytes of bank code, a length byte and 11 of
// BIC, a length byte and 27 of name, 9 + 12 + 28 = 49. Unused bytes are zero.
TEST_F(BicTest, CompilesFixedRecordsInCodePage1252) {
  // The input mixes what the reader must cope with: a comment line, an empty BIC, a quoted field
  // with a semicolon and doubled quotes, and a line ending in CR LF.
  std::string csv = Write("banks.csv",
                          "# comment\n"
                          "bankleitzahl;bic;name\n"
                          "99900001;MUSTZZ01XXX;Musterbank Übungsfeld\n"
                          "12345678;;\"Kasse; mit \"\"Zeichen\"\"\"\r\n");
  ProgramResult r = RunTool({"bic", "compile", csv, dir_ / "bic.txt"});
  ASSERT_EQ(r.status, 0) << r.err;

  std::string bic = Read("bic.txt");
  // Neither the comment nor the heading line yields a record.
  ASSERT_EQ(bic.size(), 2u * 49);
  EXPECT_EQ(bic.substr(0, 9), std::string("\x08"
                                          "99900001"));
  EXPECT_EQ(bic.substr(9, 12), std::string("\x0B"
                                           "MUSTZZ01XXX"));
  // The name counts 21 characters, hence 0x15, as the umlaut is one byte in the code page though
  // two in the source; 1 + 21 + 6 zeros make 28. The literal is split after \xDC because the b
  // that follows would be read as another hex digit.
  EXPECT_EQ(bic.substr(21, 28), std::string("\x15Musterbank \xDC"
                                            "bungsfeld") +
                                    std::string(6, '\0'));
  // An empty BIC is a length byte of 0, here at offset 58.
  EXPECT_EQ(bic[49 + 9], 0);
  EXPECT_EQ(bic.substr(49 + 21, 21), std::string("\x14Kasse; mit \"Zeichen\""));
}

TEST_F(BicTest, DecompilesToTheSameRows) {
  std::string text =
      "bankleitzahl;bic;name\n"
      "99900001;MUSTZZ01XXX;Musterbank Übungsfeld\n"
      "12345678;;\"Kasse; mit \"\"Zeichen\"\"\"\n";
  ASSERT_EQ(RunTool({"bic", "compile", Write("banks.csv", text), dir_ / "bic.txt"}).status, 0);
  ProgramResult r = RunTool({"bic", "decompile", dir_ / "bic.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, text);
}

TEST_F(BicTest, TheDemoBankListCompilesWithUniqueCodes) {
  ProgramResult r = RunTool({"bic", "compile", SourcePath("media/banks.csv"), dir_ / "b"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string bic = Read("b");
  ASSERT_EQ(bic.size() % 49, 0u);
  EXPECT_GE(bic.size() / 49, 24u);
  std::set<std::string> codes;
  // The key is the whole 9-byte code field with its length byte; a repeated code would make the
  // set smaller than the record count.
  for (std::size_t at = 0; at < bic.size(); at += 49) codes.insert(bic.substr(at, 9));
  EXPECT_EQ(codes.size(), bic.size() / 49);
}

TEST_F(BicTest, RefusesWhatTheRecordCannotHold) {
  struct Case {
    const char* what;
    std::string row;
    std::string error;
  };
  const Case cases[] = {
      {"code of 9", "123456789;X;Bank",
       "banks.csv:2: bank code '123456789' is 9 bytes, more than 8"},
      {"BIC of 12", "1;ABCDEFGHIJKL;Bank", "banks.csv:2: BIC 'ABCDEFGHIJKL' is 12 bytes"},
      {"name of 28", "1;X;" + std::string(28, 'n'), "banks.csv:2: bank name"},
      {"two fields", "1;Bank", "banks.csv:2: expected 3 fields"},
      {"empty code", ";X;Bank", "banks.csv:2: empty bank code"},
      {"not code page 1252", "1;X;Bank \xE2\x9C\x93", "outside code page 1252 at byte 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramResult r =
        RunTool({"bic", "compile", Write("banks.csv", "bankleitzahl;bic;name\n" + c.row + "\n"),
                 dir_ / "bic.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
}

TEST_F(BicTest, DecompileNamesTheOffsetOfADamagedFile) {
  std::string record =
      "\x01"
      "1" +
      std::string(7, '\0') + std::string(12, '\0') +
      "\x01"
      "B" +
      std::string(26, '\0');
  // Guards the hand-built record: 2 + 7 for the code, 12 for the BIC and 2 + 26 for the name. The
  // offsets expected below hold only at this size.
  ASSERT_EQ(record.size(), 49u);
  ProgramResult tail = RunTool({"bic", "decompile", Write("t", record + "xy")});
  EXPECT_EQ(tail.status, 1);
  EXPECT_NE(tail.err.find("offset 49: 2 bytes after the last whole 49-byte record"),
            std::string::npos)
      << tail.err;

  std::string bad = record + record;
  // The length byte of the name in the second record: 49 + 21 = 70 is the offset reported, counted
  // from the start of the file, while entries count from 1.
  bad[49 + 21] = 28;
  ProgramResult length = RunTool({"bic", "decompile", Write("l", bad)});
  EXPECT_EQ(length.status, 1);
  EXPECT_NE(length.err.find("offset 70: entry 2: bank name length 28, more than 27"),
            std::string::npos)
      << length.err;
}

}  // namespace
}  // namespace kolva::test
