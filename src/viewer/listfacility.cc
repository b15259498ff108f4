// The list facility: list levels, their list files, the row operations and ShowList.
#include "viewer/listfacility.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/io_result.h"
#include "shared/dialogs.h"
#include "shared/fatal.h"
#include "shared/globals.h"
#include "shared/utils.h"

namespace kolva {

// Raised by OpenList and lowered by CloseList; CurrentLevel uses it as an index, so it must stay
// within 0..100.
std::uint8_t ListLevel = 0;
std::array<LevelDescriptor, kListLevelMax + 1> LevelDescriptors;
File ListFile;
ListRow RowBuffer;
bool ChooseMode = false;
bool PrintAllowed = false;
bool GridLinesShown = false;
bool ExportAllowed = false;
bool RowChosen = false;
Procedure PrintHook = NoOpProcedure;
Procedure ExportHook = NoOpProcedure;
Procedure MailHook = NoOpProcedure;
bool CorrespondenceExport = true;
bool ExtraButtonMode = false;
Text ExtraButtonCaption;

namespace {

// Record offsets (the table in the header).
constexpr std::size_t kFontCodeAt = 0;
constexpr std::size_t kBackgroundCodeAt = 2;
constexpr std::size_t kStrikeThroughAt = 4;
constexpr std::size_t kItalicAt = 5;
constexpr std::size_t kKeyAt = 6;
constexpr std::size_t kSecondValueAt = 10;
constexpr std::size_t kRowTextAt = 12;
// 12 + 1 length byte + 164 characters = 177, so a changed offset or text size that breaks the
// record fails to compile.
static_assert(kRowTextAt + 1 + kRowTextMax == kListRowSize);

constexpr int kEmptyRowBlanks = 162;
constexpr char kColumnSeparator = '\xB3';
constexpr int kTabStop = 8;
// Locations of the headless choice: those of the viewer's Enter.
constexpr std::int32_t kChoiceSeekLocation = 107;
constexpr std::int32_t kChoiceReadLocation = 108;

// Low byte first whatever the machine's byte order: a key of -2 is stored as FE FF FF FF.
void PutLe(std::uint8_t* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Gives the bytes without a sign: FF FF read as two bytes is 65535, and LoadListRow's cast to 16
// bits makes it -1 again.
std::uint32_t GetLe(const std::uint8_t* in, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return value;
}

// The characters of s from 1-based position index on, at most count of them; an index below 1
// counts as 1, one past the end gives nothing.
std::string_view Copy(std::string_view s, int index, int count) {
  if (index < 1) index = 1;
  // Checked before substr, which throws for a start past the end; a negative count would turn into
  // a huge unsigned one.
  if (count <= 0 || static_cast<std::size_t>(index) > s.size()) return {};
  return s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

void HeadlessMessage(std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

// Leaves the same results as the window would. ExitKey is set on both paths because ShowList
// derives RowChosen from it.
void HeadlessViewer() {
  const LevelDescriptor& level = CurrentLevel();
  std::fprintf(stderr, "%.*s\n", static_cast<int>(level.title.size()), level.title.data());
  if (!ChooseMode) {
    ExitKey = kExitKeyCancelled;
    return;
  }
  // Rows count from 1 and records from 0, so row 1 is record 0.
  FileSeek(ListFile, static_cast<std::int64_t>(level.currentRow) - 1);
  CheckIo(kChoiceSeekLocation);
  std::uint8_t record[kListRowSize] = {};
  FileRead(ListFile, record);
  CheckIo(kChoiceReadLocation);
  LoadListRow(record, RowBuffer);
  RowChosen = true;
  ExitKey = kExitKeyConfirmed;
}

// A local static is built at the first call, so the procedures can be installed or used at any
// point of start-up.
ListWindowProcs& Procs() {
  static ListWindowProcs procs = HeadlessListWindowProcs();
  return procs;
}

}  // namespace

// Written field by field, so the struct's padding and the machine's byte order never reach the
// file.
void StoreListRow(const ListRow& row, std::uint8_t* out) {
  row.fontCode.store(out + kFontCodeAt);
  row.backgroundCode.store(out + kBackgroundCodeAt);
  out[kStrikeThroughAt] = row.strikeThrough;
  out[kItalicAt] = row.italic;
  PutLe(out + kKeyAt, static_cast<std::uint32_t>(row.key), 4);
  PutLe(out + kSecondValueAt, static_cast<std::uint16_t>(row.secondValue), 2);
  row.text.store(out + kRowTextAt);
}

void LoadListRow(const std::uint8_t* in, ListRow& row) {
  row.fontCode.load(in + kFontCodeAt);
  row.backgroundCode.load(in + kBackgroundCodeAt);
  row.strikeThrough = in[kStrikeThroughAt];
  row.italic = in[kItalicAt];
  row.key = static_cast<std::int32_t>(GetLe(in + kKeyAt, 4));
  row.secondValue = static_cast<std::int16_t>(GetLe(in + kSecondValueAt, 2));
  row.text.load(in + kRowTextAt);
}

// The reference belongs to the level current at the call; one kept across OpenList or CloseList
// still names the old level.
LevelDescriptor& CurrentLevel() {
  return LevelDescriptors[ListLevel];
}

ShortText<40> ListFileName(int level) {
  ShortText<40> name = ProgramDrive;
  name += "\\WKOLVAD\\bbb";
  name += NumberText(level, 0);
  return name;
}

bool OpenList(std::uint8_t width, const ColumnPositions& positions, std::string_view title) {
  // Only 100 descriptors and list files exist: a 101st level would have neither.
  if (ListLevel >= kListLevelMax) {
    FatalStop(kListCreateLocation);
    return false;
  }
  // ListFile serves every level, so the lower level's file is closed first. Its result is dropped
  // so that the CheckIo below judges the creation alone.
  if (ListFile.isOpen()) {
    FileClose(ListFile);
    ClearIoResult();
  }
  RowChosen = false;
  PrintHook = NoOpProcedure;

  // Raised before CurrentLevel is called; otherwise the descriptor of the level below would be
  // overwritten.
  ++ListLevel;
  LevelDescriptor& level = CurrentLevel();
  level.fileName = ListFileName(ListLevel);
  FileCreate(ListFile, level.fileName.view(), kListRowSize);
  CheckIo(kListCreateLocation);
  level.rowCount = 0;
  level.currentRow = 1;
  level.title = ShortText<kRowTextMax>(title).head(width);
  level.lineWidth = width;
  level.columnStart = positions;

  // Stands when no position is 0. With width 50 and positions 10, 30, 0 the third becomes 51, the
  // count 3 and the widths 9, 19 and 20.
  level.columnCount = kColumnSlots;
  for (int k = 0; k < kColumnSlots; ++k) {
    if (level.columnStart[k] == 0) {
      level.columnStart[k] = static_cast<std::uint8_t>(width + 1);
      level.columnCount = static_cast<std::uint8_t>(k + 1);
      break;
    }
  }
  level.columnWidth = {};
  for (int k = 0; k < level.columnCount; ++k) {
    int previous = k == 0 ? 0 : level.columnStart[k - 1];
    // Byte arithmetic as the descriptor holds it; positions out of order give wide columns whose
    // cells are cut to the row text.
    level.columnWidth[k] = static_cast<std::uint8_t>(level.columnStart[k] - previous - 1);
  }
  return true;
}

// The count goes up before the record exists, and AppendListRow finds its record from it, so each
// call needs one AppendListRow after it.
void NewListRow() {
  LevelDescriptor& level = CurrentLevel();
  ++level.rowCount;
  RowBuffer.key = 0;
  RowBuffer.secondValue = 0;
  std::string text(Blanks(kEmptyRowBlanks).view());
  // A position past the 162 blanks lies beyond the text, where a byte would carry no meaning.
  for (int k = 0; k < kColumnSlots && level.columnStart[k] != 0; ++k) {
    std::size_t at = level.columnStart[k];
    if (at <= text.size()) text[at - 1] = kColumnSeparator;
  }
  RowBuffer.text = text;
  // The viewer draws these codes as black on white.
  RowBuffer.fontCode = "1";
  RowBuffer.backgroundCode = "4";
  RowBuffer.strikeThrough = 0;
  RowBuffer.italic = 0;
}

void ExpandTabs(ShortText<kRowTextMax>& text) {
  std::string s(text.view());
  // Each pass turns one tab into blanks and inserts no new one, so the search ends.
  for (std::size_t tab = s.find('\t'); tab != std::string::npos; tab = s.find('\t')) {
    s[tab] = ' ';
    const std::size_t p = tab + 1;  // 1-based position of the tab
    // A tab at position 3 becomes a blank and five more follow, up to position 8, so the next
    // character lands on 9. A tab at position 8 needs none.
    for (std::size_t j = 0; (p + j) % kTabStop != 0; ++j) {
      // Once the text is cut to 164 the insert position can pass its end, where insert would
      // throw; min holds it at the end.
      s.insert(std::min(p + j - 1, s.size()), 1, ' ');
      if (s.size() > kRowTextMax) s.resize(kRowTextMax);
    }
  }
  text = s;
}

// Tab stops count from the start of text, not of the row. The row must already hold column - 1
// characters for the text to land at column, which NewListRow's blanks provide up to column 163.
void PutRowText(std::uint8_t column, std::string_view text) {
  ShortText<kRowTextMax> piece = text;
  ExpandTabs(piece);
  // A view into RowBuffer, so the new row is built apart and assigned last. Text "abc" at column
  // 11 keeps 1 to 10, fills 11 to 13 and resumes the old row at 14.
  std::string_view old = RowBuffer.text.view();
  std::string row(Copy(old, 1, column - 1));
  row += piece.view();
  row += Copy(old, column + static_cast<int>(piece.size()), static_cast<int>(kRowTextMax));
  RowBuffer.text = row;
}

// A second call without NewListRow between overwrites the same record.
void AppendListRow(std::int32_t location) {
  std::uint8_t record[kListRowSize];
  StoreListRow(RowBuffer, record);
  // The row NewListRow counted, wherever the file's position was left (a reopened level starts
  // at its first record, the viewer leaves it past the row it read last).
  FileSeek(ListFile, static_cast<std::int64_t>(CurrentLevel().rowCount) - 1);
  FileWrite(ListFile, record);
  CheckIo(location);
}

// Title, columns and hooks stay, so the list can be refilled without OpenList.
void RestartList() {
  LevelDescriptor& level = CurrentLevel();
  FileCreate(ListFile, level.fileName.view(), kListRowSize);
  CheckIo(kListCreateLocation);
  level.rowCount = 0;
  level.currentRow = 1;
}

void ShowList(std::uint16_t help, bool choose, bool print, bool gridLines, bool exportAllowed) {
  // Cleared before the empty check, so an empty list never reports an earlier choice.
  RowChosen = false;
  if (CurrentLevel().rowCount == 0) {
    Procs().showMessage("Keine Information vorhanden");
    return;
  }
  // The viewer reads these options while it is being built, so they are set before showViewer.
  ChooseMode = choose;
  PrintAllowed = print;
  GridLinesShown = gridLines;
  ExportAllowed = exportAllowed;
  HelpNumber = help;
  if (help == 0 && choose) HelpNumber = kChoiceHelpTopic;
  Procs().showViewer();
  // The extra button's ExitKey therefore counts as no choice too.
  RowChosen = ExitKey == kExitKeyConfirmed;
}

void CloseList() {
  ClearIoResult();
  if (ListLevel == 0) return;
  FileClose(ListFile);
  ClearIoResult();
  // Lowered after the close and before the reopening, so that CurrentLevel names the file of the
  // level below.
  --ListLevel;
  if (ListLevel == 0) return;
  // Opened, not created, so its records survive; its descriptor still holds the row count and
  // current row.
  FileOpen(ListFile, CurrentLevel().fileName.view(), kListRowSize);
  CheckIo(kListReopenLocation);
}

ListWindowProcs SetListWindowProcs(const ListWindowProcs& procs) {
  // Copied before the assignment, so a caller can put the earlier procedures back.
  ListWindowProcs before = Procs();
  Procs() = procs;
  return before;
}

ListWindowProcs HeadlessListWindowProcs() {
  return {HeadlessViewer, HeadlessMessage};
}

}  // namespace kolva
