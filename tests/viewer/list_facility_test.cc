// The list facility without windows: row texts, the list files on disk, nested levels, the level
// limit and what ShowList hands the viewer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/masterrecord.h"
#include "platform/files.h"
#include "platform/io_result.h"
#include "shared/dialogs.h"
#include "shared/globals.h"
#include "shared/utils.h"
#include "support/temp_drive_map.h"
#include "viewer/listfacility.h"

namespace kolva::test {
namespace {

// An empty row text of full length; the tests put the column marks and texts they expect into it.
std::string Blanks162() {
  return std::string(162, ' ');
}

// The records of a list file on drive C, decoded.
std::vector<ListRow> RowsOnDisk(const TempDriveMap& drives, const std::string& name) {
  std::string bytes = drives.Get('c', "WKOLVAD/" + name);
  // A size that is no multiple of the record size is reported here, while the loop below reads
  // complete records only and never goes past the end.
  EXPECT_EQ(bytes.size() % kListRowSize, 0u) << name;
  std::vector<ListRow> rows;
  for (std::size_t at = 0; at + kListRowSize <= bytes.size(); at += kListRowSize) {
    ListRow row;
    LoadListRow(reinterpret_cast<const std::uint8_t*>(bytes.data() + at), row);
    rows.push_back(row);
  }
  return rows;
}

class ListFacility : public ::testing::Test {
 protected:
  // Putting a placeholder file creates the folder for the list files. With ProgramDrive set to
  // "C:" they end up as WKOLVAD/bbb1, bbb2 and so on, one for each level.
  void SetUp() override {
    drives_.Put('c', "WKOLVAD/TDB/.keep", "");
    ProgramDrive = "C:";
  }

  // A row appended with its key and one text at column 1.
  void AddRow(std::int32_t key, std::string_view text) {
    // Must come first: NewListRow resets RowBuffer, including the key, and would wipe out whatever
    // was set before it. AppendListRow then writes the finished buffer.
    NewListRow();
    PutRowText(1, text);
    RowBuffer.key = key;
    AppendListRow(201);
  }

  TempDriveMap drives_{"c"};
};

TEST(ExpandTabs, TheCharacterAfterATabLandsOnTheNextPositionOfTheForm8mPlus1) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"ab\tc", "ab      c"},  // c at position 9, positions 3 to 8 blank
      {"\tx", "        x"},
      {"abcdefg\tx", "abcdefg x"},  // a tab at position 8 becomes one blank
      {"abcdefgh\tx", "abcdefgh        x"},
      {"a\tb\tc", "a       b       c"},
      {"ohne", "ohne"},
      {"\t", "        "},
  };
  // A tab always yields at least one blank. In "abcdefgh\tx" it stands at position 9, so x moves
  // to 17 and eight blanks lie between; at position 8 the next stop is 9 and a single blank is
  // enough.
  for (const Case& c : cases) {
    ShortText<164> text = c.in;
    ExpandTabs(text);
    EXPECT_EQ(text.str(), c.out) << c.in;
  }
}

// The tab at position 161 would carry x to 169, but the text holds 164 characters. Four blanks
// still fit, and x, the second tab and y are dropped.
TEST(ExpandTabs, AnExpansionPastTheLastPositionIsCut) {
  const std::string long_text = std::string(160, 'a') + "\tx\ty";
  ShortText<164> text = long_text;
  ExpandTabs(text);
  EXPECT_EQ(text.str(), std::string(160, 'a') + std::string(4, ' '));
}

