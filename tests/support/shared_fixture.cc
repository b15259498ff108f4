// Fresh drive map, catalogue and recorded boxes for each test of the shared services.
#include "support/shared_fixture.h"

#include <sys/stat.h>

#include "shared/catalogue.h"
#include "shared/catalogue_file.h"
#include "shared/dialogs.h"
#include "shared/globals.h"

namespace kolva::test {
namespace {

// Prepares drive C and the catalogue for a test and collects text boxes in a list. SetUp creates
// the folders that the catalogue writers need and installs RecordTextBox; LoadSource compiles a
// source into text.txt, then loads it from there. The list is one static for the whole process, so
// SetUp empties it each time.
void RecordTextBox(std::string_view title, std::string_view message, std::uint16_t helpTopic) {
  HelpNumber = helpTopic;
  ShownBoxes().push_back({std::string(title), std::string(message), helpTopic});
  ExitKey = 13;
}

}  // namespace

const char kMinimalSource[] =
    "E 1 e\n"
    "F 1 f\n"
    "H 10 h\n"
    "I 1 i\n"
    "K 1 k\n"
    "T 1 t\n"
    "U 1 u\n";

std::vector<ShownBox>& ShownBoxes() {
  static std::vector<ShownBox> boxes;
  return boxes;
}

void SharedTest::SetUp() {
  mkdir(HostC("WKOLVAD").c_str(), 0755);
  mkdir(HostC("WKOLVAD/TDB").c_str(), 0755);
  ShownBoxes().clear();
  // Starting from the headless set leaves only textBox different.
  DialogProcs procs = HeadlessDialogProcs();
  procs.textBox = RecordTextBox;
  SetDialogProcs(procs);
}

void SharedTest::PutCatalogue(std::string_view bytes) const {
  WriteHostFile(HostC("WKOLVAD/TDB/text.txt"), bytes);
}

void SharedTest::PutCatalogueSource(std::string_view source) const {
  // The qualifier is needed: inside the class the plain name finds the member, which hides the
  // free function.
  test::PutCatalogueSource(map_.dir(), source);
}

void PutCatalogueSource(const std::string& mapDir, std::string_view source) {
  std::string bytes;
  std::size_t line = 0;
  std::string reason;
  // A refused source returns here, before text.txt is written.
  ASSERT_TRUE(CompileCatalogueSource(source, bytes, &line, &reason)) << line << ": " << reason;
  WriteHostFile(mapDir + "/c/WKOLVAD/TDB/text.txt", bytes);
}

void SharedTest::LoadSource(std::string_view source) const {
  PutCatalogueSource(source);
  LoadCatalogue("\\WKOLVAD\\TDB");
  ASSERT_TRUE(CatalogueOk);
  ASSERT_EQ(IoStatus, 0);
}

}  // namespace kolva::test
