// Unit inputzeiglws: the drive-choice dialog.
#include "backup/inputzeiglws.h"

#include <algorithm>
#include <string>

#include "backup/backupdrive.h"
#include "backup/backupset.h"
#include "platform/cp1252_literal.h"
#include "shared/utils.h"

namespace kolva {
namespace {

constexpr int kItemHeight = 20;
constexpr int kGroupFrameHeight = 32;
constexpr int kClientHeight = 315;
constexpr int kGroupTop = 88;
constexpr int kGroupTopHighest = 75;  // below Label3
constexpr int kButtonTop = 256;
constexpr int kGap = 8;

}  // namespace

Tinputzeiglwsfrm::Tinputzeiglwsfrm(ui::Form* owner) : ui::Form("Tinputzeiglwsfrm", owner) {
  SetClientSize(478, 315);
  SetBorderIcons(ui::kNoBorderIcons);
  SetPosition(ui::FormPosition::kScreenCenter);
  SetFont("MS Sans Serif", 11);
  SetCaption("");

  Label1 = new ui::Label(this, "Label1", QRect(20, 16, 437, 25));
  Label1->SetAutoSize(false);
  Label1->SetLayout(ui::VAlign::kCenter);
  Label1->SetFont("Arial", 15);
  button_ok =
      new ui::Button(this, "button_ok", ui::ButtonKind::kClose, QRect(128, kButtonTop, 113, 33));
  button_ok->SetEnabled(false);
  button_ok->OnClick([this] { button_okClick(); });
  RadioGroup1 = new ui::RadioGroup(this, "RadioGroup1", QRect(96, kGroupTop, 185, 105));
  RadioGroup1->SetCaption("Laufwerke");
  RadioGroup1->OnClick([this] { RadioGroup1Click(); });
  // Designed 333 wide for Arial; the host's sans font is wider and would cut the text.
  Label3 = new ui::Label(this, "Label3", QRect(20, 48, 437, 25));
  Label3->SetAutoSize(false);
  Label3->SetLayout(ui::VAlign::kCenter);
  Label3->SetFont("Arial", 15);
  Label3->SetText("Bitte wählen Sie das entsprechende Laufwerk aus"_cp);
}

void Tinputzeiglwsfrm::FormActivate() {
  SetModalResult(ui::kMrNone);
  ChosenBackupDriveIndex = 0;
  std::string found(kBackupFolder.substr(1));
  found += " auf verschiedenen Laufwerken gefunden";
  Label1->SetText(found);
  // Seven or more items would reach the Close button below the group, and ten the window's bottom:
  // the group then starts as high as the texts above allow and the button stands right of it.
  int height = BackupDriveCount * kItemHeight + kGroupFrameHeight;
  if (kGroupTop + height > kButtonTop - kGap) {
    RadioGroup1->move(RadioGroup1->x(), std::max(kGroupTopHighest, kClientHeight - kGap - height));
    button_ok->move(RadioGroup1->x() + RadioGroup1->width() + 2 * kGap, button_ok->y());
  }
  RadioGroup1->SetHeight(height);
  for (int i = 1; i <= BackupDriveCount; ++i) {
    Text item = BackupDriveList[static_cast<std::size_t>(i)];
    item += Blanks(3);
    RadioGroup1->AddItem(item.view());
  }
}

void Tinputzeiglwsfrm::FormCloseQuery(bool& canClose) {
  canClose = ChosenBackupDriveIndex != 0;
}

void Tinputzeiglwsfrm::RadioGroup1Click() {
  // The first radio item has index 0 and stands for drive 1 of the list, hence the + 1.
  ChosenBackupDriveIndex = static_cast<std::uint8_t>(RadioGroup1->ItemIndex() + 1);
  button_ok->SetEnabled(true);
}

void Tinputzeiglwsfrm::button_okClick() {
  Close();
}

}  // namespace kolva
