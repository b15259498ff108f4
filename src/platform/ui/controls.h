// The controls of the forms: labels, static texts, one-line edits, buttons of the standard kinds,
// radio groups, pictures and progress bars. Each takes its form, its design name and its bounds
// (left, top, width, height in client pixels); texts are code page 1252. Events are set with
// OnClick and the like.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control.h"

class QRadioButton;

namespace kolva::ui {

class Form;

enum class HAlign { kLeft, kRight, kCenter };
enum class VAlign { kTop, kCenter, kBottom };

// Font settings that labels, static texts and edits share.
struct FontStyle {
  bool bold = false;
  bool italic = false;
  bool strikeOut = false;
};

// A text label. Auto size (the default) fits the label to its text unless it wraps words.
class Label : public QLabel, public Control {
 public:
  Label(Form* form, std::string_view name, QRect bounds);
  void SetText(std::string_view cp1252);
  std::string Text() const;
  void SetAlignment(HAlign align);
  void SetLayout(VAlign layout);
  void SetWordWrap(bool on);
  void SetAutoSize(bool on);
  void SetFont(std::string_view designFamily, int pixelSize);
  void SetFontColor(const QColor& color);
  void SetColor(const QColor& background);
  void SetFontStyle(FontStyle style);
  FontStyle GetFontStyle() const;
  void SetBold(bool on);
  void SetItalic(bool on);
  void SetStrikeOut(bool on);
  void SetVisible(bool on) { setVisible(on); }
  void SetEnabled(bool on) { setEnabled(on); }
  const char* Kind() const override { return "label"; }
  std::string TextUtf8() const override;
  void WindowShown() override;

 protected:
  void ApplyAlignment();
  void Fit();
  // Auto size waits for the window to be shown: measuring text loads the fonts, which need not
  // delay the window's appearance.
  bool fitPending_ = false;
  std::string text_;
  HAlign align_ = HAlign::kLeft;
  VAlign layout_ = VAlign::kTop;
  bool autoSize_ = true;
};

// Static text: a label that keeps its size; a carriage return breaks the line.
class StaticText : public Label {
 public:
  StaticText(Form* form, std::string_view name, QRect bounds);
  void SetText(std::string_view cp1252);
  const char* Kind() const override { return "static"; }
};

// A one-line edit. It selects its whole text whenever it receives the focus other than by a mouse
// click into it (by the program, by Tab, when its window becomes active), so the first key typed
// replaces what it shows.
class Edit : public QLineEdit, public Control {
 public:
  Edit(Form* form, std::string_view name, QRect bounds);
  void SetText(std::string_view cp1252);
  std::string Text() const;
  // Upper case: every letter of code page 1252 is held in upper case (ß stays), however the text
  // arrives: typed, pasted, dropped, from an input method or set by the program.
  void SetUpperCase(bool on);
  // At most n characters can be typed (0: no limit).
  void SetMaxLength(int n);
  void SetFont(std::string_view designFamily, int pixelSize);
  void SetFocus();
  void SetVisible(bool on) { setVisible(on); }
  void SetEnabled(bool on) { setEnabled(on); }
  const char* Kind() const override { return "edit"; }
  std::string TextUtf8() const override;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void AddState(ControlState& s) const override;
};

enum class ButtonKind { kCustom, kOk, kCancel, kNo, kHelp, kClose };

// A button. Its kind gives the standard caption and behaviour: OK is the default button with
// modal result OK, Cancel the cancel button with modal result Cancel, No has modal result No,
// Close closes the form after the click handler. A click sets the modal result first, then runs
// the click handler (which may change it). The button that Enter presses (the focused button, else
// the default button) is drawn as the default button.
class Button : public QPushButton, public Control {
 public:
  Button(Form* form, std::string_view name, ButtonKind kind, QRect bounds);
  void SetCaption(std::string_view cp1252);
  std::string Caption() const;
  void SetDefault(bool on) { default_ = on; }
  bool IsDefault() const { return default_; }
  void SetCancel(bool on) { cancel_ = on; }
  bool IsCancel() const { return cancel_; }
  void SetModalResult(int result) { modalResult_ = result; }
  int ModalResult() const { return modalResult_; }
  ButtonKind ButtonKindOf() const { return kind_; }
  void OnClick(std::function<void()> handler) { onClick_ = std::move(handler); }
  // The click as the program calls it: runs even when the button is disabled.
  void Click();
  void SetFocus();
  void SetVisible(bool on) { setVisible(on); }
  void SetEnabled(bool on) { setEnabled(on); }
  void SetFont(std::string_view designFamily, int pixelSize);
  const char* Kind() const override { return "button"; }
  std::string TextUtf8() const override;

