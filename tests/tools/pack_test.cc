// kolva-tool pack: the archive it writes, read back by the extraction, and the manifests it
// refuses.
#include <filesystem>
#include <string>
#include <vector>

#include "payload/archive.h"
#include "shared/globals.h"
#include "support/payload_fixture.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

// A test writes its source files under src, hands the manifest lines to Pack and then looks at
// d/SETUP, either directly or by running Extract, which puts the files under c. One test thus
// checks the packer against the extraction, and not merely against its own idea of the format.
class PackTest : public PayloadTest {
 protected:
  void SetUp() override {
    PayloadTest::SetUp();
    std::filesystem::create_directories(Host("src/sub"));
  }
  // The path is the same on each call, so a later manifest takes the place of the earlier one. The
  // tests name their sources relative to src, the directory the manifest lies in.
  std::string Manifest(const std::string& lines) {
    WriteHostFile(Host("src/manifest.txt"), lines);
    return Host("src/manifest.txt");
  }
  ProgramResult Pack(const std::string& lines) {
    return RunTool({"pack", Manifest(lines), Host("d/SETUP")});
  }
};

TEST_F(PackTest, ThePackedArchiveExtractsToTheSameFiles) {
  // The four files cover different shapes: one chunk, several chunks, no content at all, and a
  // source name with a blank that the manifest has to quote.
  WriteHostFile(Host("src/text.txt"), Content(100, 1));
  WriteHostFile(Host("src/sub/big.bin"), Content(40000, 2));
  WriteHostFile(Host("src/leer"), "");
  WriteHostFile(Host("src/sub/rat geber.pdf"), Content(500, 3));

  // The lines also vary the syntax: a comment holding an apostrophe, an empty line, one or two
  // blanks or a tab between the fields, a CRLF line end, and quotes around both fields. Comment
  // and empty line must not become entries, so six lines give four files.
  ProgramResult r = Pack(
      "# the demo's archive\n"
      "\\WKOLVAD\\TDB\\text.txt  text.txt\n"
      "\n"
      "\\WKOLVAD\\KOLVA.EXE\tsub/big.bin\r\n"
      "\\WKOLVAD\\leer.dat leer\n"
      "\"\\WKOLVAD\\Ratgeber für Vereinsbuchführung.pdf\"  \"sub/rat geber.pdf\"\n");
  ASSERT_EQ(r.status, 0) << r.err;

  std::string record = ReadHostFile(Host("d/SETUP/k_olvaD.000"));
  // The decoder below gets a bare pointer without a length, so a record of the wrong size has to
  // end the test here.
  ASSERT_EQ(record.size(), kArchiveDirectorySize);
  ArchiveDirectory dir;
  DecodeArchiveDirectory(reinterpret_cast<const std::uint8_t*>(record.data()), dir);
  EXPECT_EQ(dir.count, 4);
  EXPECT_EQ(dir.entries[0].name, "\\WKOLVAD\\TDB\\text.txt");
  EXPECT_EQ(dir.entries[1].chunkCount, 3);
  EXPECT_EQ(dir.entries[2].chunkCount, 0);
  // The manifest is UTF-8 but the directory holds code page 1252, so the two bytes of each ü
  // become the single byte FC.
  EXPECT_EQ(dir.entries[3].name, "\\WKOLVAD\\Ratgeber f\xFCr Vereinsbuchf\xFChrung.pdf");
  // Each chunk costs two bytes besides its content, and the empty file adds nothing: 102 + 40006 +
  // 502 = 40610 bytes.
  EXPECT_EQ(ReadHostFile(Host("d/SETUP/k_olvaD.dat")).size(),
            (2 + 100) + (3 * 2 + 40000) + (2 + 500));

  Extract();

  EXPECT_TRUE(RunOk);
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/TDB/text.txt")), Content(100, 1));
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/KOLVA.EXE")), Content(40000, 2));
  // An entry with no chunks must still create its file, so existence is what is checked here.
  EXPECT_TRUE(HostExists(Host("c/WKOLVAD/leer.dat")));
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/Ratgeber für Vereinsbuchführung.pdf")), Content(500, 3));
}

