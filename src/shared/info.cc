// Unit info: the information dialog, and the text box, error and information dialogs on it.
#include "shared/info.h"

#include <memory>

#include "platform/text.h"
#include "platform/ui/colors.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"
#include "shared/dialogwindows.h"
#include "shared/signals.h"

namespace kolva {

// Builds the one dialog that serves plain text boxes, errors and information. Each window function
// creates a fresh Tinfofrm, sets its texts and enabled buttons, plays the alert and runs it
// modally. The OK and cancel handlers leave the outcome in ExitKey and set closingByButton_,
// without which FormCloseQuery refuses to close. HelpNumber must be set before the window runs,
// because the help button and F1 open the topic it holds at that moment.
Tinfofrm::Tinfofrm() : Form("Tinfofrm") {
  SetClientSize(588, 145);
  SetBorderIcons(ui::kNoBorderIcons);
  SetPosition(ui::FormPosition::kScreenCenter);
  SetFont("MS Sans Serif", 11);
  SetKeyPreview(true);

  Image1 = new ui::Picture(this, "Image1", QRect(0, 0, 65, 105));
  Image1->SetProportional(true);
  Image1->SetImage(DialogSymbol('i', ui::color::kNavy));
  Label1 = new ui::Label(this, "Label1", QRect(56, 16, 513, 57));
  Label1->SetAutoSize(false);
  Label1->SetFont("Arial", 15);
  Label1->SetWordWrap(true);
  Label1->SetLayout(ui::VAlign::kCenter);
  button_ok = new ui::Button(this, "button_ok", ui::ButtonKind::kOk, QRect(56, 96, 113, 33));
  button_ok->SetCaption("&OK");
  button_esc = new ui::Button(this, "button_esc", ui::ButtonKind::kCancel, QRect(224, 96, 113, 33));
  button_esc->SetCaption("&Abbrechen");
  button_Hilfe =
      new ui::Button(this, "button_Hilfe", ui::ButtonKind::kHelp, QRect(392, 96, 113, 33));
  SetTabOrder({button_ok, button_esc, button_Hilfe});

  button_ok->OnClick([this] { button_okClick(); });
  button_esc->OnClick([this] { button_escClick(); });
  button_Hilfe->OnClick([this] { button_HilfeClick(); });
}

// Unlike button_endeClick of the help window this does not call Close: the button's kind closes
// the dialog, and the flag set here lets that close through.
void Tinfofrm::button_okClick() {
  ExitKey = kExitKeyConfirmed;
  closingByButton_ = true;
}

void Tinfofrm::button_escClick() {
  ExitKey = kExitKeyCancelled;
  closingByButton_ = true;
}

void Tinfofrm::button_HilfeClick() {
  ShowHelp();
}

void Tinfofrm::FormActivate() {
  // The catalogue captions replace the design ones here; button_ok keeps its "&OK".
  button_esc->SetCaption(AcceleratedLabel(kCancelLabel));
  button_Hilfe->SetCaption(AcceleratedLabel(kHelpLabel));
  SetModalResult(ui::kMrNone);
}

// F1 opens the help, through the help button even while it is disabled. Key down and key up
// both: the release of an F1 that opened a window is released in that window.
void Tinfofrm::FormKeyDown(int& key, ui::ShiftState) {
  if (key != ui::kVkF1) return;
  // The key is cleared before the click, since the help window opens inside Click.
  key = 0;
  button_Hilfe->Click();
}

void Tinfofrm::FormKeyUp(int& key, ui::ShiftState shift) {
  FormKeyDown(key, shift);
}

// Without border icons the window has no close box: only its buttons end it.
void Tinfofrm::FormCloseQuery(bool& canClose) {
  // The permission is good for one query: it is handed over and cleared, so a later close needs a
  // button again.
  canClose = closingByButton_;
  closingByButton_ = false;
}

void ShowTextBoxWindow(std::string_view title, std::string_view message, std::uint16_t helpTopic) {
  HelpNumber = helpTopic;
  auto form = std::make_unique<Tinfofrm>();
  // With cancel disabled, OK is the way out and ExitKey ends as kExitKeyConfirmed.
  form->button_esc->SetEnabled(false);
  form->button_Hilfe->SetEnabled(HelpNumber != 0);
  form->SetCaption(title.substr(0, 40));
  // A longer message is cut, a shorter one passes whole: of 100 characters the last 20 are
  // dropped.
  form->Label1->SetText(message.substr(0, 80));
  AlertSound(true);
  form->ShowModal();
}

void ShowErrorWindow(std::uint16_t number, std::uint16_t helpTopic) {
  ShortText<80> text = ErrorText(number);
  HelpNumber = helpTopic;
  auto form = std::make_unique<Tinfofrm>();
  form->button_esc->SetEnabled(false);
  form->button_Hilfe->SetEnabled(helpTopic != 0);
  form->button_Hilfe->SetCaption(AcceleratedLabel(kHelpLabel));
  form->Label1->SetText(text);
  // Red and bold set an error apart from an information text, which ShowInfoWindow shows black and
  // plain on the same label.
  form->Label1->SetFontColor(ui::color::kRed);
  form->Label1->SetFontStyle({.bold = true});
  // The long signal plays to its end before the window opens: five tones of 300 ms hold it back
  // about 1.5 seconds when the signals are on.
  AlertSound(false);
  form->SetCaption(NumberedCaption(kErrorCaptionLabel, number));
  form->ShowModal();
}

void ShowInfoWindow(std::uint16_t number, std::uint16_t helpTopic, bool cancelAllowed) {
  ShortText<164> text = InfoText(number);
  HelpNumber = helpTopic;
  auto form = std::make_unique<Tinfofrm>();
  // When cancelling is allowed, the caller tells the two ways out by ExitKey: kExitKeyConfirmed
  // after OK, kExitKeyCancelled after cancel.
  form->button_esc->SetEnabled(cancelAllowed);
  form->button_Hilfe->SetEnabled(helpTopic != 0);
  form->SetCaption(NumberedCaption(kInfoCaptionLabel, number));
  form->Label1->SetFontColor(ui::color::kBlack);
  form->Label1->SetBold(false);
  form->Label1->SetText(text);
  AlertSound(false);
  form->ShowModal();
}

}  // namespace kolva
