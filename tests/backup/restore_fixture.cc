// The scripted user of the in-process restore runs.
#include "restore_fixture.h"

#include <filesystem>

#include "backup/restore.h"
#include "backup/setchooser.h"
#include "conversion/masterrecord.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "shared/catalogue.h"
#include "shared/globals.h"
#include "support/host_files.h"
#include "support/program_run.h"
#include "support/shared_fixture.h"

namespace kolva::test {
namespace {

// Stands in for the user during a restore run inside the test process. The dialog, list window and
// drive dialog procedures are plain functions without an object, so they reach the running
// RestoreRun through these pointers, which SetUp aims at its members before it installs the
// procedures. Each one notes what it was shown, some take the next answer, and the result goes
// back through globals such as ExitKey, AnswerYes, BackupDrive and RowBuffer. Only one fixture can
// be served at a time.
std::deque<std::string>* answers = nullptr;
std::vector<std::string>* shown = nullptr;
std::vector<ViewerShown>* viewers = nullptr;
const TempDriveMap* map = nullptr;

// An empty string means that no answer is left; the callers match it against nothing and so fall
// to their default.
std::string NextAnswer() {
  if (answers->empty()) return "";
  std::string a = answers->front();
  answers->pop_front();
  return a;
}

std::string Utf8(std::string_view cp1252) {
  return Cp1252ToUtf8(cp1252);
}

void Info(std::uint16_t number, std::uint16_t help, bool cancelAllowed) {
  std::string line = "I " + std::to_string(number);
  if (help != 0) line += " (help " + std::to_string(help) + ")";
  shown->push_back(line + " " + Utf8(InfoText(number).view()));
  std::string a = NextAnswer();
  // Fails the test but carries on as if confirmed, so the restore still runs to its end.
  if (a == "cancel" && !cancelAllowed) ADD_FAILURE() << "no Cancel in " << line;
  ExitKey = a == "cancel" && cancelAllowed ? 27 : 13;
}

// ExitKey stays 0 for yes and no alike. Cancel overrides even a preset yes, and where it is not
// allowed the preset stands.
void Question(std::uint16_t number, std::uint16_t, bool presetYes, bool cancelAllowed) {
  shown->push_back("F " + std::to_string(number) + " " + Utf8(QuestionText(number).view()));
  std::string a = NextAnswer();
  ExitKey = 0;
  AnswerYes = presetYes ? 1 : 0;
  if (a == "yes") AnswerYes = 1;
  if (a == "no") AnswerYes = 0;
  if (a == "cancel" && cancelAllowed) {
    AnswerYes = 0;
    ExitKey = 27;
  }
}

// Takes no answer from the queue, so a test must not list an "ok" for it; the same holds for
// Error, Help and Message.
void TextBox(std::string_view, std::string_view message, std::uint16_t) {
  shown->push_back("box " + Utf8(message));
  ExitKey = 13;
}

void Error(std::uint16_t number, std::uint16_t) {
  shown->push_back("E " + std::to_string(number));
  ExitKey = 13;
}

void Help() {
  shown->push_back("help");
}

void Viewer() {
  shown->push_back("viewer");
  const LevelDescriptor& level = CurrentLevel();
  ViewerShown v;
  v.title = Utf8(level.title.view());
  v.currentRow = level.currentRow;
  v.help = HelpNumber;
  v.choose = ChooseMode;
  // The rows are read back from the list file of the current level on C, so the test sees what was
  // really written.
  std::string bytes = map->Get('c', "WKOLVAD/bbb" + std::to_string(ListLevel));
  std::vector<ListRow> rows;
  // Takes whole rows only; a shorter rest at the end is not read.
  for (std::size_t at = 0; at + kListRowSize <= bytes.size(); at += kListRowSize) {
    ListRow row;
    LoadListRow(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, row);
    rows.push_back(row);
    v.texts.push_back(std::string(row.text.view()));
    v.keys.push_back(row.key);
  }
  viewers->push_back(v);
  std::string a = NextAnswer();
  if (a == "esc") {
    ExitKey = 27;
    return;
  }
  std::size_t chosen = level.currentRow;
  // Rows count from 1: "row 3" gives 3 and picks rows[2].
  if (a.rfind("row ", 0) == 0) chosen = std::stoul(a.substr(4));
  ASSERT_GE(chosen, 1u);
  ASSERT_LE(chosen, rows.size());
  // The choice is reported twice, as the current row of the level and as the row itself in
  // RowBuffer.
  CurrentLevel().currentRow = static_cast<std::uint16_t>(chosen);
  RowBuffer = rows[chosen - 1];
  ExitKey = 13;
}

void Message(std::string_view text) {
  shown->push_back("message " + Utf8(text));
}

void DriveDialog() {
  shown->push_back("drive dialog");
  std::string a = NextAnswer();
  // "drive X" has exactly 7 characters, with the letter at index 6. Anything else cancels and
  // leaves BackupDrive alone.
  if (a.rfind("drive ", 0) == 0 && a.size() == 7) {
    BackupDrive = a[6];
    ExitKey = 0;
  } else {
    ExitKey = 27;
  }
}

}  // namespace

void RestoreRun::SetUp() {
  // The qualifier is needed because the members of the same names hide the pointers.
  test::answers = &answers;
  test::shown = &shown;
  test::viewers = &viewers;
  map = &drives;
  SetFastClock(true);

  PutCatalogueSource(drives.dir(), ReadHostFile(SourcePath("media/catalogue.txt")));
  std::filesystem::create_directories(drives.Host('c', "WKOLVAD/MIT"));
  LoadCatalogue("\\WKOLVAD\\TDB");
  ASSERT_TRUE(CatalogueOk);
  ReportMissingTexts = true;

  ProgramDrive = "C:";
  RestoreFromSetup = true;
  RunOk = true;

  SetDialogProcs({TextBox, Error, Question, Info, Help});
  SetListWindowProcs({Viewer, Message});
  SetBackupDriveDialog(DriveDialog);
  // Taken last, so that descriptors opened while loading the catalogue belong to the baseline.
  descriptorsAtStart = OpenDescriptors();
}

int RestoreRun::OpenDescriptors() {
  int n = 0;
  // The directory iterator's own descriptor is counted too, but in every call, so it cancels out
  // in a comparison.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

void RestoreRun::PutSet(char drive, std::uint32_t number, const SetBytes& set,
                        std::time_t written) {
  std::string name(SetName(number).view());
  PutBackupFile(drive, name + ".W01", set.header, written);
  PutBackupFile(drive, name + ".001", set.data, written);
}

void RestoreRun::PutBackupFile(char drive, const std::string& name, const std::string& bytes,
                               std::time_t written) {
  std::string rel = "WSICH-KOLVAD/" + name;
  drives.Put(drive, rel, bytes);
  // Must follow the writing, which would set the file's time to now.
  SetHostTime(drives.Host(drive, rel), written);
}

std::string RestoreRun::DataFile(const std::string& name) const {
  return drives.Get('c', "WKOLVAD/MIT/" + name);
}

bool RestoreRun::DataFileExists(const std::string& name) const {
  return std::filesystem::exists(drives.Host('c', "WKOLVAD/MIT/" + name));
}

bool RestoreRun::RestoreWithFaults(std::initializer_list<const char*> rules) {
  ClearFaults();
  for (const char* rule : rules)
    if (*rule && !AddFault(rule, nullptr)) return false;
  // Only shown is emptied; viewers and unused answers carry over to the next restore of the same
  // test.
  shown.clear();
  RestoreBackup();
  ClearFaults();
  return true;
}

}  // namespace kolva::test
