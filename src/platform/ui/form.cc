// Forms: design settings, modal show, the message loop with its idle work, key preview.
#include "platform/ui/form.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>

#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/ui/controls.h"
#include "platform/ui/fonts.h"
#include "platform/ui/qtext.h"
#include "platform/ui/screen.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_hints.h"

namespace kolva::ui {
namespace {

std::vector<Form*>& Shown() {
  static std::vector<Form*> shown;
  return shown;
}

FormHooks& Hooks() {
  static FormHooks hooks;
  return hooks;
}

bool g_takingShot = false;

// Handles everything pending without waiting; returns whether anything was handled. Passes are
// bounded so that a widget that keeps posting cannot hold the loop.
bool ProcessPending() {
  QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
  if (!d) return false;
  bool any = false;
  for (int pass = 0; pass < 64; ++pass) {
    if (!d->processEvents(QEventLoop::AllEvents)) break;
    any = true;
  }
  return any;
}

void PumpMessages() {
  ProcessPending();
  FireDueTimers();
}

// Waits for the next event; on the real clock a running timer's deadline wakes the loop too.
void Block() {
  QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
  if (!d) return;
  QTimer wake;
  std::uint64_t deadline = 0;
  if (!FastClock() && NextTimerDeadline(deadline)) {
    std::uint64_t now = ClockMs();
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(
        static_cast<int>(deadline > now ? std::min<std::uint64_t>(deadline - now, 1 << 30) : 0));
  }
  d->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// On the virtual clock: jumps to the next timer deadline. Returns false when no timer runs.
bool JumpToNextTimer() {
  std::uint64_t deadline = 0;
  if (!NextTimerDeadline(deadline)) return false;
  WaitUntilMs(deadline);
  return true;
}

// Key preview: every key event of a form's focused widget (or of the form itself when nothing has
// the focus) passes the form's key handlers first.
class KeyPreviewFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w) return false;
    auto* form = dynamic_cast<Form*>(w->window());
    if (!form || !form->KeyPreview()) return false;
    QWidget* fw = form->focusWidget();
    if (fw ? w != fw : w != form) return false;  // propagation to the parents: seen already
    auto* k = static_cast<QKeyEvent*>(event);
    return form->PreviewKey(event->type() == QEvent::KeyPress, k->key(), k->modifiers(), k->text());
  }
};

void InstallLayerOnce() {
  static bool installed = false;
  if (installed || !qApp) return;
  installed = true;
  auto* filter = new KeyPreviewFilter;
  filter->setParent(qApp);  // released with the application object
  qApp->installEventFilter(filter);
  QObject::connect(qApp, &QApplication::focusChanged, filter, [](QWidget* old, QWidget* now) {
    for (QWidget* w : {old, now})
      if (auto* form = w ? dynamic_cast<Form*>(w->window()) : nullptr) form->MarkDefaultButton();
  });
  SetMessageProcessor(&PumpMessages);
}

// The message loop of window f, round after round until ended(f). The order of work in a round:
//   1. everything pending is handled (input, repaints, queued calls); the window may end there;
//   2. a due timer fires, and a new round starts: timers go before the user;
//   3. idle: the objects whose deletion was deferred are deleted;
//   4. while a timer of this window runs, the window is not waiting for the user: on the virtual
//      clock the clock jumps to the next deadline, on the real clock the loop blocks until an event
//      or that deadline; then a new round starts;
//   5. the window waits for the user: the scripted user, if any, takes its next step here;
//   6. else the virtual clock jumps to the next deadline of any window's timer, or the loop blocks
//      until the next event.
void RunLoop(Form& f, bool (*ended)(Form&)) {
  while (!ended(f)) {
    ProcessPending();
    if (ended(f)) break;
    if (FireDueTimers()) continue;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (f.HasRunningTimer()) {
      if (!FastClock()) {
        Block();
        continue;
      }
      if (JumpToNextTimer()) continue;
    }
    if (Hooks().waiting && Hooks().waiting(f)) continue;
    if (FastClock() && JumpToNextTimer()) continue;
    Block();
  }
}

}  // namespace

