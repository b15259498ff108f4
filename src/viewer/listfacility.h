// The list facility: numbered list levels, their list files of fixed rows, and the operations that
// build a list and hand it to the table viewer (unit btab).
//
// Levels nest. ListLevel counts the levels open (0..100); level n is described by
// LevelDescriptors[n] and keeps its rows in the list file ProgramDrive + "\WKOLVAD\bbb" + n (bbb1
// to bbb100, scratch files the orderly end deletes). Only the current (highest) level's file is
// open, in ListFile: OpenList closes the level below and creates the new level's file; CloseList
// closes it and opens the level below again. Rows are added to, and the viewer shows, the current
// level.
//
// A caller builds a list like this:
//
//   OpenList(50, positions, title);             // a new level with an empty list file
//   for (each row) {
//     NewListRow();                             // one more row; RowBuffer reset to an empty row
//     PutRowText(1, text);                      // texts at character positions
//     RowBuffer.key = value;                    // what identifies the row to the caller
//     AppendListRow(location);                  // RowBuffer appended, CheckIo at location
//   }
//   ShowList(help, choose, print, gridLines, export);   // RowChosen; RowBuffer holds the choice
//   CloseList();
//
// LIST FILE: records of 177 bytes, one per row in display order; integers little-endian.
//   OFFSET  SIZE  FIELD                                   NewListRow writes
//   0       2     font code: length byte + 1 character    "1"
//   2       2     background code: same form              "4"
//   4       1     strike-through flag                     0
//   5       1     italic flag                             0
//   6       4     key: signed 32-bit, the caller's        0
//   10      2     second value: signed 16-bit, caller's   0
//   12      165   row text: length byte + 164 bytes       162 blanks, 0xB3 at each column start
// Bytes of the row text past its length carry no meaning. The table viewer gives the codes and
// flags their colours and styles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/files.h"
#include "platform/text.h"
#include "shared/fatal.h"  // Procedure

