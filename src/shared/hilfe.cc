// Unit hilfe: the help window and ShowHelp.
#include "shared/hilfe.h"

#include <memory>
#include <string>

#include "platform/text.h"
#include "platform/ui/colors.h"
#include "shared/catalogue.h"
#include "shared/dialogs.h"
#include "shared/dialogwindows.h"
#include "shared/utils.h"

namespace kolva {
namespace {

// Shows one help topic in a modal window that is built anew for each call. ShowHelpWindow takes
// the topic from HelpNumber, joins its ten catalogue lines into one text and hands HelpInsert to
// each lookup. The question and information dialogs set HelpNumber before they open, so their help
// buttons lead to the topic that belongs to them.
constexpr int kLinesPerTopic = 10;
constexpr std::size_t kHelpInsertMax = 20;

}  // namespace

Thilfefrm::Thilfefrm() : Form("Thilfefrm") {
  SetClientSize(633, 341);
  SetPosition(ui::FormPosition::kScreenCenter);
  SetFont("MS Sans Serif", 11);
  SetKeyPreview(true);
  SetCaption("Hilfe");

  Image1 = new ui::Picture(this, "Image1", QRect(0, 0, 65, 105));
  Image1->SetImage(DialogSymbol('?', ui::color::kNavy));
  StaticText1 = new ui::StaticText(this, "StaticText1", QRect(8, 72, 601, 201));
  StaticText1->SetAutoSize(false);
  StaticText1->SetFont("Lucida Console", 13);
  button_ende =
      new ui::Button(this, "button_ende", ui::ButtonKind::kClose, QRect(264, 296, 113, 33));

  button_ende->OnClick([this] { button_endeClick(); });
}

void Thilfefrm::button_endeClick() {
  Close();
}

void Thilfefrm::FormActivate() {
  // The catalogue caption is set on activation, not in the constructor.
  button_ende->SetCaption(AcceleratedLabel(kCloseLabel));
}

void ShowHelpWindow() {
  // The general topic is written back to HelpNumber, so it stays selected after the window has
  // closed.
  if (HelpNumber == 0) HelpNumber = kGeneralHelpTopic;
  auto form = std::make_unique<Thilfefrm>();
  Text caption = LabelText(kHelpLabel);
  caption += " (";
  caption += NumberText(HelpNumber, 0);
  caption += ")";
  form->SetCaption(caption);
  form->SetColor(QColor(192, 220, 192));
  // Lines 10 t .. 10 t + 9 of topic t; a missing line is an empty line.
  std::string text;
  for (int line = 0; line < kLinesPerTopic; ++line) {
    // Topic 965 reads texts 9650 to 9659. Topics up to 6552 keep all ten numbers within 16 bits.
    auto number = static_cast<std::uint16_t>(HelpNumber * kLinesPerTopic + line);
    text += GetText('H', number, HelpInsert.view().substr(0, kHelpInsertMax)).view();
    // An empty line gets its carriage return too, so the lines after a missing text keep their
    // places.
    text += '\r';
  }
  form->StaticText1->SetText(text);
  form->ShowModal();
}

}  // namespace kolva
