// The demo medium as scripts/make-medium.sh builds it from media/: sound PDFs, a sound archive, and
// an installation from it that puts every file in place.
#include <string>

#include "shared/globals.h"
#include "support/documents.h"
#include "support/payload_fixture.h"
#include "support/program_run.h"

namespace kolva::test {
namespace {

// Checks the cross-reference table: every in-use entry's offset starts "N 0 obj" and startxref
// points at "xref". Returns an empty text when sound, else what is wrong.
std::string PdfFault(const std::string& pdf) {
  if (pdf.rfind("%PDF-1.", 0) != 0) return "no %PDF header";
  std::size_t sx = pdf.rfind("startxref\n");
  if (sx == std::string::npos || pdf.find("%%EOF", sx) == std::string::npos) return "no trailer";
  std::size_t xref = std::stoul(pdf.substr(sx + 10));
  if (pdf.compare(xref, 5, "xref\n") != 0) return "startxref does not point at xref";
  // entry 1: after the lines "xref", "0 N" and the 20-byte entry 0
  std::size_t line = pdf.find('\n', pdf.find('\n', xref) + 1) + 1 + 20;
  std::size_t count = std::stoul(pdf.substr(pdf.find(' ', xref) + 1));
  for (std::size_t n = 1; n < count; ++n, line += 20) {
    std::size_t offset = std::stoul(pdf.substr(line, 10));
    std::string head = std::to_string(n) + " 0 obj";
    if (pdf.compare(offset, head.size(), head) != 0) return "object " + std::to_string(n);
  }
  return "";
}

class MediumTest : public PayloadTest {};

TEST_F(MediumTest, TheDemoMediumInstalls) {
  ProgramCall make;
  make.args = {SourcePath("scripts/make-medium.sh"), BuildPath(""), Host("d/SETUP")};
  ProgramResult made = RunProgram(make);
  ASSERT_EQ(made.status, 0) << made.err;

  for (const char* name : kDocuments) {
    std::string pdf = ReadHostFile(Host(std::string("d/SETUP/") + name));
    EXPECT_EQ(PdfFault(pdf), "") << name;
  }
  ProgramResult inspect = RunTool({"inspect", "archive", Host("d/SETUP")});
  EXPECT_EQ(inspect.status, 0) << inspect.err;

  Extract();

  EXPECT_TRUE(RunOk);
  ASSERT_EQ(RunTool({"textdat", "compile", SourcePath("media/catalogue.txt"), root_ + "/text.txt"})
                .status,
            0);
  ASSERT_EQ(RunTool({"bic", "compile", SourcePath("media/banks.csv"), root_ + "/bic.txt"}).status,
            0);
  EXPECT_EQ(catalogueAtFrameStart_, ReadHostFile(root_ + "/text.txt"));
  EXPECT_EQ(ReadHostFile(Host("c/WKOLVAD/TDB/bic.txt")), ReadHostFile(root_ + "/bic.txt"));
  for (const char* program : {"KOLVA.EXE", "SELDRIN.EXE", "PAXUM.EXE", "liesmich.txt"})
    EXPECT_EQ(ReadHostFile(Host(std::string("c/WKOLVAD/") + program)),
              ReadHostFile(SourcePath("media/programs/") + program))
        << program;
  for (const char* name : kDocuments)
    EXPECT_EQ(ReadHostFile(Host(std::string("c/WKOLVAD/") + name)),
              ReadHostFile(Host(std::string("d/SETUP/") + name)))
        << name;
}

}  // namespace
}  // namespace kolva::test
