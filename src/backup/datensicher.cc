// Unit datensicher: the restore window and OpenBackupWindow.
#include "backup/datensicher.h"

#include <memory>

#include "backup/backupdrive.h"
#include "backup/datensicherlw.h"
#include "platform/io_result.h"
#include "platform/ui/colors.h"
#include "shared/catalogue.h"
#include "shared/globals.h"

namespace kolva {
namespace {

// Shows a progress window around one job, by default the restore. OpenBackupWindow sets the shared
// title and drive and shows the window modally; activation starts a timer, and its first tick runs
// the job, then permits closing and closes the window. While the window exists, progress reports
// go to its bar and label.
constexpr int kStartDelayMs = 10;
constexpr std::uint16_t kRestoreRunningLabel = 9601;
constexpr int kFullPercent = 100;

}  // namespace

Tdatensicherfrm::Tdatensicherfrm(Job job) : Form("Tdatensicherfrm"), job_(job) {
  SetClientSize(549, 231);
  SetBorderIcons(ui::kNoBorderIcons);
  SetPosition(ui::FormPosition::kScreenCenter);
  SetFont("Arial", 11);

  ProgressBar1 = new ui::ProgressBar(this, "ProgressBar1", QRect(16, 104, 520, 33));
  ProgressBar1->SetRange(0, kFullPercent);
  Timer1 = new ui::Timer(this, "Timer1", kStartDelayMs, false);
  Timer1->OnTimer([this] { Timer1Timer(); });
  Label1 = new ui::Label(this, "Label1", QRect(20, 72, 420, 17));
  Label1->SetFont("Arial", 15);
  Label1->SetFontColor(ui::color::kNavy);
  Label2 = new ui::Label(this, "Label2", QRect(20, 152, 120, 17));
  Label2->SetFont("Arial", 15);
  Label2->SetFontColor(ui::color::kNavy);

  // The text follows from the percentage alone, which changes a hundred times a restore: the label
  // is laid out again only then, not for every record.
  displayBefore_ = SetProgressDisplay([this](std::int32_t percent, std::string_view text) {
    ProgressBar1->SetPosition(percent);
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    Label2->SetText(text);
  });
}

Tdatensicherfrm::~Tdatensicherfrm() {
  SetProgressDisplay(std::move(displayBefore_));
}

void Tdatensicherfrm::FormActivate() {
  SetCaption(WindowTitle.view());
  ClearIoResult();
  Timer1->SetEnabled(true);
}

// The window ends only when its job has returned: a close request before the job has run would
// leave RunOk as the caller had it.
void Tdatensicherfrm::FormCloseQuery(bool& canClose) {
  canClose = jobReturned_;
}

void Tdatensicherfrm::Timer1Timer() {
  // Switched off before the job starts, so that a further tick during a long job cannot start it
  // again.
  Timer1->SetEnabled(false);
  Label1->SetText(LabelText(kRestoreRunningLabel).view());
  job_();
  // Must precede Close: until it is set, FormCloseQuery refuses the request.
  jobReturned_ = true;
  SetModalResult(ui::kMrCancel);
  Close();
}

void OpenBackupWindow(std::uint16_t titleNumber, char driveLetter) {
  // Set before the window is shown, because FormActivate takes its caption from WindowTitle.
  WindowTitle = TitleText(titleNumber);
  BackupDrive = driveLetter;
  auto window = std::make_unique<Tdatensicherfrm>();
  window->ShowModal();
}

void InstallBackupWindows() {
  SetBackupDriveDialog(RunBackupDriveDialog);
}

}  // namespace kolva
