// Check boxes: a button with a title and a state, 0 (off), 1 (on) or -1 (mixed).
#pragma once

#include <string>

#include "pdeframework/controls/control.h"
#include "pdeframework/controls/user-action.h"

namespace qv {

inline constexpr int NSOffState = 0;
inline constexpr int NSOnState = 1;
inline constexpr int NSMixedState = -1;

// Its intValue equals its state; setState and setIntValue take any integer:
// positive values turn it on, negative ones make it mixed.
class CheckBox : public Control {
 public:
  using Control::Control;
  ControlKind kind() const override { return ControlKind::CheckBox; }

  virtual int state() const = 0;
  virtual void setState(int state) = 0;
  virtual const std::string& title() const = 0;
  virtual void setTitle(std::string title) = 0;

  // The user clicks: off becomes on, on becomes off, mixed becomes on; then
  // the action is sent. Ignored on a disabled or hidden check box.
  virtual UserActionResult userClick() = 0;
  // Clicks as often as needed (at most twice) to reach on or off.
  UserActionResult userSetChecked(bool checked);
};

}  // namespace qv
