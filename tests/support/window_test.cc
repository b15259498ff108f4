// The window tests' fixture and driver.
#include "support/window_test.h"

#include <QApplication>
#include <QWidget>

namespace kolva::test {

// Reports and hides windows left over from a test, and answers waiting windows from a list of
// actions through the window layer's hooks.
void WindowTest::TearDown() {
  for (ui::Form* f : ui::ShownForms()) ADD_FAILURE() << "window still shown: " << f->ClassName();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    ADD_FAILURE() << "top-level widget still visible: " << w->metaObject()->className() << " "
                  << w->objectName().toStdString();
    w->hide();
  }
}

WindowDriver::WindowDriver(std::vector<Action> actions) : actions_(std::move(actions)) {
  ui::FormHooks hooks;
  hooks.waiting = [this](ui::Form& f) {
    waited_.push_back(f.ClassName());
    if (next_ < actions_.size()) {
      // next_ moves on before the action runs, so a window that waits inside it gets the following
      // action.
      actions_[next_++](f);
    } else {
      ADD_FAILURE() << f.ClassName() << " waits and no action is left";
      f.SetModalResult(ui::kMrCancel);
      f.Close();
    }
    return true;
  };
  ui::SetFormHooks(std::move(hooks));
}

WindowDriver::~WindowDriver() {
  // The hook captured this, so it must not outlive the driver.
  ui::SetFormHooks({});
}

}  // namespace kolva::test
