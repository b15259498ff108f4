// Window tests in process: the fixture that finds every window closed after each test, and the
// driver that acts for the user each time a window waits.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/form.h"

namespace kolva::test {

// After each test no window of the layer is shown and no top-level widget is visible; what is left
// open fails the test and is hidden, so the next test starts without it.
class WindowTest : public ::testing::Test {
 protected:
  void TearDown() override;
};

// Acts for the user in process: each time a window waits, the next action runs on it; a window
// that waits when no action is left fails the test and is cancelled. The window layer's hooks are
// the driver's for its life.
class WindowDriver {
 public:
  using Action = std::function<void(ui::Form&)>;
  explicit WindowDriver(std::vector<Action> actions);
  ~WindowDriver();
  WindowDriver(const WindowDriver&) = delete;
  WindowDriver& operator=(const WindowDriver&) = delete;

  // Every action was taken.
  bool Done() const { return next_ == actions_.size(); }
  // The class names of the windows that waited, in order.
  const std::vector<std::string>& Waited() const { return waited_; }

 private:
  std::vector<Action> actions_;
  std::size_t next_ = 0;
  std::vector<std::string> waited_;
};

}  // namespace kolva::test
