// The setup's windows built in the test process, on the offscreen platform.
#include <gtest/gtest.h>

#include <memory>

#include "app/discovery.h"
#include "app/endebild.h"
#include "app/setupzeiglws.h"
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

}  // namespace
}  // namespace kolva
