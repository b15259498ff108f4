// Labels, static texts, edits, buttons, radio groups, pictures and progress bars.
#include "platform/ui/controls.h"

#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QRadioButton>
#include <QValidator>
#include <algorithm>

#include "platform/cp1252.h"
#include "platform/cp1252_literal.h"
#include "platform/ui/fonts.h"
#include "platform/ui/form.h"
#include "platform/ui/qtext.h"

namespace kolva::ui {
namespace {

// Three roles are set because Qt draws label text with WindowText, edit content with Text and push
// button captions with ButtonText.
void SetTextColor(QWidget* w, const QColor& color) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, color);
  p.setColor(QPalette::Text, color);
  p.setColor(QPalette::ButtonText, color);
  w->setPalette(p);
}

// The edit applies its validator to every change of its text that does not come from setText:
// typing, pasting, dropping and input methods all pass here.
class UpperCaseValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& /*pos*/) const override {
    // The input is rewritten in place and then accepted, so no change is ever refused. The cursor
    // position is left alone, which relies on the mapping keeping the text's length.
    input = ToUpperCp1252(input);
    return Acceptable;
  }
};

void ApplyDesignFont(QWidget* w, std::string_view family, int px) {
  QFont f = MakeFont(family, px);
  QFont old = w->font();
  // A freshly made font carries no style of the widget, so bold, italic and strike-out are copied
  // over. That lets a font be set before or after its style with the same result.
  f.setBold(old.bold());
  f.setItalic(old.italic());
  f.setStrikeOut(old.strikeOut());
  w->setFont(f);
}

}  // namespace

// ---- Label

Label::Label(Form* form, std::string_view name, QRect bounds)
    : QLabel(form), Control(form, this, name) {
  setGeometry(bounds);
  // By default Qt guesses the format, and a caption that looks like markup would be rendered as
  // rich text.
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::NoFocus);
  ApplyAlignment();
}

void Label::SetText(std::string_view cp1252) {
  // The code page 1252 bytes are kept beside Qt's text, so Text returns exactly what was set and
  // needs no conversion back.
  text_ = std::string(cp1252);
  setText(ToQString(text_));
  Fit();
}

std::string Label::Text() const {
  return text_;
}
std::string Label::TextUtf8() const {
  return Cp1252ToUtf8(text_);
}

void Label::SetAlignment(HAlign align) {
  align_ = align;
  ApplyAlignment();
}

void Label::SetLayout(VAlign layout) {
  layout_ = layout;
  ApplyAlignment();
}

void Label::ApplyAlignment() {
  Qt::Alignment a = align_ == HAlign::kLeft    ? Qt::AlignLeft
                    : align_ == HAlign::kRight ? Qt::AlignRight
                                               : Qt::AlignHCenter;
  a |= layout_ == VAlign::kTop      ? Qt::AlignTop
       : layout_ == VAlign::kBottom ? Qt::AlignBottom
                                    : Qt::AlignVCenter;
  setAlignment(a);
}

void Label::SetWordWrap(bool on) {
  setWordWrap(on);
  Fit();
}

void Label::SetAutoSize(bool on) {
  autoSize_ = on;
  Fit();
}

// Auto size keeps the left and top edge: without word wrap the label takes its text's size, with
// word wrap its width stays and the height follows the text.
void Label::Fit() {
  if (!autoSize_) return;
  // Until the window is visible the fit is only noted, however many setters ask for it;
  // WindowShown then does it once with the final text and font.
  if (!window()->isVisible()) {
    fitPending_ = true;
    return;
  }
  fitPending_ = false;
  if (wordWrap()) {
    // Qt can give a height of zero or less, so the label keeps at least one pixel.
    resize(width(), std::max(heightForWidth(width()), 1));
  } else {
    QSize s = sizeHint();
    resize(s);
  }
}

void Label::WindowShown() {
  if (fitPending_) Fit();
}

void Label::SetFont(std::string_view designFamily, int pixelSize) {
  ApplyDesignFont(this, designFamily, pixelSize);
  Fit();
}

void Label::SetFontColor(const QColor& color) {
  SetTextColor(this, color);
}

void Label::SetColor(const QColor& background) {
  QPalette p = palette();
  p.setColor(QPalette::Window, background);
  setPalette(p);
  // Without this a child label does not paint its Window colour, and the background set above
  // would stay invisible.
  setAutoFillBackground(true);
}

