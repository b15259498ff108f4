// What every control of a form shares: its design name, its kind and the state the transcript and
// the scripted user see.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace kolva::ui {

class Form;

// A control's state as the transcript lists it. Texts are UTF-8.
struct ControlState {
  std::string name;
  const char* kind = "";  // label, edit, button, radio, grid, progress, image, static
  std::string text;       // caption or content
  bool visible = true;
  bool enabled = true;
  bool hasFocus = false;  // focusable kinds only (edit, button, radio, grid)
  bool focused = false;
  bool isButton = false;  // buttons: whether Enter presses this one now (marked as the default)
  bool isDefault = false;
  bool hasItems = false;  // radio group
  std::vector<std::string> items;
  int checked = 0;           // radio group: the chosen item counted from 1; 0 = none
  bool hasPosition = false;  // progress bar
  int position = 0;
  bool isGrid = false;
  std::vector<std::vector<std::string>> rows;  // every cell, header row first
  int current = 0;                             // grid row of the current cell (the header row is 0)
  int top = 0;                                 // first visible row below the fixed row
  int left = 0;                                // sideways scroll in pixels
};

// Mixed into each control class beside its Qt widget. The constructor registers the control with
// its form, so the form lists its controls in declaration order.
class Control {
 public:
  Control(Form* form, QWidget* self, std::string_view name);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  QWidget* Widget() const { return self_; }
  Form* OwnerForm() const { return form_; }

  // Visible and enabled as the window shows them, whether or not the window itself is shown.
  bool IsShown() const;
  bool IsEnabled() const;

  virtual const char* Kind() const = 0;
  // The caption or content in UTF-8.
  virtual std::string TextUtf8() const = 0;
  ControlState State() const;
  // The window has just been shown (after its window event, before its activation).
  virtual void WindowShown() {}
  // The form is going away: no more calls back to it.
  void DetachForm() { form_ = nullptr; }

 protected:
  // Adds what only this kind has.
  virtual void AddState(ControlState&) const {}

 private:
  Form* form_;
  QWidget* self_;
  std::string name_;
};

}  // namespace kolva::ui
