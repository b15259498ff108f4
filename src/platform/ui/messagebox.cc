// The plain message box.
#include "platform/ui/messagebox.h"

#include <QFontMetrics>
#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/qtext.h"
#include "platform/ui/screen.h"

namespace kolva::ui {
namespace {

// Measures the wrapped text first and derives the window, label and button sizes from it, all in
// the constructor, so that ShowMessage only has to run the finished form modally.
class MessageForm : public Form {
 public:
  explicit MessageForm(std::string_view text) : Form(kMessageClass) {
    SetBorderIcons(kSystemMenu);
    SetPosition(FormPosition::kScreenCenter);
    SetCaption(ApplicationTitle());
    SetFont("MS Sans Serif", 12);
    // Must follow SetFont, because the metrics are taken from the form's font at this moment.
    QFontMetrics fm(font());
    QRect r = fm.boundingRect(QRect(0, 0, 600, 4000), Qt::TextWordWrap, ToQString(text));
    // The 48 is a margin of 24 on both sides: text 300 wide gives 348, while very short text still
    // gets 180.
    int width = std::max(r.width() + 48, 180);
    int height = r.height() + 80;
    SetClientSize(width, height);
    label_ = new Label(this, "text", QRect(24, 20, width - 48, r.height()));
    label_->SetAutoSize(false);
    label_->SetWordWrap(true);
    label_->SetText(text);
    ok_ = new Button(this, "OK", ButtonKind::kOk, QRect((width - 75) / 2, height - 44, 75, 25));
    ok_->SetCancel(true);
  }

 private:
  Label* label_;
  Button* ok_;
};

}  // namespace

void ShowMessage(std::string_view cp1252) {
  MessageForm form(cp1252);
  form.ShowModal();
}

}  // namespace kolva::ui
