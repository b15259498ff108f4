// Tsetupzeiglwsfrm: 416 x 315, no system menu and no close box; a choice enables the Close button.
#include "app/setupzeiglws.h"

#include <algorithm>

#include "app/discovery.h"
#include "platform/cp1252_literal.h"

namespace kolva {

Tsetupzeiglwsfrm::Tsetupzeiglwsfrm(ui::Form* owner) : ui::Form("Tsetupzeiglwsfrm", owner) {
  SetClientSize(416, 315);
  SetBorderIcons(ui::kNoBorderIcons);
  SetPosition(ui::FormPosition::kScreenCenter);
  SetFont("Arial", 15);
  SetCaption("Laufwerksauswahl"_cp);

  Label1 = new ui::Label(this, "Label1", QRect(24, 16, 368, 20));
  Label1->SetFont("Arial", 15);
  Label3 = new ui::Label(this, "Label3", QRect(24, 44, 368, 20));
  Label3->SetFont("Arial", 15);
  Label3->SetText("Bitte wählen Sie das entsprechende Laufwerk aus"_cp);
  RadioGroup1 = new ui::RadioGroup(this, "RadioGroup1", QRect(24, 80, 185, 52));
  RadioGroup1->SetFont("Arial", 15);
  RadioGroup1->SetCaption("Laufwerke");
  RadioGroup1->OnClick([this] { RadioGroup1Click(); });
  // Right of the group, level with the bottom: ten items (232 pixels) and the button stand clear
  // of each other.
  button_ok = new ui::Button(this, "button_ok", ui::ButtonKind::kClose, QRect(276, 264, 116, 32));
  button_ok->SetCaption("S&chließen"_cp);
  button_ok->SetEnabled(false);
  button_ok->OnClick([this] { button_okClick(); });
}

void Tsetupzeiglwsfrm::FormActivate() {
  ChosenDriveIndex = 0;
  Label1->SetText("WKOLVAD auf verschiedenen Laufwerken gefunden");
  int height = FoundDriveCount * 20 + 32;
  // Ten items reach below the designed top's room: the group then starts higher.
  RadioGroup1->move(RadioGroup1->x(), std::min(80, 315 - 8 - height));
  RadioGroup1->SetHeight(height);
  for (int i = 1; i <= FoundDriveCount; ++i)
    RadioGroup1->AddItem(FoundDrives[static_cast<std::size_t>(i)].str() + "   ");
}

void Tsetupzeiglwsfrm::FormCloseQuery(bool& canClose) {
  canClose = ChosenDriveIndex != 0;
}

void Tsetupzeiglwsfrm::RadioGroup1Click() {
  // ItemIndex counts from 0, FoundDrives from 1: a click on the second entry stores 2.
  ChosenDriveIndex = static_cast<std::uint8_t>(RadioGroup1->ItemIndex() + 1);
  button_ok->SetEnabled(true);
}

void Tsetupzeiglwsfrm::button_okClick() {
  Close();
}

}  // namespace kolva
