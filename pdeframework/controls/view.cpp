// Views: containers of controls.

#include "pdeframework/controls/view.h"

namespace qv {

// Adds a control at the end.
Control* View::addSubview(std::unique_ptr<Control> control) {
  if (!control) {
    return nullptr;
  }
  control->superview_ = this;
  subviews_.push_back(std::move(control));
  return subviews_.back().get();
}

// Finds a control by name, depth first in document order.
Control* View::controlNamed(std::string_view name) const {
  if (name.empty()) {
    return nullptr;
  }
  for (Control* control : allControls()) {
    if (control->name() == name) {
      return control;
    }
  }
  return nullptr;
}

// Lists the controls inside, depth first in document order.
std::vector<Control*> View::allControls() const {
  std::vector<Control*> found;
  for (const auto& control : subviews_) {
    found.push_back(control.get());
    if (control->kind() == ControlKind::View) {
      const auto inner = static_cast<const View&>(*control).allControls();
      found.insert(found.end(), inner.begin(), inner.end());
    }
  }
  return found;
}

}  // namespace qv