void Label::SetFontStyle(FontStyle style) {
  QFont f = font();
  f.setBold(style.bold);
  f.setItalic(style.italic);
  f.setStrikeOut(style.strikeOut);
  setFont(f);
  // Style changes the width of the text, so an auto-sized label must be measured again.
  Fit();
}

FontStyle Label::GetFontStyle() const {
  return {font().bold(), font().italic(), font().strikeOut()};
}

void Label::SetBold(bool on) {
  // Reads the whole style, changes one flag and writes it back, so the other two survive.
  // SetItalic and SetStrikeOut work the same way.
  FontStyle s = GetFontStyle();
  s.bold = on;
  SetFontStyle(s);
}

void Label::SetItalic(bool on) {
  FontStyle s = GetFontStyle();
  s.italic = on;
  SetFontStyle(s);
}

void Label::SetStrikeOut(bool on) {
  FontStyle s = GetFontStyle();
  s.strikeOut = on;
  SetFontStyle(s);
}

// ---- StaticText

StaticText::StaticText(Form* form, std::string_view name, QRect bounds)
    : Label(form, name, bounds) {
  // Keeps the design bounds: Fit returns at once unless SetAutoSize turns it on later.
  autoSize_ = false;
}

// Only the shown copy gets its line breaks unified; text_ keeps them as passed in. The pairs must
// go first: "a\r\nb" becomes "a\nb", while replacing single carriage returns first would leave two
// breaks.
void StaticText::SetText(std::string_view cp1252) {
  text_ = std::string(cp1252);
  QString shown = ToQString(text_);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QChar('\r'), QChar('\n'));
  setText(shown);
}

// ---- Edit

Edit::Edit(Form* form, std::string_view name, QRect bounds)
    : QLineEdit(form), Control(form, this, name) {
  setGeometry(bounds);
  setFocusPolicy(Qt::StrongFocus);
}

void Edit::SetText(std::string_view cp1252) {
  QString text = ToQString(cp1252);
  // Having a validator doubles as the upper-case flag, as SetUpperCase installs no other kind.
  setText(validator() ? ToUpperCp1252(text) : text);
}

void Edit::SetUpperCase(bool on) {
  // The old validator is deleted so that repeated calls do not pile up children of the edit;
  // deleting null does nothing. Switching off leaves the text in capitals, since the original case
  // is not kept.
  delete validator();
  setValidator(on ? new UpperCaseValidator(this) : nullptr);
  if (on) setText(ToUpperCp1252(text()));
}
std::string Edit::Text() const {
  // Read from the widget each time, because the user's typing changes the text without passing
  // through SetText.
  return ToCp1252(text());
}
std::string Edit::TextUtf8() const {
  return ToUtf8(text());
}

void Edit::SetMaxLength(int n) {
  // Zero or less means no limit of its own, which is Qt's default maximum of 32767.
  setMaxLength(n > 0 ? n : 32767);
}

void Edit::SetFont(std::string_view designFamily, int pixelSize) {
  ApplyDesignFont(this, designFamily, pixelSize);
}

// The program's focus selects the text also when the edit has the focus already: a text set since
// is then selected too.
void Edit::SetFocus() {
  setFocus(Qt::OtherFocusReason);
  selectAll();
}

void Edit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // A mouse click places the cursor itself, so selecting everything then would undo the user's
  // choice of position.
  if (event->reason() != Qt::MouseFocusReason) selectAll();
}

void Edit::AddState(ControlState& s) const {
  s.hasFocus = true;
}

// ---- Button

std::string StandardCaption(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::kOk:
      return "OK";
    case ButtonKind::kCancel:
      return "Abbrechen";
    case ButtonKind::kNo:
      return "&Nein";
    case ButtonKind::kHelp:
      return "&Hilfe";
    case ButtonKind::kClose:
      return std::string("S&chließen"_cp);
    case ButtonKind::kCustom:
      break;
  }
  return {};
}

