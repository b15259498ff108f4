// The demo medium as scripts/make-medium.sh builds it from media/: sound PDFs, a sound archive, and
// an installation from it that puts every file in place.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "payload_fixture.h"
#include "shared/globals.h"
#include "tool_run.h"

namespace kolva::test {
namespace {

const char* const kDocuments[] = {"KOLVA-Handbuch.pdf", "Informationen zu KOLVA-Demo.pdf",
                                  "Ratgeber für Vereinsbuchführung.pdf",
                                  "Struktur des Kontenrahmens.pdf"};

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
  std::string build = std::filesystem::path(KOLVA_TOOL).parent_path().parent_path().string();
  std::string script = std::string(KOLVA_SOURCE_DIR) + "/scripts/make-medium.sh";
  std::string command = "'" + script + "' '" + build + "' '" + Host("d/SETUP") + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);

  for (const char* name : kDocuments) {
    std::string pdf = ReadHost(Host(std::string("d/SETUP/") + name));
    EXPECT_EQ(PdfFault(pdf), "") << name;
  }
  ToolResult inspect = RunTool({"inspect", "archive", Host("d/SETUP")});
  EXPECT_EQ(inspect.status, 0) << inspect.err;

  Extract();

  EXPECT_TRUE(RunOk);
  ASSERT_EQ(RunTool({"textdat", "compile", std::string(KOLVA_SOURCE_DIR) + "/media/catalogue.txt",
                     root_ + "/text.txt"})
                .status,
            0);
  ASSERT_EQ(RunTool({"bic", "compile", std::string(KOLVA_SOURCE_DIR) + "/media/banks.csv",
                     root_ + "/bic.txt"})
                .status,
            0);
  EXPECT_EQ(catalogueAtFrameStart_, ReadHost(root_ + "/text.txt"));
  EXPECT_EQ(ReadHost(Host("c/WKOLVAD/TDB/bic.txt")), ReadHost(root_ + "/bic.txt"));
  for (const char* program : {"KOLVA.EXE", "SELDRIN.EXE", "PAXUM.EXE", "liesmich.txt"})
    EXPECT_EQ(ReadHost(Host(std::string("c/WKOLVAD/") + program)),
              ReadHost(std::string(KOLVA_SOURCE_DIR) + "/media/programs/" + program))
        << program;
  for (const char* name : kDocuments)
    EXPECT_EQ(ReadHost(Host(std::string("c/WKOLVAD/") + name)),
              ReadHost(Host(std::string("d/SETUP/") + name)))
        << name;
}

}  // namespace
}  // namespace kolva::test
