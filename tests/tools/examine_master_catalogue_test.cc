// kolva-tool inspect master and inspect catalogue (which prints what the catalogue's check finds):
// what they print, and which files they call damaged.
#include <string>

#include "conversion/masterrecord.h"
#include "shared/catalogue_check.h"
#include "shared/catalogue_file.h"
#include "support/master_layout.h"
#include "support/program_run.h"
#include "support/shared_fixture.h"

namespace kolva {
namespace {

using test::ProgramResult;
using test::RunTool;
using test::WriteHostFile;

// Feeds the tool master records and compiled catalogues and checks what it prints and returns.
// Master records are assembled byte by byte at the offsets of the layout header; catalogues are
// compiled from source first and then altered in 94-byte records. The catalogue tests also call
// CheckCatalogue on the same kind of bytes, which ties the tool's lines to the faults and notes
// that the check itself reports. As with keyed files, faults go to stderr with status 1, and notes
// go to stdout and leave the status at 0.
class InspectToolTest : public test::SharedTest {};

TEST_F(InspectToolTest, MasterPrintsItsNamedFields) {
  std::string record(kMasterRecordSize, '\0');
  record[test::kMasterErrorKindAt] = 8;
  // Low byte first: 0xE9 and then 0x03 make 0x03E9, which is 1001.
  record[test::kMasterErrorCodeAt] = static_cast<char>(0xE9);  // 1001
  record[test::kMasterErrorCodeAt + 1] = 0x03;
  // A length byte of 3 and the three characters it counts, four bytes together. The literal is
  // split because a hex escape takes in every hex digit that follows: written in one piece, "\x03"
  // and the 4 would become the single character 0x34.
  record.replace(test::kMasterVersionAt, 4,
                 std::string("\x03"
                             "4.5",
                             4));
  record[test::kMasterSignalsAt] = 1;
  // 0x51 and then 0xC3 make 0xC351, which is 50001. Read as a signed 16-bit number it would be
  // -15535, so the expected text also pins the sign.
  record[test::kMasterErrorLocationAt] = static_cast<char>(0x51);  // 50001
  record[test::kMasterErrorLocationAt + 1] = static_cast<char>(0xC3);
  std::string path = dir_ + "/stamm.dat";
  // Two whole records and three bytes more. The rest is reported but is no damage, so the status
  // stays 0.
  WriteHostFile(path, record + record + "xyz");
  ProgramResult run = RunTool({"inspect", "master", path});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const char* want :
       {"2 records of 3024 bytes", "3 bytes after the last whole record",
        "DataVersion        \"4.5\" (length byte 3), older than 4.71", "SignalsOn          1",
        "LastErrorKind      8", "LastErrorCode      1001", "LastErrorLocation  50001"})
    EXPECT_NE(run.out.find(want), std::string::npos) << want << "\n" << run.out;
}

TEST_F(InspectToolTest, ShortMasterRecordIsDamaged) {
  std::string path = dir_ + "/stamm.dat";
  // One byte short of a record, the longest file that still holds no whole one. Nothing may be
  // printed on stdout for it.
  WriteHostFile(path, std::string(3023, '\0'));
  ProgramResult run = RunTool({"inspect", "master", path});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "kolva-tool: " + path +
                ": offset 0: 3023 bytes, shorter than one record of 3024 (read gives 100)\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(RunTool({"inspect", "master"}).status, 2);
}

TEST_F(InspectToolTest, ProductCatalogueIsSound) {
  std::string text = dir_ + "/text.txt";
  ASSERT_EQ(RunTool({"textdat", "compile", test::SourcePath("media/catalogue.txt"), text}).status,
            0);
  ProgramResult run = RunTool({"inspect", "catalogue", text});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("  U      1  numbers 2300..2300"), std::string::npos) << run.out;
  // The same bytes go to the check directly, so that its lists can be seen to be empty and not
  // just unprinted.
  CatalogueCheck check = CheckCatalogue(test::ReadHostFile(text));
  EXPECT_TRUE(check.faults.empty());
  EXPECT_TRUE(check.notes.empty());
  EXPECT_TRUE(check.loads);
  EXPECT_EQ(run.out.find("note:"), std::string::npos) << run.out;
  // Index 6 is category U, the one the tool's table shows with a single record numbered 2300.
  EXPECT_EQ(check.categories[6].records, 1u);
  EXPECT_EQ(check.categories[6].lowest, 2300);
}

