// A view: a container of controls, as an interface file nests them. It owns
// the controls inside it.
#pragma once

#include <memory>
#include <vector>

#include "pdeframework/controls/control.h"

namespace qv {

class View : public Control {
 public:
  using Control::Control;

  ControlKind kind() const override { return ControlKind::View; }

  // Adds a control (taking ownership) after the others; null is ignored.
  Control* addSubview(std::unique_ptr<Control> control);
  const std::vector<std::unique_ptr<Control>>& subviews() const { return subviews_; }

  // The first control named `name` inside this view, at any depth, in document
  // order; null when there is none or the name is empty.
  Control* controlNamed(std::string_view name) const;

  // Every control inside this view, at any depth, in document order.
  std::vector<Control*> allControls() const;

  // A view has no value of its own.
  std::string stringValue() const override { return {}; }
  void setStringValue(std::string_view) override {}
  int intValue() const override { return 0; }
  void setIntValue(int) override {}

 private:
  std::vector<std::unique_ptr<Control>> subviews_;
};

}  // namespace qv