TEST_F(PackTest, ThirtyFilesAndSixtyByteNamesAreTheLimits) {
  std::string lines = "\\WKOLVAD\\TDB\\text.txt text.txt\n";
  WriteHostFile(Host("src/text.txt"), "K");
  WriteHostFile(Host("src/f"), "f");
  // The prefix has 9 bytes and the suffix 4, which leaves 47 letters for a name of exactly 60
  // bytes.
  std::string longName = "\\WKOLVAD\\" + std::string(60 - 9 - 4, 'a') + ".txt";
  ASSERT_EQ(longName.size(), 60u);
  lines += longName + " f\n";
  // Two lines are there already, so numbers 3 to 30 add 28 and make 30. Nearly all of them share
  // the source f, as one source may serve several targets.
  for (int i = 3; i <= 30; ++i) lines += "\\WKOLVAD\\f" + std::to_string(i) + " f\n";

  ProgramResult r = Pack(lines);
  ASSERT_EQ(r.status, 0) << r.err;

  Extract();
  EXPECT_TRUE(RunOk);
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/" + longName.substr(9))), "f");
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/f30")), "f");
}

struct Refusal {
  const char* what;
  std::string manifest;
  std::string error;  // what stderr must hold
};

TEST_F(PackTest, RefusesManifestsTheSetupCouldNotUse) {
  WriteHostFile(Host("src/text.txt"), "K");
  WriteHostFile(Host("src/f"), "f");
  const std::string first = "\\WKOLVAD\\TDB\\text.txt text.txt\n";
  std::string thirtyOne = first;
  for (int i = 2; i <= 31; ++i) thirtyOne += "\\WKOLVAD\\f" + std::to_string(i) + " f\n";
  // The long name is 9 + 52 = 61 bytes. In the code page case the first character is the euro
  // sign, which 1252 has, and the second a check mark, which it lacks, so the refusal must come
  // from the check mark.
  const Refusal cases[] = {
      {"31 files", thirtyOne, "manifest.txt:31: more than 30 files"},
      {"61-byte name", first + "\\WKOLVAD\\" + std::string(52, 'n') + " f\n",
       "manifest.txt:2: target path '\\WKOLVAD\\" + std::string(52, 'n') +
           "' is 61 bytes, more than 60"},
      {"no leading backslash", first + "WKOLVAD\\f f\n",
       "manifest.txt:2: target path 'WKOLVAD\\f' does not begin with a backslash"},
      {"drive letter", first + "C:\\WKOLVAD\\f f\n", "does not begin with a backslash"},
      {"catalogue not first", "\\WKOLVAD\\f f\n" + first,
       "manifest.txt:1: the first file must be the message catalogue \\WKOLVAD\\TDB\\text.txt"},
      {"missing source", first + "\\WKOLVAD\\f fehlt\n", "manifest.txt:2: source file"},
      {"one field", first + "\\WKOLVAD\\f\n",
       "manifest.txt:2: expected a target path and a source"},
      {"open quote", first + "\"\\WKOLVAD\\f f\n", "manifest.txt:2: unclosed double quote"},
      {"not code page 1252", first + "\\WKOLVAD\\\xE2\x82\xAC\xE2\x9C\x93 f\n",
       "manifest.txt:2: target path has a character outside code page 1252"},
      {"empty", "# nothing\n", "names no file"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing the record first ties the last check of the loop to this run. Removing a file that
    // does not exist is no error.
    std::filesystem::remove(Host("d/SETUP/k_olvaD.000"));
    ProgramResult r = Pack(c.manifest);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(HostExists(Host("d/SETUP/k_olvaD.000")));
  }
}

TEST_F(PackTest, HelpAndUsage) {
  ProgramResult help = RunTool({"pack", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: kolva-tool pack MANIFEST OUTDIR"), std::string::npos);
  // Wrong usage gives status 2, while a manifest that was read and refused gives 1.
  EXPECT_EQ(RunTool({"pack", "only-one"}).status, 2);
}

}  // namespace
}  // namespace kolva::test
