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

}  // namespace qv