TEST_F(ListFacility, PutRowTextOverwritesFromItsColumnAndKeepsTheRest) {
  ASSERT_TRUE(OpenList(50, {}, "Liste"));
  NewListRow();
  PutRowText(10, "abc");
  std::string want = Blanks162();
  // Index 50 is position 51, the closing column mark that OpenList places right after the width of
  // 50.
  want[50] = '\xB3';
  want.replace(9, 3, "abc");
  EXPECT_EQ(RowBuffer.text.str(), want);  // positions 10 to 12, still 162 characters

  struct Case {
    std::string row;
    int column;
    std::string text;
    std::string result;
  } cases[] = {
      {"abcdefgh", 3, "XY", "abXYefgh"},
      {"abc", 10, "x", "abcx"},  // a column past the end appends to what is there
      {"abcdefgh", 1, "", "abcdefgh"},
      {"abcdefgh", 2, "a\tb", "aa       b"},  // the tab expands within the text itself
      {std::string(162, '.'), 160, "abcdefgh", std::string(159, '.') + "abcde"},
  };
  // In the tab case "a\tb" first becomes nine characters, with b at position 9 of the text itself,
  // and is then laid over the row from column 2, which makes the row grow from 8 to 10. In the
  // last case only positions 160 to 164 are left, so "abcde" remains of the eight letters. A row
  // can thus exceed the 162 characters that NewListRow prepares, up to 164.
  for (const Case& c : cases) {
    RowBuffer.text = c.row;
    PutRowText(static_cast<std::uint8_t>(c.column), c.text);
    EXPECT_EQ(RowBuffer.text.str(), c.result) << c.row << " at " << c.column;
  }
}

TEST_F(ListFacility, ARowOfTheSetListOnDisk) {
  ASSERT_TRUE(OpenList(50, {}, "Vorhandene Sicherungen"));
  NewListRow();
  // The number is right-aligned in five places, giving "    7". "Datum:" fills positions 10 to 15,
  // so the date at 16 follows without a gap.
  PutRowText(1, NumberText(7, 5));
  PutRowText(10, "Datum:");
  PutRowText(16, "03.05.2024 18:05:09");
  RowBuffer.key = 7;
  AppendListRow(201);
  ASSERT_EQ(PeekIoResult(), 0);

  // The file name ends in the number of the level. Without given positions there is a single
  // column, closed by the mark at 50 + 1 = 51.
  const LevelDescriptor& level = CurrentLevel();
  EXPECT_EQ(level.fileName, "C:\\WKOLVAD\\bbb1");
  EXPECT_EQ(level.title, "Vorhandene Sicherungen");
  EXPECT_EQ(level.columnCount, 1);
  EXPECT_EQ(level.columnStart[0], 51);
  EXPECT_EQ(level.columnWidth[0], 50);
  EXPECT_EQ(level.rowCount, 1);
  EXPECT_EQ(level.currentRow, 1);

  std::string bytes = drives_.Get('c', "WKOLVAD/bbb1");
  // The record adds up as 4 bytes for the two codes, 2 zeros, 4 for the key, 2 zeros, 1 length
  // byte, 162 for the text and 2 zeros, together 177.
  ASSERT_EQ(bytes.size(), 177u);
  std::string text = "    7    Datum:" + std::string("03.05.2024 18:05:09");
  text.resize(162, ' ');
  text[50] = '\xB3';
  // Compares byte for byte, so any change to the record layout shows here. The codes "1" and "4"
  // each follow a length byte, the key 7 has its lowest byte first, and '\xA2' is the text length
  // 162. The literal is split because "\x011" would be read as one hex escape, and the explicit
  // lengths keep zero bytes from ending the strings early.
  std::string want = std::string(
                         "\x01"
                         "1"
                         "\x01"
                         "4",
                         4) +
                     std::string(2, '\0') + std::string("\x07\0\0\0", 4) + std::string(2, '\0') +
                     '\xA2' + text + std::string(2, '\0');
  EXPECT_EQ(bytes, want);
}

