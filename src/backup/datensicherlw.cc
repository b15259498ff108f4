// Unit datensicherlw: the drive-letter dialog.
#include "backup/datensicherlw.h"

#include <memory>

#include "backup/backupdrive.h"
#include "backup/inputzeiglws.h"
#include "platform/io_result.h"
#include "platform/ui/colors.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"

namespace kolva {
namespace {

// Asks for the backup drive's letter and stores an accepted one in BackupDrive. On activation it
// searches the drives for the backup folder: a single hit is entered as a proposal, several open
// the drive choice first, and none leaves the field as it is. The outcome returns in ExitKey,
// which starts as cancelled and becomes 0 when OK accepts a letter.
constexpr std::uint16_t kDriveLabel = 9907;
constexpr std::uint16_t kCancelLabel = 9603;
constexpr std::uint16_t kNoLetterError = 9406;

}  // namespace

Tdatensicherlwfrm::Tdatensicherlwfrm() : Form("Tdatensicherlwfrm") {
  SetClientSize(366, 214);
  SetBorderIcons(ui::kNoBorderIcons);
  SetPosition(ui::FormPosition::kScreenCenter);
  SetFont("MS Sans Serif", 11);
  SetCaption("Sicherungslaufwerk");

  Label1 = new ui::Label(this, "Label1", QRect(209, 56, 48, 20));
  Label1->SetAutoSize(false);
  Label1->SetAlignment(ui::HAlign::kRight);
  Label1->SetLayout(ui::VAlign::kCenter);
  Label1->SetFont("MS Sans Serif", 16);
  Label1->SetFontColor(ui::color::kBlack);
  Edit1 = new ui::Edit(this, "Edit1", QRect(264, 56, 25, 25));
  Edit1->SetUpperCase(true);
  Edit1->SetMaxLength(1);
  Edit1->SetFont("Arial", 15);
  ok = new ui::Button(this, "ok", ui::ButtonKind::kOk, QRect(40, 128, 113, 33));
  ok->SetCaption("&OK");
  ok->OnClick([this] { okClick(); });
  abbrechen = new ui::Button(this, "abbrechen", ui::ButtonKind::kCancel, QRect(208, 128, 113, 33));
  abbrechen->OnClick([this] { abbrechenClick(); });
  // Comes last because FormCreate writes to the label, the edit field and the button created
  // above.
  FormCreate();
}

void Tdatensicherlwfrm::FormCreate() {
  Label1->SetText(LabelText(kDriveLabel).view());
  Edit1->SetText("");
  Text caption = "&";
  caption += LabelText(kCancelLabel);
  abbrechen->SetCaption(caption.view());
  ExitKey = kExitKeyCancelled;
}

void Tdatensicherlwfrm::FormActivate() {
  SetModalResult(ui::kMrNone);
  SearchBackupFolders();
  ClearIoResult();
  if (BackupDriveCount == 1) {
    Edit1->SetText(BackupDriveList[1].view());
  } else if (BackupDriveCount > 1) {
    Edit1->SetText("");
    auto choice = std::make_unique<Tinputzeiglwsfrm>(this);
    choice->ShowModal();
    choice.reset();
    // Index 0 means that no drive was chosen, and the field then stays empty. The upper bound
    // keeps the read within the positions the search has just filled.
    if (ChosenBackupDriveIndex >= 1 && ChosenBackupDriveIndex <= BackupDriveCount)
      Edit1->SetText(BackupDriveList[ChosenBackupDriveIndex].view());
  }
  Edit1->SetFocus();
}

void Tdatensicherlwfrm::okClick() {
  SetModalResult(ui::kMrNone);
  std::string letter = Edit1->Text();
  if (IsLetterIn(letter, kDriveLetters, 0, kNoLetterError)) {
    // IsLetterIn has passed the first character, so letter is not empty and letter[0] is A to Z.
    // After a cancel this line is not reached and the earlier drive stays.
    BackupDrive = letter[0];
    ExitKey = 0;
    accepted_ = true;
    Close();
  } else {
    Edit1->SetFocus();
  }
}

// The error dialog of a refused letter leaves ExitKey at its own value: Abbrechen sets it again.
void Tdatensicherlwfrm::abbrechenClick() {
  ExitKey = kExitKeyCancelled;
  Close();
}

void RunBackupDriveDialog() {
  auto dialog = std::make_unique<Tdatensicherlwfrm>();
  dialog->ShowModal();
  // accepted_ decides here, not ExitKey: after a refused letter ExitKey may hold the error
  // dialog's value, and a close that bypasses abbrechenClick would not reset it.
  if (!dialog->Accepted()) ExitKey = kExitKeyCancelled;
}

}  // namespace kolva
