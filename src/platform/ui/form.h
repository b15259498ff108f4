// The form: a window of the program with named controls, shown modally or as the main window.
//
// A window class derives from Form, names itself in the constructor (Form("Tinfofrm")), creates
// its controls there in declaration order (each control registers with the form) and overrides the
// event handlers it has. Its whole life sits in one function at the call site:
//
//   auto form = std::make_unique<Tinfofrm>();
//   form->Label1->SetText(text);
//   form->ShowModal();
//
// Modal show: ShowModal resets the modal result, centres the window when asked, shows it (the
// transcript's window event), runs FormActivate once and then the window's own message loop until
// the modal result is nonzero and FormCloseQuery agrees; it hides the window (the closed event) and
// returns the modal result. A modal window shown on top of it and closed again is no new
// activation. Setting the modal result does not end the loop at once: the loop looks at it when the
// running handler has returned, so a handler may clear it again (Button: the kind's modal result is
// set before the click handler runs).
//
// Keys: with key preview on, FormKeyDown/FormKeyUp/FormKeyPress see every key of the window before
// the focused control; setting the key to 0 swallows it. A key the focused control does not use
// reaches the form: Enter clicks the focused button, else the visible and enabled default button;
// Esc clicks the visible and enabled cancel button.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/keys.h"

namespace kolva::ui {

class Button;
class Timer;

// Modal results.
inline constexpr int kMrNone = 0;
inline constexpr int kMrOk = 1;
inline constexpr int kMrCancel = 2;
inline constexpr int kMrAbort = 3;
inline constexpr int kMrRetry = 4;
inline constexpr int kMrIgnore = 5;
inline constexpr int kMrYes = 6;
inline constexpr int kMrNo = 7;

// Border icons; without the system menu there is no close box either. The window manager is told
// which of them a window has (the window's hints on X), and only these it offers.
enum BorderIcon : unsigned {
  kNoBorderIcons = 0,
  kSystemMenu = 1,
  kMinimize = 2,
  kMaximize = 4,
  kDefaultBorderIcons = kSystemMenu | kMinimize | kMaximize,
};

enum class FormPosition { kDesigned, kScreenCenter };
enum class WindowState { kNormal, kMaximized };

class Form : public QWidget {
 public:
  // className is the window's class name as the scripted user and the transcript know it.
  explicit Form(std::string_view className, Form* owner = nullptr);
  ~Form() override;

  const std::string& ClassName() const { return className_; }
  Form* Owner() const { return owner_; }

  // Design. The client size is fixed (single, non-sizeable border).
  void SetClientSize(int width, int height);
  void SetBorderIcons(unsigned icons);
  void SetPosition(FormPosition position);
  void SetWindowState(WindowState state);
  void SetColor(const QColor& color);
  void SetFont(std::string_view designFamily, int pixelSize);
  void SetFontColor(const QColor& color);
  void SetKeyPreview(bool on) { keyPreview_ = on; }
  bool KeyPreview() const { return keyPreview_; }
  void SetCaption(std::string_view cp1252);
  std::string Caption() const;  // code page 1252
  // Centres the window on the screen's work area now.
  void CenterOnScreen();

  // Life.
  int ShowModal();
  // As the main window: shows it, activates it and runs the message loop until it is closed.
  void RunAsMainWindow();
  // Modal: sets the modal result to kMrCancel. Main window: closes it when FormCloseQuery agrees.
  void Close();
  void SetModalResult(int result) { modalResult_ = result; }
  int ModalResult() const { return modalResult_; }
  bool IsModalShowing() const { return modal_ && running_; }
  // Closing by the window system (close box, Alt+F4): Close, whatever the border icons.
  void CloseByWindowSystem();

  // The window's client area as the user sees it now. Taking it runs none of the program's
  // handlers: a control that paints through a handler shows what it painted last.
  QPixmap Shot();
  // Whether a shot is being taken now (controls then paint without their handlers).
  static bool TakingShot();

  // Controls and timers in declaration order.
  const std::vector<Control*>& Controls() const { return controls_; }
  Control* FindControl(std::string_view name) const;
  const std::vector<Timer*>& Timers() const { return timers_; }
  bool HasRunningTimer() const;
  // Tab order of the controls named, in this order (default: declaration order).
  void SetTabOrder(std::initializer_list<Control*> order);
  // The focused control of this window (whether or not the window is active), or nullptr.
  Control* FocusedControl() const;
  // Marks the button that Enter presses now (the focused button, else the visible and enabled
  // default button) as the default button and no other; runs whenever the focus, or whether a
  // button can be pressed, changes.
  void MarkDefaultButton();

  // Event handlers.
  virtual void FormActivate() {}
  virtual void FormKeyDown(int& /*key*/, ShiftState /*shift*/) {}
  virtual void FormKeyUp(int& /*key*/, ShiftState /*shift*/) {}
  virtual void FormKeyPress(char& /*key*/) {}
  virtual void FormCloseQuery(bool& /*canClose*/) {}

  // Used by controls and timers as they are created and destroyed.
  void RegisterControl(Control* c) { controls_.push_back(c); }
  void UnregisterControl(Control* c);
  void RegisterTimer(Timer* t) { timers_.push_back(t); }
  void UnregisterTimer(Timer* t);

  // Key preview, called by the layer's key filter; returns true when the key is swallowed.
  bool PreviewKey(bool down, int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // A window without the minimise (maximise) icon that the window manager minimises (maximises)
  // anyway returns to its normal state at once: a modal window never hides.
  void changeEvent(QEvent* event) override;

 private:
  bool LoopEnded();
  void SetInitialFocus();
  void Appear();
  void Disappear();
  Button* DefaultButton() const;
  Button* CancelButton() const;

  std::string className_;
  Form* owner_;
  std::vector<Control*> controls_;
  std::vector<Timer*> timers_;
  bool keyPreview_ = false;
  unsigned borderIcons_ = kDefaultBorderIcons;
  FormPosition position_ = FormPosition::kDesigned;
  WindowState state_ = WindowState::kNormal;
  int modalResult_ = kMrNone;
  bool modal_ = false;
  bool running_ = false;
  bool closed_ = false;
};

// The windows shown, innermost last.
const std::vector<Form*>& ShownForms();

// Hooks of the transcript and the scripted user.
struct FormHooks {
  // A window was shown (before its activation) or is closing (its last state).
  std::function<void(Form&)> shown;
  std::function<void(Form&)> closed;
  // The window's loop is idle and the window waits for the user; returns true when it acted.
  std::function<bool(Form&)> waiting;
};
void SetFormHooks(FormHooks hooks);

}  // namespace kolva::ui