TEST_F(ListFacility, OpenListClosesThePositionListAndCutsTheTitle) {
  struct Case {
    int width;
    ColumnPositions positions;
    std::string title;
    int count;
    std::vector<int> starts;
    std::vector<int> widths;
    std::string keptTitle;
  } cases[] = {
      {30, {10, 20}, "Name~ \xB3 Ort", 3, {10, 20, 31}, {9, 9, 10}, "Name~ \xB3 Ort"},
      {8, {}, "Ein zu langer Titel", 1, {9}, {8}, "Ein zu l"},
      {200, {}, std::string(170, 'T'), 1, {201}, {200}, std::string(164, 'T')},
      {60, {1, 11}, "x", 3, {1, 11, 61}, {0, 9, 49}, "x"},
  };
  // A start is the position of a column's closing mark, and a width is what lies between two
  // marks. For width 30 with marks 10 and 20 the closing mark is 31, and the widths are 10 - 1 =
  // 9, 20 - 10 - 1 = 9 and 31 - 20 - 1 = 10. A mark at position 1 leaves a column of width 0. The
  // title is cut to the line width, but to 164 characters at most.
  for (const Case& c : cases) {
    ASSERT_TRUE(OpenList(static_cast<std::uint8_t>(c.width), c.positions, c.title));
    const LevelDescriptor& level = CurrentLevel();
    EXPECT_EQ(level.columnCount, c.count) << c.width;
    for (std::size_t k = 0; k < c.starts.size(); ++k) {
      EXPECT_EQ(level.columnStart[k], c.starts[k]) << c.width << " column " << k;
      EXPECT_EQ(level.columnWidth[k], c.widths[k]) << c.width << " column " << k;
    }
    EXPECT_EQ(level.title.str(), c.keptTitle);
    EXPECT_EQ(level.lineWidth, c.width);
    // Takes the level off again, so that each case opens its list at the same depth.
    CloseList();
  }

  ColumnPositions full;
  // Fills every slot, which leaves no room for a closing mark: the last start stays 5 * 22 = 110
  // and does not become 121.
  for (int k = 0; k < kColumnSlots; ++k) full[k] = static_cast<std::uint8_t>(5 * (k + 1));
  ASSERT_TRUE(OpenList(120, full, "voll"));
  EXPECT_EQ(CurrentLevel().columnCount, 22);
  EXPECT_EQ(CurrentLevel().columnStart[21], 110);
}

TEST_F(ListFacility, NewListRowMarksOnlyColumnStartsWithinTheRow) {
  ASSERT_TRUE(OpenList(200, {5, 162, 163}, "breit"));
  // The buffer is filled with values other than the defaults first, otherwise the checks below
  // could not tell a reset from fields that were never touched.
  RowBuffer.key = 9;
  RowBuffer.secondValue = -3;
  RowBuffer.fontCode = "3";
  RowBuffer.backgroundCode = "7";
  RowBuffer.strikeThrough = 1;
  RowBuffer.italic = 1;
  NewListRow();
  std::string want = Blanks162();
  want[4] = '\xB3';
  want[161] = '\xB3';
  EXPECT_EQ(RowBuffer.text.str(), want);  // 163 and the closing 201 lie past the row's text
  EXPECT_EQ(RowBuffer.key, 0);
  EXPECT_EQ(RowBuffer.secondValue, 0);
  EXPECT_EQ(RowBuffer.fontCode, "1");
  EXPECT_EQ(RowBuffer.backgroundCode, "4");
  EXPECT_EQ(RowBuffer.strikeThrough, 0);
  EXPECT_EQ(RowBuffer.italic, 0);
  // No row has been appended here, so it is NewListRow that counts the row, not AppendListRow.
  EXPECT_EQ(CurrentLevel().rowCount, 1);
}

