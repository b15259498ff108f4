// The viewer tests: one application object on the offscreen platform for the in-process checks.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  auto* app = new QApplication(argc, argv);  // never destroyed: Qt's own caches are no test's leaks
  (void)app;
  int result = RUN_ALL_TESTS();
  std::fflush(nullptr);
  std::_Exit(result);
}