Button::Button(Form* form, std::string_view name, ButtonKind kind, QRect bounds)
    : QPushButton(form), Control(form, this, name), kind_(kind) {
  setGeometry(bounds);
  // In a dialog Qt would otherwise make push buttons default as they get the focus. The default
  // mark is left to the form's MarkDefaultButton.
  setAutoDefault(false);
  setDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  // The close kind gets no modal result here; Click closes the form for it instead.
  switch (kind) {
    case ButtonKind::kOk:
      default_ = true;
      modalResult_ = kMrOk;
      break;
    case ButtonKind::kCancel:
      cancel_ = true;
      modalResult_ = kMrCancel;
      break;
    case ButtonKind::kNo:
      modalResult_ = kMrNo;
      break;
    default:
      break;
  }
  SetCaption(StandardCaption(kind));
  connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
}

void Button::SetCaption(std::string_view cp1252) {
  caption_ = std::string(cp1252);
  setText(ToQString(caption_));
}

std::string Button::Caption() const {
  return caption_;
}
std::string Button::TextUtf8() const {
  return Cp1252ToUtf8(caption_);
}

// The modal result is set before the handler runs, so the handler can still replace it, and a
// close button closes the form only after its handler. After DetachForm the form is null and only
// the handler runs.
void Button::Click() {
  Form* f = OwnerForm();
  if (modalResult_ != kMrNone && f) f->SetModalResult(modalResult_);
  if (onClick_) onClick_();
  if (kind_ == ButtonKind::kClose && f) f->Close();
}

void Button::SetFocus() {
  setFocus(Qt::OtherFocusReason);
}

void Button::SetFont(std::string_view designFamily, int pixelSize) {
  ApplyDesignFont(this, designFamily, pixelSize);
}

void Button::AddState(ControlState& s) const {
  s.hasFocus = true;
  s.isButton = true;
  s.isDefault = isDefault();
}

void Button::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ShowToParent ||
      event->type() == QEvent::HideToParent)
    if (Form* f = OwnerForm()) f->MarkDefaultButton();
}

// ---- RadioGroup

RadioGroup::RadioGroup(Form* form, std::string_view name, QRect bounds)
    : QGroupBox(form), Control(form, this, name) {
  setGeometry(bounds);
  setFocusPolicy(Qt::NoFocus);
}

void RadioGroup::SetCaption(std::string_view cp1252) {
  caption_ = std::string(cp1252);
  setTitle(ToQString(caption_));
}

std::string RadioGroup::TextUtf8() const {
  return Cp1252ToUtf8(caption_);
}

void RadioGroup::AddItem(std::string_view cp1252) {
  items_.emplace_back(cp1252);
  auto* b = new QRadioButton(ToQString(cp1252), this);
  b->setFocusPolicy(Qt::StrongFocus);
  // The index is captured for good by the click handler. It stays right because items are only
  // appended or all cleared together, and it counts in items_ and buttons_ alike.
  int index = static_cast<int>(buttons_.size());
  buttons_.push_back(b);
  connect(b, &QAbstractButton::clicked, this, [this, index] { Choose(index); });
  b->installEventFilter(this);
  // A child added to a parent that is already visible stays hidden until it is shown.
  b->show();
  Arrange();
}

void RadioGroup::ClearItems() {
  for (QRadioButton* b : buttons_) delete b;
  buttons_.clear();
  items_.clear();
  index_ = -1;
}

std::string RadioGroup::Item(int index) const {
  // An index out of range throws std::out_of_range; a negative one becomes a huge unsigned value
  // and throws too.
  return items_.at(static_cast<std::size_t>(index));
}

int RadioGroup::ItemIndex() const {
  return index_;
}

void RadioGroup::SetItemIndex(int index) {
  // An index out of range clears the choice: with three items, 3 and -1 both leave nothing chosen.
  if (index < 0 || index >= ItemCount()) index = -1;
  index_ = index;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    QRadioButton* b = buttons_[i];
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
    // lifted around the change. setChecked does not emit clicked, so this path never calls
    // onClick_.
    b->setAutoExclusive(false);
    b->setChecked(static_cast<int>(i) == index);
    b->setAutoExclusive(true);
  }
}

// The path of the user's clicks and arrow keys. The handler runs after the new index is stored,
// and only when it differs from the old one, so clicking the chosen item again is silent.
void RadioGroup::Choose(int index) {
  int before = index_;
  SetItemIndex(index);
  if (before != index && onClick_) onClick_();
}

