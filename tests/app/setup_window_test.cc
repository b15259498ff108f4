// The setup's windows built in the test process, on the offscreen platform.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <memory>

#include "app/discovery.h"
#include "app/endebild.h"
#include "app/setupunit.h"
#include "app/setupzeiglws.h"

namespace kolva {
namespace {

TEST(Tsetupzeiglwsfrm, ListsTheFoundDrivesInAGroupOfTwentyPixelsEach) {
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

TEST(Tsetupfrm, DriveLetterPastedInLowerCaseIsHeldInUpperCase) {
  auto setupfrm = std::make_unique<Tsetupfrm>();
  QGuiApplication::clipboard()->setText(QStringLiteral("d"));
  setupfrm->Edit1->selectAll();
  setupfrm->Edit1->paste();
  EXPECT_EQ(setupfrm->Edit1->Text(), "D");
}

}  // namespace
}  // namespace kolva

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
