// The headless check box.

#include "pdeframework/controls/headless-check-box.h"

namespace qv {

// Positive is on, negative mixed, zero off.
void HeadlessCheckBox::setState(int state) {
  state_ = state > 0 ? NSOnState : (state < 0 ? NSMixedState : NSOffState);
}

// One click.
UserActionResult HeadlessCheckBox::userClick() {
  if (const UserActionResult can = UserCanAct(*this); can != UserActionResult::Done) {
    return can;
  }
  state_ = state_ == NSOnState ? NSOffState : NSOnState;
  sendAction();
  return UserActionResult::Done;
}

// Clicks until the box shows the asked state.
UserActionResult HeadlessCheckBox::userSetChecked(bool checked) {
  if (const UserActionResult can = UserCanAct(*this); can != UserActionResult::Done) {
    return can;
  }
  const int wanted = checked ? NSOnState : NSOffState;
  for (int clicks = 0; clicks < 2 && state_ != wanted; ++clicks) {
    if (const UserActionResult result = userClick(); result != UserActionResult::Done) {
      return result;
    }
  }
  return UserActionResult::Done;
}

}  // namespace qv
