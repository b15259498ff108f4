// The progress step on the virtual clock, the letter test and the search for backup folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backup/backupdrive.h"
#include "backup/progress.h"
#include "platform/clock.h"
#include "shared/dialogs.h"
#include "support/temp_drive_map.h"

namespace kolva::test {
namespace {

// One call of the progress display with the clock reading at that moment, so a test can check how
// often, what and when.
struct Shown {
  std::int32_t percent;
  std::string text;
  std::uint64_t atMs;
};

class ProgressStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFastClock(true);
    SetProgressDisplay([this](std::int32_t percent, std::string_view text) {
      shown.push_back({percent, std::string(text), ClockMs()});
    });
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) ProgressStep(false);
  }

  std::vector<Shown> shown;
};

TEST_F(ProgressStepTest, PercentOfTheDivisorHeldAtAHundred) {
  // The whole percent is steps divided by divisor: 7 / 3 gives 2, while 400 / 3 gives 133 and is
  // held at 100. The text pads the number to four columns.
  struct Case {
    std::int32_t divisor;
    int steps;
    std::int32_t percent;
    const char* text;
  } cases[] = {
      {3, 7, 2, "   2 % eingelesen"},
      {3, 300, 100, " 100 % eingelesen"},
      {3, 400, 100, " 100 % eingelesen"},  // the divisor was rounded down
      {1, 1, 1, "   1 % eingelesen"},
      {0, 7, 7, "   7 % eingelesen"},  // a damaged header's divisor counts as 1
      {0, 250, 100, " 100 % eingelesen"},
  };
  for (const Case& c : cases) {
    ProgressCounter = 0;
    ProgressDivisor = c.divisor;
    shown.clear();
    Steps(c.steps);
    // Each step reaches the display, even when the percent has not changed.
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.steps));
    EXPECT_EQ(ProgressCounter, c.steps);
    EXPECT_EQ(ProgressPercent, c.percent) << c.divisor << " " << c.steps;
    EXPECT_EQ(shown.back().percent, c.percent);
    EXPECT_EQ(shown.back().text, c.text);
  }
}

TEST_F(ProgressStepTest, FinalStepShowsAHundredAfterOneSecond) {
  // Seven steps at 50 to the percent still show 0, so the 100 below comes from the final flag and
  // not from the count.
  ProgressDivisor = 50;
  Steps(7);
  ASSERT_EQ(shown.back().percent, 0);
  std::uint64_t start = ClockMs();
  ProgressStep(true);
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown.back().percent, 100);
  EXPECT_EQ(shown.back().text, " 100 % eingelesen");
  // The wait comes before the display call, not after it.
  EXPECT_GE(shown.back().atMs, start + 1000);
  EXPECT_EQ(ProgressCounter, 8);
}

TEST(IsLetterIn, FirstCharacterInTheSetOrTheErrorDialog) {
  // Static so that the lambda below can reach it without a capture; it keeps its entries, hence
  // the clear in each case.
  static std::vector<std::pair<int, int>> errors;
  DialogProcs procs = HeadlessDialogProcs();
  procs.error = [](std::uint16_t number, std::uint16_t help) {
    errors.push_back({number, help});
    ExitKey = 13;
  };
  SetDialogProcs(procs);
  struct Case {
    const char* text;
    std::uint16_t message;
    bool accepted;
  } cases[] = {{"D", 9406, true},  {"DE", 9406, true}, {"Z", 9406, true},  {"", 9406, false},
               {"1", 9406, false}, {"d", 9406, false}, {"Ä", 9406, false}, {"", 0, false}};
  for (const Case& c : cases) {
    errors.clear();
    EXPECT_EQ(IsLetterIn(c.text, kDriveLetters, 7, c.message), c.accepted) << c.text;
    std::vector<std::pair<int, int>> want;
    // A refusal opens the dialog only when a message number is given: message 0 refuses silently,
    // and help number 7 is passed on unchanged.
    if (!c.accepted && c.message != 0) want.push_back({c.message, 7});
    EXPECT_EQ(errors, want) << c.text;
  }
}

TEST(SearchBackupFolders, FolderNamesInAnyCaseOnAtMostTenDrives) {
  TempDriveMap map("cdefghijklmnopq");
  namespace fs = std::filesystem;
  fs::create_directories(map.Host('e', "wsich-kolvad"));
  fs::create_directories(map.Host('d', "WSICH-KOLVAD"));
  fs::create_directories(map.Host('c', "WSICH-KOLVAD-ALT"));
  fs::create_directories(map.Host('f', "WKOLVAD/WSICH-KOLVAD"));  // not in the root
  SearchBackupFolders();
  EXPECT_EQ(BackupDriveCount, 2);
  // The list counts from 1 and follows the drive letters, though E's folder was made before D's.
  EXPECT_EQ(BackupDriveList[1], "D");
  EXPECT_EQ(BackupDriveList[2], "E");

  // Eleven more drives make 13 with D and E; the second search starts afresh and stops at ten,
  // which leaves out O, P and Q.
  for (char letter = 'g'; letter <= 'q'; ++letter)
    fs::create_directories(map.Host(letter, "WSICH-KOLVAD"));
  SearchBackupFolders();
  ASSERT_EQ(BackupDriveCount, 10);
  std::string letters;
  for (int i = 1; i <= 10; ++i) letters += BackupDriveList[static_cast<std::size_t>(i)].str();
  EXPECT_EQ(letters, "DEGHIJKLMN");
}

}  // namespace
}  // namespace kolva::test