TEST_F(InspectToolTest, CatalogueFaultsAndNotesAreListedOneALine) {
  std::string bytes;
  std::size_t line = 0;
  std::string reason;
  ASSERT_TRUE(CompileCatalogueSource(test::kMinimalSource, bytes, &line, &reason));
  // A record takes 94 bytes, so this copies record 5, counted from 0, which starts at offset 470.
  std::string dup = bytes.substr(5 * 94, 94);  // T 1
  // The compiled source has seven records, so the copy lands at offset 7 * 94 = 658, the offset
  // its note must name.
  bytes += dup;                                // after U: filed under U, a T never found there
  // Byte 3 of a record is its length byte, followed by room for 90 characters. Record 3 starts at
  // 3 * 94 = 282.
  bytes[3 * 94 + 3] = 95;                      // I 1: length byte 95
  // With eight whole records before it, this single byte stands at offset 8 * 94 = 752 and is not
  // counted as a record.
  bytes += "E";
  std::string path = dir_ + "/text.txt";
  WriteHostFile(path, bytes);
  ProgramResult run = RunTool({"inspect", "catalogue", path});
  EXPECT_EQ(run.status, 1);
  std::string p = "kolva-tool: " + path + ": offset ";
  // The minimal source lacks these two messages. A missing record has no place in the file, so the
  // fault is given offset 0.
  for (std::string want : {p + "0: missing E 9406, which the program asks for\n",
                           p + "0: missing U 2300, which the program asks for\n"})
    EXPECT_NE(run.err.find(want), std::string::npos) << want << run.err;
  std::string n = path + ": note: offset ";
  for (std::string want :
       {n + "282: length byte 95 above 90 (read as 90)\n",
        n + "752: a partial record of 1 bytes after the last (never read)\n",
        n + "658: category T after U (the program files it under U, where it is never found)\n"})
    EXPECT_NE(run.out.find(want), std::string::npos) << want << run.out;
  // The tool prints what the check found, one line each: faults on stderr, notes on stdout.
  CatalogueCheck check = CheckCatalogue(bytes);
  // Each finding of the check is looked up in the tool's output by offset and text; the order of
  // the lines is not tested here.
  for (const CatalogueFault& f : check.faults)
    EXPECT_NE(run.err.find(p + std::to_string(f.offset) + ": " + f.what + "\n"), std::string::npos)
        << f.what;
  for (const CatalogueFault& f : check.notes)
    EXPECT_NE(run.out.find(n + std::to_string(f.offset) + ": " + f.what + "\n"), std::string::npos)
        << f.what;
  // Exactly the three notes caused above. The eight records are the seven compiled ones and the
  // copy; the partial one does not count.
  EXPECT_EQ(check.notes.size(), 3u);
  EXPECT_EQ(check.records, 8u);
  EXPECT_EQ(check.categories[5].records, 2u);  // T 1 in its place and again after U
}

// The product's catalogue with records that no lookup finds and a long length byte: sound, with a
// note line for each, status 0.
TEST_F(InspectToolTest, SoundCatalogueUnlikeTheCompilersGetsNotesAndStatus0) {
  std::string text = dir_ + "/text.txt";
  ASSERT_EQ(RunTool({"textdat", "compile", test::SourcePath("media/catalogue.txt"), text}).status,
            0);
  std::string bytes = test::ReadHostFile(text);
  // The copy keeps category and number but gets another first character of text, so it is a
  // duplicate by its key and not by its content.
  std::string first = bytes.substr(0, 94);  // an E record
  first[4] = 'X';
  // One full record by hand: category A, number 1 with the low byte first, length 1, the text "a"
  // and 89 zero bytes to fill 94. It goes before the first category; the altered copy goes
  // straight after the original, at offset 188. The literal is split because "a" is a hex digit
  // and would join the escape before it.
  bytes = std::string(
              "A\x01\x00\x01"
              "a",
              5) +
          std::string(89, '\0') + bytes.substr(0, 94) + first + bytes.substr(94);
  // Raises the length byte of the A record from 1 to 91, one above the 90 that fit, so offset 0
  // gets two notes.
  bytes[3] = static_cast<char>(91);
  WriteHostFile(text, bytes);
  ProgramResult run = RunTool({"inspect", "catalogue", text});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::string n = text + ": note: offset ";
  EXPECT_NE(run.out.find(n + "0: A 1 before the first category (the program files it nowhere)\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(n + "0: length byte 91 above 90 (read as 90)\n"), std::string::npos);
  EXPECT_NE(run.out.find(n + "188: duplicate E "), std::string::npos) << run.out;
}

}  // namespace
}  // namespace kolva