TEST_F(ListFacility, NestedLevelsKeepTheirRowsInTheirOwnFiles) {
  ASSERT_TRUE(OpenList(20, {}, "aussen"));
  AddRow(1, "A");
  // Opening the inner list switches writing to bbb2. Closing it makes bbb1 current again, with its
  // earlier row kept, so key 4 is added after key 1.
  ASSERT_TRUE(OpenList(20, {}, "innen"));
  EXPECT_EQ(ListLevel, 2);
  AddRow(2, "B");
  AddRow(3, "C");
  CloseList();
  EXPECT_EQ(ListLevel, 1);
  AddRow(4, "D");  // the level below is open again and takes the row
  EXPECT_EQ(CurrentLevel().rowCount, 2);
  EXPECT_EQ(CurrentLevel().title, "aussen");
  CloseList();
  EXPECT_EQ(ListLevel, 0);
  EXPECT_FALSE(ListFile.isOpen());
  CloseList();  // no level open: nothing happens
  EXPECT_EQ(ListLevel, 0);
  EXPECT_EQ(PeekIoResult(), 0);

  std::vector<std::int32_t> outer, inner;
  // The files are read after both levels are closed, which shows that CloseList leaves them on the
  // disk.
  for (const ListRow& r : RowsOnDisk(drives_, "bbb1")) outer.push_back(r.key);
  for (const ListRow& r : RowsOnDisk(drives_, "bbb2")) inner.push_back(r.key);
  EXPECT_EQ(outer, (std::vector<std::int32_t>{1, 4}));
  EXPECT_EQ(inner, (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(RowsOnDisk(drives_, "bbb2")[1].text.view().substr(0, 2), "C ");
}

TEST_F(ListFacility, AReopenedLevelThatCannotBeOpenedStopsTheProgramAt9102) {
  ASSERT_TRUE(OpenList(20, {}, "aussen"));
  ASSERT_TRUE(OpenList(20, {}, "innen"));
  // Closing the inner level has to open the outer file again, and with the file removed that
  // fails. EXPECT_EXIT runs the call in a child process, so the exit with status 1 does not end
  // the test program; the pattern is matched against standard error.
  std::filesystem::remove(drives_.Host('c', "WKOLVAD/bbb1"));
  EXPECT_EXIT(CloseList(), ::testing::ExitedWithCode(1), "9102:  2");
}

TEST_F(ListFacility, TheHundredAndFirstLevelIsRefusedAfterTheReport) {
  // Uses up all the levels. The refused call afterwards must return false, report 9101 and leave
  // the level, its title and the disk as they were.
  for (int n = 1; n <= kListLevelMax; ++n) ASSERT_TRUE(OpenList(20, {}, "Ebene"));
  EXPECT_EQ(ListLevel, 100);
  AddRow(100, "hundert");

  EXPECT_FALSE(OpenList(20, {}, "zu viel"));
  EXPECT_EQ(LastErrorLocation(), 9101);
  EXPECT_EQ(LastErrorKind(), kErrorKindStop);
  EXPECT_EQ(ListLevel, 100);
  EXPECT_EQ(CurrentLevel().title, "Ebene");
  EXPECT_FALSE(std::filesystem::exists(drives_.Host('c', "WKOLVAD/bbb101")));
  AddRow(101, "danach");  // level 100 is still open and in use
  // Keys 100 and 101 are both in the file of level 100, so the refused call neither closed nor
  // emptied it.
  ASSERT_EQ(RowsOnDisk(drives_, "bbb100").size(), 2u);
  EXPECT_EQ(RowsOnDisk(drives_, "bbb100")[1].key, 101);
}

TEST_F(ListFacility, RestartListEmptiesTheLevel) {
  ASSERT_TRUE(OpenList(20, {}, "neu"));
  AddRow(1, "eins");
  AddRow(2, "zwei");
  // Moved away from 1 so that the reset by RestartList can be seen.
  CurrentLevel().currentRow = 2;
  RestartList();
  EXPECT_EQ(CurrentLevel().rowCount, 0);
  EXPECT_EQ(CurrentLevel().currentRow, 1);
  AddRow(3, "drei");
  // Only the row added after the restart is left, so the file itself was emptied and not just the
  // counter.
  ASSERT_EQ(RowsOnDisk(drives_, "bbb1").size(), 1u);
  EXPECT_EQ(RowsOnDisk(drives_, "bbb1")[0].key, 3);
}

// What the windows were asked for.
struct Shown {
  int viewers = 0;
  std::vector<std::string> messages;
  bool choose = false, print = false, grid = false, exportAllowed = false;
  std::uint16_t help = 0;
  // The one input among these fields: a test sets it before ShowList, and RecordViewer returns it
  // through ExitKey. The others record what was asked for.
  std::uint8_t answer = 27;
};
// Global because the two recording functions are plain functions and have no access to the
// fixture. SetUp clears it before each test.
Shown g_shown;

// Stands in for the viewer window. It copies the option globals while ShowList has them set, then
// leaves the answer in ExitKey, from which ShowList derives RowChosen.
void RecordViewer() {
  ++g_shown.viewers;
  g_shown.choose = ChooseMode;
  g_shown.print = PrintAllowed;
  g_shown.grid = GridLinesShown;
  g_shown.exportAllowed = ExportAllowed;
  g_shown.help = HelpNumber;
  ExitKey = g_shown.answer;
}

void RecordMessage(std::string_view text) {
  g_shown.messages.emplace_back(text);
}

class ShowListTest : public ListFacility {
 protected:
  void SetUp() override {
    ListFacility::SetUp();
    g_shown = {};
    // Keeps the previous window functions so that TearDown can put them back. Other tests in this
    // program, such as the one without windows, depend on the recorders being gone.
    saved_ = SetListWindowProcs({RecordViewer, RecordMessage});
  }
  void TearDown() override {
    SetListWindowProcs(saved_);
    ListFacility::TearDown();
  }
  ListWindowProcs saved_{};
};

TEST_F(ShowListTest, AnEmptyListShowsOnlyTheMessage) {
  // Set beforehand to show that ShowList clears it even when no viewer is opened.
  RowChosen = true;
  ShowList(0, true, false, false, false);
  EXPECT_EQ(g_shown.messages, std::vector<std::string>{"Keine Information vorhanden"});
  EXPECT_EQ(g_shown.viewers, 0);
  EXPECT_FALSE(RowChosen);

  ASSERT_TRUE(OpenList(20, {}, "leer"));
  ShowList(0, true, false, false, false);
  // The count includes the message from the first call. Having no open list and having an open
  // list without rows lead to the same message.
  EXPECT_EQ(g_shown.messages.size(), 2u);
  EXPECT_EQ(g_shown.viewers, 0);
}

TEST_F(ShowListTest, TheOptionsAndTheHelpTopicReachTheViewer) {
  ASSERT_TRUE(OpenList(20, {}, "Liste"));
  AddRow(1, "eins");
  struct Case {
    std::uint16_t help;
    bool choose, print, grid, exportAllowed;
    std::uint8_t answer;
    std::uint16_t helpSeen;
    bool chosen;
  } cases[] = {
      {0, true, false, false, false, 13, 962, true},
      {0, false, true, true, true, 27, 0, false},
      {940, true, false, true, false, 27, 940, false},
      {0, true, false, false, false, 30, 962, false},
  };
  // Help topic 0 becomes 962 when a row is to be chosen and stays 0 otherwise; a given topic such
  // as 940 is passed on unchanged. Of the answers 13, 27 and 30 only 13 counts as a choice.
  for (const Case& c : cases) {
    g_shown.answer = c.answer;
    ShowList(c.help, c.choose, c.print, c.grid, c.exportAllowed);
    EXPECT_EQ(g_shown.help, c.helpSeen);
    EXPECT_EQ(g_shown.choose, c.choose);
    EXPECT_EQ(g_shown.print, c.print);
    EXPECT_EQ(g_shown.grid, c.grid);
    EXPECT_EQ(g_shown.exportAllowed, c.exportAllowed);
    EXPECT_EQ(RowChosen, c.chosen) << int(c.answer);
  }
  EXPECT_EQ(g_shown.viewers, 4);
  EXPECT_TRUE(g_shown.messages.empty());
}

TEST_F(ListFacility, WithoutWindowsAChoiceTakesTheCurrentRow) {
  ASSERT_TRUE(OpenList(20, {}, "ohne Fenster"));
  AddRow(11, "eins");
  AddRow(22, "zwei");
  AddRow(33, "drei");
  CurrentLevel().currentRow = 2;
  // Emptied because it still holds the last row, "drei". Finding key 22 afterwards proves that
  // ShowList loaded the current row, number 2, from the list.
  RowBuffer = {};
  ShowList(0, true, false, false, false);
  EXPECT_EQ(ExitKey, 13);
  EXPECT_TRUE(RowChosen);
  EXPECT_EQ(RowBuffer.key, 22);
  EXPECT_EQ(RowBuffer.text.view().substr(0, 4), "zwei");
  // Without choosing, the same call ends with 27 and clears the RowChosen left over from the first
  // call.
  ShowList(0, false, false, false, false);
  EXPECT_EQ(ExitKey, 27);
  EXPECT_FALSE(RowChosen);
}

}  // namespace
}  // namespace kolva::test