const std::vector<Form*>& ShownForms() {
  return Shown();
}

void SetFormHooks(FormHooks hooks) {
  Hooks() = std::move(hooks);
}

Form::Form(std::string_view className, Form* owner)
    : QWidget(nullptr, Qt::Dialog), className_(className), owner_(owner) {
  InstallLayerOnce();
  setObjectName(QString::fromStdString(className_));
  setAttribute(Qt::WA_DeleteOnClose, false);
  SetBorderIcons(kDefaultBorderIcons);
  QWidget::setFont(MakeFont("MS Sans Serif", 11));
}

Form::~Form() {
  auto& shown = Shown();
  shown.erase(std::remove(shown.begin(), shown.end(), this), shown.end());
  std::vector<Timer*> timers = std::move(timers_);
  for (Timer* t : timers) {
    t->Detach();
    delete t;
  }
  // The controls go with the widget tree after this body; they must not call back.
  for (Control* c : controls_) c->DetachForm();
  controls_.clear();
}

void Form::UnregisterControl(Control* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

void Form::UnregisterTimer(Timer* t) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
}

void Form::SetClientSize(int width, int height) {
  setFixedSize(width, height);
}

// Minimise and maximise buttons sit beside the close box: without the system menu a window has
// none of them, whatever else its design names.
void Form::SetBorderIcons(unsigned icons) {
  if (!(icons & kSystemMenu)) icons = kNoBorderIcons;
  borderIcons_ = icons;
  Qt::WindowFlags flags =
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
  if (icons & kSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (icons & kMinimize) flags |= Qt::WindowMinimizeButtonHint;
  if (icons & kMaximize) flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);
}

void Form::SetPosition(FormPosition position) {
  position_ = position;
}

void Form::SetWindowState(WindowState state) {
  state_ = state;
}

void Form::SetColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Window, color);
  setPalette(p);
  setAutoFillBackground(true);
}

void Form::SetFont(std::string_view designFamily, int pixelSize) {
  QWidget::setFont(MakeFont(designFamily, pixelSize));
}

void Form::SetFontColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, color);
  setPalette(p);
}

void Form::SetCaption(std::string_view cp1252) {
  setWindowTitle(ToQString(cp1252));
  ApplyWindowHints(*this, borderIcons_);
}

std::string Form::Caption() const {
  return ToCp1252(windowTitle());
}

void Form::CenterOnScreen() {
  QRect area = WorkArea();
  move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

Control* Form::FindControl(std::string_view name) const {
  for (Control* c : controls_)
    if (c->Name() == name) return c;
  return nullptr;
}

bool Form::HasRunningTimer() const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [](const Timer* t) { return t->Running() && !t->Firing(); });
}

Control* Form::FocusedControl() const {
  QWidget* fw = focusWidget();
  if (!fw) return nullptr;
  for (Control* c : controls_)
    if (c->Widget() == fw || c->Widget()->isAncestorOf(fw)) return c;
  return nullptr;
}

void Form::SetTabOrder(std::initializer_list<Control*> order) {
  Control* prev = nullptr;
  for (Control* c : order) {
    if (prev) QWidget::setTabOrder(prev->Widget(), c->Widget());
    prev = c;
  }
}

void Form::MarkDefaultButton() {
  auto* marked = dynamic_cast<Button*>(FocusedControl());
  if (!marked || !marked->IsShown() || !marked->IsEnabled()) marked = DefaultButton();
  for (Control* c : controls_)
    if (auto* b = dynamic_cast<Button*>(c)) b->QPushButton::setDefault(b == marked);
}

