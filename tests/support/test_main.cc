// The main of every test program without windows: GoogleTest, with the system's globals reset
// before each test.
#include <gtest/gtest.h>

#include "support/system_reset.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new kolva::test::ResetBeforeEachTest);
  return RUN_ALL_TESTS();
}
