// Fresh drive map, catalogue and recorded boxes for each test of the shared services.
#include "shared_fixture.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <iterator>

#include <filesystem>
#include <fstream>

#include "conversion/masterrecord.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "shared/catalogue.h"
#include "shared/catalogue_file.h"
#include "shared/fatal.h"

namespace kolva::testing {
namespace {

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

ToolRun RunTool(const std::string& args) {
  ToolRun run;
  std::string command = std::string(KOLVA_TOOL) + " " + args + " 2>&1";
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return run;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.out.append(buf, n);
  int st = pclose(p);
  run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return run;
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<ShownBox>& ShownBoxes() {
  static std::vector<ShownBox> boxes;
  return boxes;
}

void SharedTest::SetUp() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kolva-shared-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  dir_ = tmpl;
  std::filesystem::create_directories(dir_ + "/c/WKOLVAD/TDB");
  std::string error;
  ASSERT_TRUE(LoadDriveMap(dir_, &error)) << error;
  SetOpenMode(2);
  UnloadCatalogue();
  ClearIoResult();
  IoStatus = 0;
  ReportMissingTexts = false;
  ErrorInsert = QuestionInsert = HelpInsert = InfoInsert = LabelInsert = "";
  MasterRecord.fill(0);
  SetExitHandler(nullptr);
  ExitKey = AnswerYes = 0;
  HelpNumber = 0;
  ShownBoxes().clear();
  DialogProcs procs = HeadlessDialogProcs();
  procs.textBox = RecordTextBox;
  saved_ = SetDialogProcs(procs);
}

void SharedTest::TearDown() {
  SetDialogProcs(saved_);
  UnloadCatalogue();
  ReportMissingTexts = false;
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string SharedTest::HostC(std::string_view rel) const {
  return dir_ + "/c/" + std::string(rel);
}

void SharedTest::PutCatalogue(std::string_view bytes) const {
  std::ofstream out(HostC("WKOLVAD/TDB/text.txt"), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void SharedTest::PutCatalogueSource(std::string_view source) const {
  std::string bytes;
  std::size_t line = 0;
  std::string reason;
  ASSERT_TRUE(CompileCatalogueSource(source, bytes, &line, &reason)) << line << ": " << reason;
  PutCatalogue(bytes);
}

void SharedTest::LoadSource(std::string_view source) const {
  PutCatalogueSource(source);
  LoadCatalogue("\\WKOLVAD\\TDB");
  ASSERT_TRUE(CatalogueOk);
  ASSERT_EQ(IoStatus, 0);
}

}  // namespace kolva::testing
