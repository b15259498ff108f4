// The reset between tests: the window layer's and the setup application's globals are back at their
// start-up values.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/discovery.h"
#include "app/endebild.h"
#include "platform/ui/screen.h"
#include "support/system_reset.h"

namespace kolva::test {
namespace {

TEST(ResetSystemState, BringsTheWindowLayerAndTheSetupBackToTheirStartState) {
  ui::SetWorkArea(640, 480);
  ui::SetScreenCursor(ui::ScreenCursor::kHourglass);
  ui::SetApplicationTitle("KOLVA-Setup");
  FoundDriveCount = 2;
  FoundDrives[1] = "C";
  ChosenDriveIndex = 1;
  ScreenChecked = true;
  WideScreen = true;

  ResetSystemState();

  EXPECT_NE(ui::WorkArea(), QRect(0, 0, 640, 480));
  EXPECT_EQ(ui::CurrentScreenCursor(), ui::ScreenCursor::kArrow);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(ui::ApplicationTitle(), "");
  EXPECT_EQ(FoundDriveCount, 0);
  EXPECT_TRUE(FoundDrives[1].empty());
  EXPECT_EQ(ChosenDriveIndex, 0);
  EXPECT_FALSE(ScreenChecked);
  EXPECT_FALSE(WideScreen);
}

}  // namespace
}  // namespace kolva::test
