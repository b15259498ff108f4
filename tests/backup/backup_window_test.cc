// The restore window in process on the offscreen platform: its progress display, its job run once
// from the timer after activation, and no way out before the job has returned.
#include <gtest/gtest.h>

#include <QPoint>
#include <memory>
#include <string>

#include "backup/backupdrive.h"
#include "backup/datensicher.h"
#include "backup/inputzeiglws.h"
#include "backup/progress.h"
#include "platform/clock.h"
#include "platform/ui/screen.h"
#include "shared/catalogue.h"
#include "shared/globals.h"
#include "support/shared_fixture.h"
#include "support/temp_drive_map.h"
#include "support/window_test.h"

namespace kolva::test {
namespace {

constexpr char kSource[] =
    "E 1 e\n"
    "F 1 f\n"
    "H 10 h\n"
    "I 1 i\n"
    "K 1 k\n"
    "T 9601 Die Daten werden zurückgespielt. Bitte warten ...\n"
    "U 2300 Daten zurückspielen\n";

// What the job saw of its window while it ran.
struct JobView {
  int runs = 0;
  bool windowShown = false;
  std::string caption;
  std::string label1;
};
JobView g_view;
Tdatensicherfrm* g_window = nullptr;

void RecordingJob() {
  ++g_view.runs;
  g_view.windowShown = g_window && g_window->isVisible() && g_window->IsModalShowing();
  g_view.caption = g_window ? g_window->Caption() : "";
  g_view.label1 = g_window ? g_window->Label1->Text() : "";
  // The steps of a job: the window shows them.
  ProgressCounter = 0;
  ProgressDivisor = 3;
  for (int i = 0; i < 7; ++i) ProgressStep(false);
  RunOk = true;
}

class RestoreWindow : public WindowTest {
 protected:
  void SetUp() override {
    SetFastClock(true);
    ui::SetWorkArea(1024, 738);
    PutCatalogueSource(map_.dir(), kSource);
    LoadCatalogue("\\WKOLVAD\\TDB");
    ASSERT_TRUE(CatalogueOk);
    g_view = {};
  }

  TempDriveMap map_{"c"};
};

TEST_F(RestoreWindow, ProgressStepsShowOnTheBarAndTheLabel) {
  auto window = std::make_unique<Tdatensicherfrm>(RecordingJob);
  ProgressCounter = 0;
  ProgressDivisor = 3;
  // The label shows the first step's percentage, and each later one as it changes.
  ProgressStep(false);
  EXPECT_EQ(window->Label2->Text(), "   0 % eingelesen");
  for (int i = 1; i < 7; ++i) ProgressStep(false);
  EXPECT_EQ(window->ProgressBar1->Position(), 2);
  EXPECT_EQ(window->Label2->Text(), "   2 % eingelesen");
  for (int i = 0; i < 400; ++i) ProgressStep(false);
  EXPECT_EQ(window->ProgressBar1->Position(), 100);
  EXPECT_EQ(window->Label2->Text(), " 100 % eingelesen");
  window.reset();
  ProgressStep(true);  // no window: nothing to show, and nothing is touched
  EXPECT_EQ(ProgressPercent, 100);
}

TEST_F(RestoreWindow, JobRunsOnceFromTheTimerInTheCentredWindow) {
  WindowTitle = TitleText(2300);
  RunOk = false;
  auto window = std::make_unique<Tdatensicherfrm>(RecordingJob);
  g_window = window.get();
  // A close request as soon as the window shows: refused until the job has returned.
  int closeRequests = 0;
  ui::FormHooks hooks;
  hooks.shown = [&](ui::Form& f) {
    if (&f != g_window) return;
    ++closeRequests;
    f.CloseByWindowSystem();
  };
  ui::SetFormHooks(hooks);
  window->ShowModal();
  g_window = nullptr;
  EXPECT_EQ(closeRequests, 1);
  EXPECT_EQ(g_view.runs, 1);
  EXPECT_TRUE(g_view.windowShown);
  EXPECT_EQ(g_view.caption,
            "Daten zur\xFC"
            "ckspielen");
  EXPECT_EQ(g_view.label1,
            "Die Daten werden zur\xFC"
            "ckgespielt. Bitte warten ...");
  EXPECT_TRUE(RunOk);
  EXPECT_FALSE(window->Timer1->Enabled());
  EXPECT_EQ(window->pos(), QPoint((1024 - 549) / 2, (738 - 231) / 2));
  EXPECT_EQ(window->Label2->Text(), "   2 % eingelesen");
}

// The drive-choice dialog keeps the designed places while the group leaves room for the Close
// button; with more drives the group starts higher and the button stands beside it, so up to ten
// items and the button stand clear of each other inside the window.
class DriveChoice : public WindowTest {};

TEST_F(DriveChoice, TenDrivesAndTheCloseButtonStandClearOfEachOther) {
  for (int count = 2; count <= 10; ++count) {
    SCOPED_TRACE(count);
    BackupDriveCount = static_cast<std::uint8_t>(count);
    for (int i = 1; i <= count; ++i)
      BackupDriveList[static_cast<std::size_t>(i)] = std::string(1, static_cast<char>('C' + i));
    auto dialog = std::make_unique<Tinputzeiglwsfrm>(nullptr);
    dialog->FormActivate();
    QRect group = dialog->RadioGroup1->geometry();
    QRect button = dialog->button_ok->geometry();
    EXPECT_EQ(group.height(), count * 20 + 32);
    EXPECT_TRUE(dialog->rect().contains(group)) << group.y() << " " << group.bottom();
    EXPECT_FALSE(group.intersects(button));
    EXPECT_TRUE(dialog->rect().contains(button));
    EXPECT_GE(group.top(), dialog->Label3->geometry().bottom());
    if (count <= 6) {
      EXPECT_EQ(group.topLeft(), QPoint(96, 88));
      EXPECT_EQ(button.topLeft(), QPoint(128, 256));
    }
  }
}

}  // namespace
}  // namespace kolva::test