 protected:
  void changeEvent(QEvent* event) override;
  void AddState(ControlState& s) const override;

 private:
  ButtonKind kind_;
  std::string caption_;
  bool default_ = false;
  bool cancel_ = false;
  int modalResult_ = 0;
  std::function<void()> onClick_;
};

// The standard caption of a button kind (code page 1252).
std::string StandardCaption(ButtonKind kind);

// A group of radio buttons with a caption; items count from 0 (-1: none chosen). An arrow key on
// an item moves the focus to the next item (Down, Right) or the one before (Up, Left), round the
// group, and chooses it as a click would.
class RadioGroup : public QGroupBox, public Control {
 public:
  RadioGroup(Form* form, std::string_view name, QRect bounds);
  void SetCaption(std::string_view cp1252);
  void AddItem(std::string_view cp1252);
  void ClearItems();
  int ItemCount() const { return static_cast<int>(buttons_.size()); }
  std::string Item(int index) const;
  int ItemIndex() const;
  // Chooses an item without running the click handler.
  void SetItemIndex(int index);
  void SetHeight(int height);
  void SetFont(std::string_view designFamily, int pixelSize);
  // Runs when the user chooses an item.
  void OnClick(std::function<void()> handler) { onClick_ = std::move(handler); }
  // The user's choice of item index: checks it and runs the click handler when it changed.
  void Choose(int index);
  QRadioButton* ItemButton(int index) const { return buttons_[static_cast<std::size_t>(index)]; }
  void SetVisible(bool on) { setVisible(on); }
  void SetEnabled(bool on) { setEnabled(on); }
  const char* Kind() const override { return "radio"; }
  std::string TextUtf8() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void AddState(ControlState& s) const override;

 private:
  void Arrange();
  std::string caption_;
  std::vector<std::string> items_;
  std::vector<QRadioButton*> buttons_;
  int index_ = -1;
  std::function<void()> onClick_;
};

// A picture.
class Picture : public QLabel, public Control {
 public:
  Picture(Form* form, std::string_view name, QRect bounds);
  void SetImage(const QImage& image);
  // Stretch: the picture fills the control; proportional keeps its aspect ratio when it must
  // shrink.
  void SetStretch(bool on);
  void SetProportional(bool on);
  void SetHint(std::string_view cp1252);
  void SetVisible(bool on) { setVisible(on); }
  const char* Kind() const override { return "image"; }
  std::string TextUtf8() const override { return {}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Render();
  QImage image_;
  bool stretch_ = false;
  bool proportional_ = false;
};

// A progress bar without text.
class ProgressBar : public QProgressBar, public Control {
 public:
  ProgressBar(Form* form, std::string_view name, QRect bounds);
  void SetRange(int min, int max) { setRange(min, max); }
  void SetPosition(int position);
  int Position() const { return value(); }
  void SetVisible(bool on) { setVisible(on); }
  const char* Kind() const override { return "progress"; }
  std::string TextUtf8() const override { return {}; }

 protected:
  void AddState(ControlState& s) const override;
};

}  // namespace kolva::ui
