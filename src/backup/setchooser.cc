// ChooseBackupSet: the scan of the backup folder, the list of sets and the opening of the chosen
// set.
#include "backup/setchooser.h"

#include <string>

#include "backup/backupdrive.h"
#include "backup/setblock.h"
#include "platform/io_result.h"
#include "platform/names.h"
#include "platform/search.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"
#include "shared/fatal.h"
#include "shared/utils.h"
#include "viewer/listfacility.h"

namespace kolva {

namespace {

constexpr std::uint8_t kListWidth = 50;
constexpr std::string_view kListTitle = "Vorhandene Sicherungen";
constexpr std::uint16_t kNoSetInfo = 9910;
constexpr std::uint16_t kOtherDriveQuestion = 9910;
constexpr std::uint16_t kDateLabel = 9802;
// SetNumberOfName delivers 32 bits and five digits can reach 99999, so this bound has to be tested
// before the number is narrowed.
constexpr std::uint32_t kMaxSetNumber = 65535;  // the list keeps set numbers in 16 bits

// 1-based character positions in a set file name and in a row.
constexpr std::size_t kKindAt = 10;  // first character of the extension: "0", "W" or "S"
constexpr std::uint8_t kNumberColumn = 1;
constexpr int kNumberWidth = 5;
constexpr std::uint8_t kLabelColumn = 10;
// The label and its colon have columns 10 to 15, six characters, before the date begins.
constexpr std::uint8_t kDateColumn = 16;

// kNone also covers a set's header file, so a set is listed once, through its data file; kReported
// stops with a message first but is still inserted.
enum class EntryKind { kNone, kData, kReported };

// What an upper-cased entry name of the backup folder is, and its set number.
EntryKind KindOf(const std::string& name, std::uint16_t& number) {
  if (name.compare(0, kSetNamePrefix.size(), kSetNamePrefix) != 0) return EntryKind::kNone;
  std::uint32_t value = 0;
  // The length test comes first because the switch below reads name[9]. MIT00012.001 passes with
  // number 12 and '0' as its tenth character; MIT70000.001 is passed over because 70000 exceeds
  // 65535.
  if (name.size() < kKindAt || !SetNumberOfName(name, value) || value > kMaxSetNumber)
    return EntryKind::kNone;
  number = static_cast<std::uint16_t>(value);
  switch (name[kKindAt - 1]) {
    case 'S':
      return EntryKind::kReported;
    case 'W':
      return EntryKind::kNone;
    default:
      return EntryKind::kData;
  }
}

// Step of the chooser that follows the scan: false when the user cancelled.
bool AskForAnotherDrive() {
  // The result only says whether to go on: after yes and after no alike the caller scans
  // BackupDrive again, whichever letter it then holds.
  InfoInsert = std::string_view(&BackupDrive, 1);
  ShowInfo(kNoSetInfo, 0, true);
  if (ExitKey == kExitKeyCancelled) return false;
  // AnswerYes is shared, so it is cleared to keep an earlier yes from opening the drive dialog.
  AnswerYes = 0;
  AskQuestion(kOtherDriveQuestion, 0, false, true);
  if (ExitKey == kExitKeyCancelled) return false;
  if (AnswerYes == 1) {
    ShowBackupDriveDialog();
    if (ExitKey == kExitKeyCancelled) return false;
  }
  return true;
}

// Rows go out in list order, so the last row is the newest set, which the preselection relies on.
// The restart drops the rows of a previous pass of the chooser's loop.
void WriteRows(const SetList& list) {
  RestartList();
  std::string label(LabelText(kDateLabel).view());
  label += ':';
  for (std::size_t i = 0; i < list.count; ++i) {
    const ListedSet& set = list.sets[i];
    NewListRow();
    PutRowText(kNumberColumn, NumberText(set.number, kNumberWidth).view());
    PutRowText(kLabelColumn, label);
    PutRowText(kDateColumn, set.dateText.view());
    // The chooser takes the set number back from this key, not from the row's text.
    RowBuffer.key = set.number;
    AppendListRow(kSetListLocation);
  }
}

// Opens the files of set chosen.number on BackupDrive; false (nothing left open) on failure.
bool OpenChosenSet(ChosenSet& chosen) {
  FileOpen(chosen.dataFile, SetFilePath(BackupDrive, chosen.number, kSetDataExtension), kBlockSize);
  if (IoResult() != kIoOk) return false;
  File headerFile;
  FileOpen(headerFile, SetFilePath(BackupDrive, chosen.number, kSetHeaderExtension),
           kSetHeaderSize);
  std::uint8_t* record = chosen.headerRecord.data();
  bool read = false;
  if (IoResult() == kIoOk) {
    FileRead(headerFile, record);
    // The outcome is kept in a variable because the close and ClearIoResult below wipe the I/O
    // result.
    read = IoResult() == kIoOk;
    chosen.headerFileSize = headerFile.size;  // bytes, whatever the record length
    FileClose(headerFile);
    ClearIoResult();
  }
  if (!read) {
    // The data file is already open here and must be closed, since a failure promises that nothing
    // stays open.
    FileClose(chosen.dataFile);
    ClearIoResult();
    return false;
  }
  DecodeSetHeader(record, chosen.header);
  return true;
}

// For use only once OpenList has succeeded, as it closes the list. ExitKey is set after the close,
// so the caller finds the cancel code whatever closing does.
bool Cancel() {
  CloseList();
  ExitKey = kExitKeyCancelled;
  return false;
}

}  // namespace

void SetList::Insert(const ListedSet& set) {
  // Walks back from the newest entry and stops at the first one not later than the new set, so
  // equal times keep their order of arrival.
  std::size_t at = count;
  while (at > 0 && sets[at - 1].time > set.time) --at;
  if (count == kMaxListedSets) {
    if (at == 0) return;
    // When full, the entries before the insertion point move down one place over the oldest. With
    // at = 3, sets[1] and sets[2] move to 0 and 1 and the new set lands in sets[2]; count stays at
    // 1000.
    for (std::size_t i = 1; i < at; ++i) sets[i - 1] = sets[i];
    sets[at - 1] = set;
    return;
  }
  for (std::size_t i = count; i > at; --i) sets[i] = sets[i - 1];
  sets[at] = set;
  ++count;
}

void ScanBackupFolder(char drive, SetList& list) {
  list.count = 0;
  // The braces build a string of two characters; parentheses would select the constructor taking a
  // count and a character.
  std::string pattern{drive, ':'};
  pattern += kBackupFolder;
  pattern += "\\*.*";
  SearchRec rec;
  for (int found = FindFirst(pattern, kFaAnyFile, rec); found == 0; found = FindNext(rec)) {
    std::string name = NameKey(rec.name);
    ListedSet set;
    set.time = rec.time;
    set.dateText = rec.dateText + " " + rec.timeText;
    EntryKind kind = KindOf(name, set.number);
    if (kind == EntryKind::kNone) continue;
    if (kind == EntryKind::kReported) FatalStop(kSetListLocation);
    list.Insert(set);
  }
  FindClose(rec);
  ClearIoResult();
}

bool ChooseBackupSet(ChosenSet& chosen, bool confirmSingleSet) {
  chosen = ChosenSet{};
  ColumnPositions noColumns{};
  // No list is open on this path, so it sets ExitKey itself instead of calling Cancel, which would
  // close one.
  if (!OpenList(kListWidth, noColumns, kListTitle)) {
    ExitKey = kExitKeyCancelled;
    return false;
  }
  // Static keeps a thousand entries off the stack; each scan resets count, so nothing of an
  // earlier call shows.
  static SetList list;
  // A further pass happens when the viewer returns with neither a cancel nor a chosen row: drive
  // check, scan and rows are then all done afresh.
  for (;;) {
    CheckBackupDrive();
    if (ExitKey == kExitKeyCancelled) return Cancel();
    ScanBackupFolder(BackupDrive, list);
    while (list.count == 0) {
      if (!AskForAnotherDrive()) return Cancel();
      ScanBackupFolder(BackupDrive, list);
    }
    WriteRows(list);
    // The loop above guarantees at least one set, so count - 1 is a valid index.
    chosen.number = list.sets[list.count - 1].number;
    if (list.count == 1 && !confirmSingleSet) break;
    CurrentLevel().currentRow = CurrentLevel().rowCount;
    ShowList(0, true, false, false, false);
    if (ExitKey == kExitKeyCancelled) return Cancel();
    if (RowChosen) {
      chosen.number = static_cast<std::uint16_t>(RowBuffer.key);
      break;
    }
  }
  CloseList();
  // A set that fails to open ends like a cancel for the caller: false with the same ExitKey.
  if (OpenChosenSet(chosen)) return true;
  ExitKey = kExitKeyCancelled;
  return false;
}

}  // namespace kolva