namespace kolva {

inline constexpr int kListLevelMax = 100;
inline constexpr int kColumnSlots = 22;
inline constexpr std::size_t kListRowSize = 177;
inline constexpr std::size_t kRowTextMax = 164;
// Help topic of a choice when the caller names none.
inline constexpr std::uint16_t kChoiceHelpTopic = 962;

// Location codes of the list files' fatal checks.
inline constexpr std::int32_t kListCreateLocation = 9101;  // creating a level's file; level 101
inline constexpr std::int32_t kListReopenLocation = 9102;  // reopening the level below

using ColumnPositions = std::array<std::uint8_t, kColumnSlots>;

struct LevelDescriptor {
  ShortText<40> fileName;        // ProgramDrive + "\WKOLVAD\bbb" + level
  std::uint16_t rowCount = 0;    // rows counted by NewListRow
  std::uint16_t currentRow = 0;  // the row shown selected, from 1; the viewer stores a choice here
  // 1-based character positions of the columns' starts; OpenList puts line width + 1 into the
  // first 0, which ends the list.
  ColumnPositions columnStart{};
  ColumnPositions columnWidth{};  // characters; width k = start k - start k-1 - 1
  std::uint8_t columnCount = 0;   // 1..22
  std::uint8_t lineWidth = 0;     // characters of a row the list uses
  ShortText<164> title;           // cut to the line width
};

struct ListRow {
  ShortText<1> fontCode;
  ShortText<1> backgroundCode;
  std::uint8_t strikeThrough = 0;
  std::uint8_t italic = 0;
  std::int32_t key = 0;
  std::int16_t secondValue = 0;
  ShortText<kRowTextMax> text;
};

// The 177 bytes of a list file record, and back (length bytes above a field's size read as its
// size).
void StoreListRow(const ListRow& row, std::uint8_t* out);
void LoadListRow(const std::uint8_t* in, ListRow& row);

// ---- Shared state (the program frame start sets ListLevel 0 and RowChosen off)

extern std::uint8_t ListLevel;
// Index 1..100; entry 0 stands for "no level open" and never names a file.
extern std::array<LevelDescriptor, kListLevelMax + 1> LevelDescriptors;
// The current level's list file, open while the level is in use.
extern File ListFile;
// The one row in memory: rows are built here and appended from here; after a choice in the viewer
// it holds the chosen row.
extern ListRow RowBuffer;

// Viewer options, set by ShowList and read by the viewer; RowChosen is its result.
extern bool ChooseMode;
extern bool PrintAllowed;
extern bool GridLinesShown;
extern bool ExportAllowed;
extern bool RowChosen;

// The viewer's settings that the program frame start resets and callers may set: the hooks run by
// its print, data-export and mail-export buttons (the export and mail buttons show only when their
// hook is not NoOpProcedure), the data-export caption choice, and the extra button that replaces
// the data-export button.
extern Procedure PrintHook;        // OpenList sets NoOpProcedure
extern Procedure ExportHook;       // frame start: NoOpProcedure
extern Procedure MailHook;         // frame start: NoOpProcedure
extern bool CorrespondenceExport;  // frame start: on
extern bool ExtraButtonMode;       // frame start: off
extern Text ExtraButtonCaption;    // frame start: empty

// ---- Operations

// The descriptor of the current level (entry 0 while no level is open).
LevelDescriptor& CurrentLevel();
// ProgramDrive + "\WKOLVAD\bbb" + level in decimal.
ShortText<40> ListFileName(int level);

// Opens a new level with an empty list file: the title cut to 164 and then to width characters,
// the 22 positions closed with width + 1 at the first 0 (column count: its index, else 22), the
// column widths from them, row count 0, current row 1. Clears RowChosen and sets PrintHook to
// NoOpProcedure. Creating the file goes through CheckIo at 9101. With 100 levels open, a 101st is
// refused after FatalStop 9101: every level stays as it was and the result is false.
bool OpenList(std::uint8_t width, const ColumnPositions& positions, std::string_view title);

// Counts one more row of the current level and resets RowBuffer: key and second value 0, codes
// "1" and "4", flags 0, row text 162 blanks with 0xB3 at each column start position that lies
// within them.
void NewListRow();

// Writes text (tabs expanded, cut to 164) into RowBuffer's row text from character position
// column on, overwriting; the row keeps what lies before and after it and is cut to 164.
void PutRowText(std::uint8_t column, std::string_view text);

// Replaces each tab by blanks up to the next tab stop, so that the character after it lands on a
// position 8m + 1; the text is cut to 164.
void ExpandTabs(ShortText<kRowTextMax>& text);

// RowBuffer written as the record of the row NewListRow counted last (record row count - 1 of the
// current list file), with CheckIo at location; rows so follow each other whatever position a
// reopening or the viewer left.
void AppendListRow(std::int32_t location);

// Starts the current level's list afresh: the list file emptied (CheckIo at 9101), row count 0,
// current row 1.
void RestartList();

// Shows the current level in the table viewer, modally. An empty list shows the plain message
// "Keine Information vorhanden" instead. The options come from the arguments; a choice without
// help topic gets topic 962. RowChosen afterwards: ExitKey is 13.
void ShowList(std::uint16_t help, bool choose, bool print, bool gridLines, bool exportAllowed);

// Closes the current level (a pending code is discarded first and the close's own result is
// ignored) and opens the list file of the level below again, with CheckIo at 9102.
void CloseList();

// What ShowList needs of the windows: the table viewer (modal, reads the shared state above) and
// the plain message box (code page 1252 text).
struct ListWindowProcs {
  void (*showViewer)();
  void (*showMessage)(std::string_view text);
};
// Installs procs (both set); returns the ones installed before.
ListWindowProcs SetListWindowProcs(const ListWindowProcs& procs);
// Without windows: the message is one line on standard error; the viewer writes its title there
// and, in choose mode, takes the current row as the user's choice (ExitKey 13), otherwise ends
// (ExitKey 27).
ListWindowProcs HeadlessListWindowProcs();

}  // namespace kolva
