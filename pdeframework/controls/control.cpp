// The base of every control.

#include "pdeframework/controls/control.h"

#include <climits>
#include <cstdint>

#include "pdeframework/controls/view.h"

namespace qv {

// The kind's name.
const char* ControlKindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::View:
      return "view";
    case ControlKind::PopUpButton:
      return "popup";
    case ControlKind::CheckBox:
      return "checkbox";
    case ControlKind::TextField:
      return "textfield";
    case ControlKind::SecureTextField:
      return "securetextfield";
    case ControlKind::StaticText:
      return "statictext";
  }
  return "control";
}

// Whether the control and every view around it are shown.
bool Control::isShown() const {
  for (const Control* control = this; control != nullptr; control = control->superview()) {
    if (control->isHidden()) {
      return false;
    }
  }
  return true;
}

// Sends the action; a copy is called so the action may replace itself.
void Control::sendAction() {
  if (action_) {
    const ControlAction action = action_;
    action(*this);
  }
}

// The leading integer of a text.
int LeadingIntValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\f' || text[i] == '\v')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<std::int64_t>(INT_MAX) + 1) {
      value = static_cast<std::int64_t>(INT_MAX) + 1;
    }
  }
  if (negative) {
    value = -value;
  }
  if (value > INT_MAX) {
    return INT_MAX;
  }
  if (value < INT_MIN) {
    return INT_MIN;
  }
  return static_cast<int>(value);
}

}  // namespace qv
