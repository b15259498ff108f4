// kolva-tool textdat as the makers call it, and the product's catalogue source it compiles.
#include <string>
#include <vector>

#include "shared/catalogue.h"
#include "shared/globals.h"
#include "support/program_run.h"
#include "support/shared_fixture.h"

namespace kolva {
namespace {

using test::ProgramResult;
using test::ReadHostFile;
using test::WriteHostFile;

// The arguments are taken by value because the subcommand's name is inserted in front before they
// are moved on.
ProgramResult Tool(std::vector<std::string> args) {
  args.insert(args.begin(), "textdat");
  return test::RunTool(std::move(args));
}

const std::string kMediaCatalogue = test::SourcePath("media/catalogue.txt");

class TextdatToolTest : public test::SharedTest {};

TEST_F(TextdatToolTest, MediaCatalogueRoundTrips) {
  std::string text = HostC("WKOLVAD/TDB/text.txt");
  ProgramResult compile = Tool({"compile", kMediaCatalogue, text});
  ASSERT_EQ(compile.status, 0) << compile.err;
  // A successful compile is silent on both streams.
  EXPECT_EQ(compile.out + compile.err, "");
  ProgramResult decompile = Tool({"decompile", text});
  ASSERT_EQ(decompile.status, 0) << decompile.err;
  EXPECT_EQ(decompile.err, "");
  WriteHostFile(dir_ + "/again.txt", decompile.out);
  ASSERT_EQ(Tool({"compile", dir_ + "/again.txt", dir_ + "/again.dat"}).status, 0);
  EXPECT_EQ(ReadHostFile(dir_ + "/again.dat"), ReadHostFile(text));
}

TEST_F(TextdatToolTest, BadSourceGetsOneLineWithFileLineAndReason) {
  // The expected text starts at the colon, as the test puts the tool's name and the source path
  // before it. Length is counted after conversion: ten ä take one byte each in code page 1252, and
  // with 80 digits and the X that makes 91, one over the limit, though UTF-8 needs 101. A
  // duplicate is reported at the second of the two lines.
  struct Case {
    const char* source;
    const char* line;
  } cases[] = {
      {"E 1 a\nQ 2 b\n", ":2: unknown category 'Q'\n"},
      {"E 70000 a\n", ":1: number 70000 out of range 0..65535\n"},
      {"# x\nI 1 \u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4"
       "12345678901234567890123456789012345678901234567890123456789012345678901234567890X\n",
       ":2: text of 91 bytes in code page 1252, at most 90 allowed\n"},
      {"I 1 \u4e2d\n", ":1: character at text byte 1 is not in code page 1252\n"},
      {"T 7 a\nT 7 b\n", ":2: duplicate number 7 in category T\n"},
  };
  for (const auto& c : cases) {
    std::string src = dir_ + "/bad.txt";
    WriteHostFile(src, c.source);
    ProgramResult run = Tool({"compile", src, dir_ + "/out.dat"});
    EXPECT_EQ(run.status, 1) << c.source;
    // The whole of stderr is compared, so a second message or a missing line end fails too.
    EXPECT_EQ(run.err, "kolva-tool: " + src + c.line);
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(TextdatToolTest, DamagedFileAndWrongUsage) {
  // 95 bytes are one record of 94 and one byte left over. The message gives offset 94, where the
  // last whole record ends.
  WriteHostFile(dir_ + "/short.dat", std::string(95, 'E'));
  ProgramResult run = Tool({"decompile", dir_ + "/short.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kolva-tool: " + dir_ +
                         "/short.dat: offset 94: file size 95 is not a multiple of 94\n");
  EXPECT_EQ(run.out, "");
  // A file that cannot be read is a failure with status 1, while missing arguments are wrong usage
  // with status 2.
  EXPECT_EQ(Tool({"decompile", dir_ + "/missing.dat"}).status, 1);
  EXPECT_EQ(Tool({"compile"}).status, 2);
  ProgramResult help = Tool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("textdat compile SOURCE TEXTFILE"), std::string::npos);
}

// Every text the program asks for is in the product's catalogue.
TEST_F(TextdatToolTest, MediaCatalogueHoldsEveryTextTheProgramAsksFor) {
  // The compile has to come first: it writes the file under the host's directory for drive C, and
  // LoadCatalogue then reads it by its program path.
  ASSERT_EQ(Tool({"compile", kMediaCatalogue, HostC("WKOLVAD/TDB/text.txt")}).status, 0);
  LoadCatalogue("\\WKOLVAD\\TDB");
  // Without a loaded catalogue the lookups below would all fail and hide the real cause, so the
  // test stops here.
  ASSERT_TRUE(CatalogueOk);
  struct Wanted {
    char letter;
    std::uint16_t number;
    bool marker;
  } wanted[] = {
      {'E', 9602, false}, {'E', 9603, false}, {'E', 9604, false}, {'E', 9406, false},
      {'F', 9910, false}, {'I', 32, false},   {'I', 9601, true},  {'I', 9403, true},
      {'I', 9407, true},  {'I', 9408, false}, {'I', 9409, false}, {'I', 9415, true},
      {'I', 9910, true},  {'T', 55, false},   {'T', 9510, false}, {'T', 9601, false},
      {'T', 9802, false}, {'T', 9907, false}, {'T', 9602, false}, {'T', 9603, false},
      {'T', 9604, false}, {'T', 9605, false}, {'T', 9606, false}, {'T', 9607, false},
      {'T', 9608, false}, {'T', 9609, false}, {'T', 9610, false}, {'T', 9929, false},
      {'T', 9930, false}, {'T', 9939, false}, {'U', 2300, false},
  };
  for (const auto& w : wanted) {
    // A new buffer for each lookup keeps the text of an earlier one from passing the check for an
    // empty text.
    ShortText<164> text;
    EXPECT_TRUE(FindText(w.letter, w.number, text)) << w.letter << w.number;
    EXPECT_FALSE(text.empty()) << w.letter << w.number;
    // Comparing the two truth values catches both faults, a marker that is missing and one that
    // should not be there.
    EXPECT_EQ(text.view().find("$$$") != std::string_view::npos, w.marker) << w.letter << w.number;
  }
  // Help texts are numbered by topic times ten, so topic 942 is looked up as H 9420. The product
  // is an int, hence the cast back to 16 bits.
  for (std::uint16_t topic : {942, 962, 965}) {
    ShortText<164> text;
    EXPECT_TRUE(FindText('H', static_cast<std::uint16_t>(topic * 10), text)) << topic;
    EXPECT_FALSE(text.empty()) << topic;
  }
  // The set list's label and its colon end before the date in column 16.
  EXPECT_LE(LabelText(9802).size(), 5u);
}

}  // namespace
}  // namespace kolva
