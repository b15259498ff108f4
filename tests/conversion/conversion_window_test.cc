// The conversion window in process on the offscreen platform: it converts once from its timer, and
// the window system cannot end it before the conversion has run.
// The Qt-free fixture first: Qt's keyword macros (slots) would rewrite the engine's fields.
#include "conversion_fixture.h"

#include <gtest/gtest.h>

#include "conversion/umsetzrout.h"
#include "platform/clock.h"
#include "platform/ui/form.h"
#include "shared/globals.h"
#include "support/master_layout.h"

namespace kolva::test {
namespace {

class ConversionWindow : public ConversionTest {
 protected:
  void SetUp() override {
    ConversionTest::SetUp();
    SetFastClock(true);
  }
  void TearDown() override {
    ui::SetFormHooks({});
    SetFastClock(false);
  }
};

TEST_F(ConversionWindow, CloseRequestBeforeTheTimerIsRefusedUntilTheDataIsConverted) {
  PutInstallation("4.3", {{.namePart1 = "Weber", .key2 = "A001"}}, {});
  RunOk = false;
  // The window system asks the window to close as soon as it shows, before its timer fires.
  int closeRequests = 0;
  ui::FormHooks hooks;
  hooks.shown = [&](ui::Form& f) {
    if (f.ClassName() != "Tumsetzroutfrm") return;
    ++closeRequests;
    f.CloseByWindowSystem();
  };
  ui::SetFormHooks(hooks);

  RunConversionWindow(nullptr);

  EXPECT_EQ(closeRequests, 1);
  EXPECT_TRUE(RunOk);
  EXPECT_EQ(Get(Mit("stamm.dat")).substr(kMasterVersionAt, kMasterVersionBytes), "\0044.71");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&StoredMember(1)[273]), 10), "Weber Anna");
}

}  // namespace
}  // namespace kolva::test
