// The system's globals back at their start-up values before every test.
//
// ResetSystemState() runs each registered reset step. The platform layer's step is built in; every
// other layer's step sits in its own support target (kolva_test_support_<layer>), which is linked
// whole into each test program that links that target, so a program resets exactly the layers it
// holds. The test mains call ResetSystemState() before every test.
//
// A layer that adds a global adds its reset to the layer's reset_<layer>.cc; a new layer adds a
// reset_<layer>.cc with one ResetStep and a kolva_test_reset() line in support/CMakeLists.txt.
#pragma once

#include <gtest/gtest.h>

namespace kolva::test {

void ResetSystemState();

// Registers a layer's reset at start-up: `const ResetStep kStep(ResetSharedState);`.
class ResetStep {
 public:
  explicit ResetStep(void (*reset)());
};

// The listener the test mains install: ResetSystemState() as each test starts.
class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { ResetSystemState(); }
};

}  // namespace kolva::test