bool RadioGroup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QGroupBox::eventFilter(watched, event);
  int key = static_cast<QKeyEvent*>(event)->key();
  int step = key == Qt::Key_Down || key == Qt::Key_Right ? 1
             : key == Qt::Key_Up || key == Qt::Key_Left  ? -1
                                                         : 0;
  auto it = std::find(buttons_.begin(), buttons_.end(), watched);
  if (step == 0 || it == buttons_.end()) return QGroupBox::eventFilter(watched, event);
  int n = ItemCount();
  int from = static_cast<int>(it - buttons_.begin());
  // Wraps at both ends; adding n keeps the remainder from being negative. With three items, up
  // from 0 gives (-1 + 3) % 3 = 2, and down from 2 gives 0.
  int to = ((from + step) % n + n) % n;
  buttons_[static_cast<std::size_t>(to)]->setFocus(step > 0 ? Qt::TabFocusReason
                                                            : Qt::BacktabFocusReason);
  // The focus moves before the choice, so a handler that sets the focus elsewhere has the last
  // word. Returning true keeps Qt from handling the same arrow key again.
  Choose(to);
  return true;
}

void RadioGroup::SetHeight(int height) {
  resize(width(), height);
}

void RadioGroup::SetFont(std::string_view designFamily, int pixelSize) {
  ApplyDesignFont(this, designFamily, pixelSize);
  Arrange();
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  Arrange();
}

// Items share the room below the caption evenly, in one column.
void RadioGroup::Arrange() {
  int n = static_cast<int>(buttons_.size());
  if (n == 0) return;
  int th = fontMetrics().height();
  // At least one pixel per item, so the row height never falls to zero in a group that is too low.
  int room = std::max(height() - th - 5, n);
  int bh = room / n;
  // Pixels left by the division are split above and below. Height 101, font height 16 and three
  // items give room 80, rows of 26 and top 18, so the rows start at 18, 44 and 70.
  int top = th + 1 + (room - bh * n) / 2;
  for (int i = 0; i < n; ++i)
    buttons_[static_cast<std::size_t>(i)]->setGeometry(8, top + i * bh, width() - 16, bh);
}

void RadioGroup::AddState(ControlState& s) const {
  // The group itself takes no focus, but its radio buttons do.
  s.hasFocus = true;
  s.hasItems = true;
  for (const std::string& item : items_) s.items.push_back(Cp1252ToUtf8(item));
  // Turns the index from 0 into a count from 1; no choice, -1, becomes 0.
  s.checked = ItemIndex() + 1;
}

// ---- Picture

Picture::Picture(Form* form, std::string_view name, QRect bounds)
    : QLabel(form), Control(form, this, name) {
  setGeometry(bounds);
  setFocusPolicy(Qt::NoFocus);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Picture::SetImage(const QImage& image) {
  // The unscaled image is kept and each Render starts from it, so repeated resizing does not add
  // up scaling losses.
  image_ = image;
  Render();
}

void Picture::SetStretch(bool on) {
  stretch_ = on;
  Render();
}

void Picture::SetProportional(bool on) {
  proportional_ = on;
  Render();
}

void Picture::SetHint(std::string_view cp1252) {
  setToolTip(ToQString(cp1252));
}

void Picture::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Render();
}

void Picture::Render() {
  if (image_.isNull()) {
    clear();
    return;
  }
  QImage shown = image_;
  bool larger = image_.width() > width() || image_.height() > height();
  // Stretch always scales, while proportional alone only shrinks. In a 100x100 control a 200x100
  // image becomes 100x50 with proportional and 100x100 with stretch alone; a 50x50 image keeps its
  // size with proportional alone.
  if (stretch_ || (proportional_ && larger)) {
    shown = image_.scaled(size(), proportional_ ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio,
                          Qt::SmoothTransformation);
  }
  setPixmap(QPixmap::fromImage(shown));
}

// ---- ProgressBar

ProgressBar::ProgressBar(Form* form, std::string_view name, QRect bounds)
    : QProgressBar(form), Control(form, this, name) {
  setGeometry(bounds);
  setTextVisible(false);
  setRange(0, 100);
  // A new QProgressBar starts at -1, which State would report as the position.
  setValue(0);
  setFocusPolicy(Qt::NoFocus);
}

void ProgressBar::SetPosition(int position) {
  // QProgressBar ignores a value outside its range, so without the clamp 120 would leave the old
  // position instead of showing 100.
  setValue(std::clamp(position, minimum(), maximum()));
}

void ProgressBar::AddState(ControlState& s) const {
  s.hasPosition = true;
  s.position = value();
}

}  // namespace kolva::ui
