// The setup's windows built in the test process, on the offscreen platform.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>
#include <memory>
#include <string>

#include "app/discovery.h"
#include "app/endebild.h"
#include "app/frame.h"
#include "app/setupunit.h"
#include "app/setupzeiglws.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "shared/catalogue_file.h"
#include "shared/fatal.h"
#include "shared/globals.h"
#include "support/temp_drive_map.h"
#include "support/window_test.h"

namespace kolva {
namespace {

class TsetupzeiglwsfrmTest : public test::WindowTest {};

TEST_F(TsetupzeiglwsfrmTest, ListsTheFoundDrivesInAGroupOfTwentyPixelsEach) {
  FoundDriveCount = 2;
  FoundDrives[1] = "C";
  FoundDrives[2] = "E";
  auto dialog = std::make_unique<Tsetupzeiglwsfrm>(nullptr);
  dialog->FormActivate();
  EXPECT_EQ(dialog->RadioGroup1->height(), 2 * 20 + 32);
  ASSERT_EQ(dialog->RadioGroup1->ItemCount(), 2);
  EXPECT_EQ(dialog->RadioGroup1->Item(0), "C   ");
  EXPECT_EQ(dialog->RadioGroup1->Item(1), "E   ");
  EXPECT_EQ(ChosenDriveIndex, 0);
  EXPECT_FALSE(dialog->button_ok->isEnabled());
  bool canClose = true;
  dialog->FormCloseQuery(canClose);
  EXPECT_FALSE(canClose);

  dialog->RadioGroup1->Choose(1);
  EXPECT_EQ(ChosenDriveIndex, 2);
  EXPECT_TRUE(dialog->button_ok->isEnabled());
  dialog->FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
}

// However many installations are found, up to ten, the group lies inside the window and clear of
// the Close button.
TEST_F(TsetupzeiglwsfrmTest, TenDrivesAndTheCloseButtonStandClearOfEachOther) {
  for (int count = 1; count <= 10; ++count) {
    SCOPED_TRACE(count);
    FoundDriveCount = static_cast<std::uint8_t>(count);
    for (int i = 1; i <= count; ++i)
      FoundDrives[static_cast<std::size_t>(i)] = std::string(1, static_cast<char>('C' + i));
    auto dialog = std::make_unique<Tsetupzeiglwsfrm>(nullptr);
    dialog->FormActivate();
    QRect group = dialog->RadioGroup1->geometry();
    EXPECT_EQ(group.height(), count * 20 + 32);
    EXPECT_TRUE(dialog->rect().contains(group)) << group.y() << " " << group.bottom();
    EXPECT_FALSE(group.intersects(dialog->button_ok->geometry()));
    EXPECT_TRUE(dialog->rect().contains(dialog->button_ok->geometry()));
  }
}

class TsetupfrmTest : public test::WindowTest {};

TEST_F(TsetupfrmTest, DriveLetterPastedInLowerCaseIsHeldInUpperCase) {
  auto setupfrm = std::make_unique<Tsetupfrm>();
  QGuiApplication::clipboard()->setText(QStringLiteral("d"));
  setupfrm->Edit1->selectAll();
  setupfrm->Edit1->paste();
  EXPECT_EQ(setupfrm->Edit1->Text(), "D");
}

int handlerRuns = 0;
void CountingHandler() {
  ++handlerRuns;
}

// The program frame on drive C with the product folder and a small catalogue.
class ProgramFrame : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string bytes;
    std::size_t line = 0;
    std::string reason;
    ASSERT_TRUE(CompileCatalogueSource(
        "E 9603 Dateifehler\nF 1 f\nH 10 h\nI 1 i\nK 1 k\nT 9610 Ende\nT 9929 Fehler\nU 1 u\n",
        bytes, &line, &reason))
        << reason;
    map_.Put('c', "WKOLVAD/TDB/text.txt", bytes);
  }
  test::TempDriveMap map_;
};

// The frame started twice registers its exit handler once. A fatal stop runs it, then ends
// through the normal termination path, which runs it as the registered exit procedure; the normal
// termination runs it once; EndProgram ends at once without it.
TEST_F(ProgramFrame, EachEndRunsTheExitHandlerItsOwnNumberOfTimes) {
  const struct {
    const char* what;
    void (*end)();
    int status;
    const char* report;
  } ends[] = {
      {"fatal stop", [] { FatalIoError(1, 2); }, 1, "handler ran 2 times, status 1"},
      {"normal termination", [] { ExitProgram(0); }, 0, "handler ran 1 times, status 0"},
      {"EndProgram", [] { EndProgram("Titel"); }, 0, "handler ran 0 times, status 0"},
  };
  for (const auto& e : ends) {
    SCOPED_TRACE(e.what);
    EXPECT_EXIT(
        {
          SetFastClock(true);
          StartProgramFrame(CountingHandler);
          StartProgramFrame(CountingHandler);
          if (!RunOk) std::fputs("the frame did not start\n", stderr);
          AddExitHook([](int status) {
            std::fprintf(stderr, "handler ran %d times, status %d\n", handlerRuns, status);
          });
          e.end();
        },
        ::testing::ExitedWithCode(e.status), e.report);
  }
}

}  // namespace
}  // namespace kolva
