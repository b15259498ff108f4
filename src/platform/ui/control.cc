// Registration of controls with their form and the state they show.
#include "platform/ui/control.h"

#include <QWidget>

#include "platform/ui/form.h"

namespace kolva::ui {

// Ties each control to its form by a pointer that the form clears if it goes first, and builds the
// state snapshot from shared fields and the kind's own overrides.
Control::Control(Form* form, QWidget* self, std::string_view name)
    : form_(form), self_(self), name_(name) {
  self_->setObjectName(QString::fromUtf8(name_.data(), static_cast<qsizetype>(name_.size())));
  if (form_) form_->RegisterControl(this);
}

Control::~Control() {
  if (form_) form_->UnregisterControl(this);
}

bool Control::IsShown() const {
  return form_ ? self_->isVisibleTo(form_) : !self_->isHidden();
}

bool Control::IsEnabled() const {
  return self_->isEnabled();
}

ControlState Control::State() const {
  ControlState s;
  s.name = name_;
  s.kind = Kind();
  s.text = TextUtf8();
  s.visible = IsShown();
  s.enabled = IsEnabled();
  if (form_) {
    QWidget* fw = form_->focusWidget();
    // A focused child counts too: a radio button with the focus marks its group as focused.
    s.focused = fw && (fw == self_ || self_->isAncestorOf(fw));
  }
  AddState(s);
  return s;
}

}  // namespace kolva::ui
