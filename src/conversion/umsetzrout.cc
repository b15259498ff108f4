// Tumsetzroutfrm: the conversion window.
#include "conversion/umsetzrout.h"

#include <memory>

#include "conversion/version_steps.h"
#include "platform/ui/colors.h"
#include "platform/ui/messagebox.h"

namespace kolva {

// Shows a waiting notice and runs the conversion from a timer, so the work starts once the modal
// window handles events. The timer handler converts, marks the window as done and closes it; until
// then the close query refuses.
Tumsetzroutfrm::Tumsetzroutfrm(ui::Form* owner) : ui::Form("Tumsetzroutfrm", owner) {
  SetClientSize(536, 348);
  SetCaption("");
  SetBorderIcons(ui::kMinimize | ui::kMaximize);
  SetColor(ui::color::kNavy);
  SetFont("MS Sans Serif", 11);
  SetPosition(ui::FormPosition::kScreenCenter);

  Label1 = new ui::Label(this, "Label1", QRect(56, 136, 335, 48));
  Label1->SetWordWrap(true);
  Label1->SetAlignment(ui::HAlign::kCenter);
  Label1->SetLayout(ui::VAlign::kCenter);
  Label1->SetFont("Arial", 21);
  Label1->SetFontColor(ui::color::kYellow);
  Label1->SetText("KOLVA wird auf die aktuelle Version umgesetzt, bitte haben Sie Geduld.");

  Timer1 = new ui::Timer(this, "Timer1", 100, true);
  Timer1->OnTimer([this] { Timer1Timer(); });
}

void Tumsetzroutfrm::Timer1Timer() {
  // Stopped first, because a message box shown during the conversion handles events too and could
  // let the timer start a second run.
  Timer1->SetEnabled(false);
  ConversionHooks hooks;
  hooks.showMessage = [](std::string_view text) { ui::ShowMessage(text); };
  RunConversion(hooks);
  // Must precede Close, whose query would otherwise refuse.
  converted_ = true;
  SetModalResult(ui::kMrCancel);
  Close();
}

void Tumsetzroutfrm::FormCloseQuery(bool& canClose) {
  canClose = converted_;
}

void RunConversionWindow(ui::Form* owner) {
  auto form = std::make_unique<Tumsetzroutfrm>(owner);
  form->ShowModal();
}

}  // namespace kolva