// The first control in tab order that can take the focus gets it, unless one has it already.
void Form::SetInitialFocus() {
  if (focusWidget()) return;
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void Form::Appear() {
  running_ = true;
  closed_ = false;
  Shown().push_back(this);
  if (state_ == WindowState::kMaximized) {
    QRect area = WorkArea();
    setFixedSize(area.size());
    move(area.topLeft());
  } else if (position_ == FormPosition::kScreenCenter) {
    CenterOnScreen();
  }
  if (modal_) setWindowModality(Qt::ApplicationModal);
  winId();  // the native window, so that its hints are there before the window manager maps it
  ApplyWindowHints(*this, borderIcons_);
  show();
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
  activateWindow();
  SetInitialFocus();
  if (Hooks().shown) Hooks().shown(*this);
  for (Control* c : std::vector<Control*>(controls_)) c->WindowShown();
  FormActivate();
  // Controls the activation made (the items of a radio group) or enabled can take the focus now.
  SetInitialFocus();
  MarkDefaultButton();
}

void Form::Disappear() {
  if (Hooks().closed) Hooks().closed(*this);
  hide();
  auto& shown = Shown();
  shown.erase(std::remove(shown.begin(), shown.end(), this), shown.end());
  running_ = false;
  if (!shown.empty()) shown.back()->activateWindow();
}

bool Form::LoopEnded() {
  if (!modal_) return closed_;
  if (modalResult_ == kMrNone) return false;
  bool canClose = true;
  FormCloseQuery(canClose);
  if (!canClose) modalResult_ = kMrNone;
  return canClose;
}

int Form::ShowModal() {
  modalResult_ = kMrNone;
  modal_ = true;
  Appear();
  RunLoop(*this, [](Form& f) { return f.LoopEnded(); });
  Disappear();
  modal_ = false;
  return modalResult_;
}

void Form::RunAsMainWindow() {
  modal_ = false;
  Appear();
  RunLoop(*this, [](Form& f) { return f.LoopEnded(); });
  Disappear();
}

void Form::Close() {
  if (!running_) return;
  if (modal_) {
    modalResult_ = kMrCancel;
    return;
  }
  bool canClose = true;
  FormCloseQuery(canClose);
  if (canClose) closed_ = true;
}

void Form::CloseByWindowSystem() {
  Close();
}

QPixmap Form::Shot() {
  g_takingShot = true;
  QPixmap picture = grab();
  g_takingShot = false;
  return picture;
}

bool Form::TakingShot() {
  return g_takingShot;
}

void Form::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  Qt::WindowStates state = windowState();
  Qt::WindowStates allowed = state;
  if (!(borderIcons_ & kMinimize)) allowed &= ~Qt::WindowMinimized;
  if (!(borderIcons_ & kMaximize) && state_ != WindowState::kMaximized)
    allowed &= ~Qt::WindowMaximized;
  if (allowed != state) setWindowState(allowed);
}

void Form::closeEvent(QCloseEvent* event) {
  event->ignore();
  CloseByWindowSystem();
}

Button* Form::DefaultButton() const {
  for (Control* c : controls_)
    if (auto* b = dynamic_cast<Button*>(c); b && b->IsDefault() && b->IsShown() && b->IsEnabled())
      return b;
  return nullptr;
}

Button* Form::CancelButton() const {
  for (Control* c : controls_)
    if (auto* b = dynamic_cast<Button*>(c); b && b->IsCancel() && b->IsShown() && b->IsEnabled())
      return b;
  return nullptr;
}

// Enter and Esc that no control used: the dialog keys.
void Form::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    Button* b = dynamic_cast<Button*>(FocusedControl());
    if (!b) b = DefaultButton();
    if (b) {
      b->Click();
      return;
    }
  } else if (key == Qt::Key_Escape) {
    if (Button* b = CancelButton()) {
      b->Click();
      return;
    }
  }
  event->ignore();
}

bool Form::PreviewKey(bool down, int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  int key = VirtualKey(qtKey);
  if (key != 0) {
    if (down)
      FormKeyDown(key, ShiftOf(modifiers));
    else
      FormKeyUp(key, ShiftOf(modifiers));
    if (key == 0) return true;
  }
  if (down && !text.isEmpty()) {
    std::string cp = ToCp1252(text.left(1));
    char c = cp.empty() ? '\0' : cp[0];
    if (c != '\0') {
      FormKeyPress(c);
      if (c == '\0') return true;
    }
  }
  return false;
}

}  // namespace kolva::ui
