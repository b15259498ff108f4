// The main of every test program with windows: one application object on Qt's offscreen platform
// for the whole run, and the system's globals reset before each test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/application.h"
#include "support/system_reset.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);  // a window test never opens a real window
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new kolva::test::ResetBeforeEachTest);
  kolva::ui::ChooseEventDispatcher();        // the dispatcher the programs run with
  auto* app = new QApplication(argc, argv);  // never destroyed: Qt's own caches are no test's leaks
  (void)app;
  int result = RUN_ALL_TESTS();
  std::fflush(nullptr);
  std::_Exit(result);
}
