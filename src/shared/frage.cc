// Unit frage: the question dialog and AskQuestion.
#include "shared/frage.h"

#include <memory>

#include "platform/text.h"
#include "platform/ui/colors.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"
#include "shared/dialogwindows.h"
#include "shared/signals.h"

namespace kolva {

Tfragefrm::Tfragefrm() : Form("Tfragefrm") {
  SetClientSize(621, 131);
  SetBorderIcons(ui::kNoBorderIcons);
  SetPosition(ui::FormPosition::kScreenCenter);
  SetFont("MS Sans Serif", 11);
  SetKeyPreview(true);
  SetCaption("Frage");

  Label1 = new ui::Label(this, "Label1", QRect(56, 16, 537, 49));
  Label1->SetAutoSize(false);
  Label1->SetFont("Arial", 15);
  Label1->SetWordWrap(true);
  Label1->SetLayout(ui::VAlign::kCenter);
  Image1 = new ui::Picture(this, "Image1", QRect(0, 0, 65, 105));
  Image1->SetImage(DialogSymbol('?', ui::color::kGreen));
  button_ja = new ui::Button(this, "button_ja", ui::ButtonKind::kOk, QRect(32, 88, 113, 33));
  button_ja->SetCaption("&OK");
  button_nein = new ui::Button(this, "button_nein", ui::ButtonKind::kNo, QRect(176, 88, 113, 33));
  button_esc = new ui::Button(this, "button_esc", ui::ButtonKind::kCancel, QRect(320, 88, 113, 33));
  button_esc->SetCaption("&Abbrechen");
  button_Hilfe =
      new ui::Button(this, "button_Hilfe", ui::ButtonKind::kHelp, QRect(464, 88, 113, 33));
  SetTabOrder({button_ja, button_nein, button_esc, button_Hilfe});

  button_ja->OnClick([this] { button_jaClick(); });
  button_nein->OnClick([this] { button_neinClick(); });
  button_esc->OnClick([this] { button_escClick(); });
  button_Hilfe->OnClick([this] { button_HilfeClick(); });
}

void Tfragefrm::button_jaClick() {
  AnswerYes = 1;
  ExitKey = kExitKeyAnswered;
  closingByButton_ = true;
}

void Tfragefrm::button_neinClick() {
  AnswerYes = 0;
  ExitKey = kExitKeyAnswered;
  closingByButton_ = true;
  Close();
}

void Tfragefrm::button_escClick() {
  AnswerYes = 0;
  ExitKey = kExitKeyCancelled;
  closingByButton_ = true;
  Close();
}

void Tfragefrm::button_HilfeClick() {
  ShowHelp();
}

// The preset answer decides where the focus starts, so that Enter takes it.
void Tfragefrm::FormActivate() {
  if (AnswerYes != 0)
    button_ja->SetFocus();
  else
    button_nein->SetFocus();
}

// F1 opens the help, through the help button even while it is disabled. Key down and key up
// both: the release of an F1 that opened a window is released in that window.
void Tfragefrm::FormKeyDown(int& key, ui::ShiftState) {
  if (key != ui::kVkF1) return;
  key = 0;
  button_Hilfe->Click();
}

void Tfragefrm::FormKeyUp(int& key, ui::ShiftState shift) {
  FormKeyDown(key, shift);
}

// Without border icons the window has no close box: only its buttons end it.
void Tfragefrm::FormCloseQuery(bool& canClose) {
  canClose = closingByButton_;
  closingByButton_ = false;
}

void AskQuestionWindow(std::uint16_t number, std::uint16_t helpTopic, bool presetYes,
                       bool cancelAllowed) {
  AnswerYes = presetYes ? 1 : 0;
  ShortText<164> text = QuestionText(number);
  text += "?";
  HelpNumber = helpTopic;
  auto form = std::make_unique<Tfragefrm>();
  form->button_ja->SetCaption(AcceleratedLabel(kYesLabel));
  form->button_nein->SetCaption(AcceleratedLabel(kNoLabel));
  form->button_esc->SetCaption(AcceleratedLabel(kCancelLabel));
  form->button_Hilfe->SetCaption(AcceleratedLabel(kHelpLabel));
  form->button_esc->SetEnabled(cancelAllowed);
  form->button_Hilfe->SetEnabled(helpTopic != 0);
  form->SetCaption(NumberedCaption(kQuestionCaptionLabel, number));
  form->Label1->SetText(text);
  AlertSound(false);
  form->ShowModal();
}

}  // namespace kolva
