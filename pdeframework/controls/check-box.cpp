// Check boxes: what the user's clicks do whatever the widget.

#include "pdeframework/controls/check-box.h"

namespace qv {

// Clicks until the box shows the asked state.
UserActionResult CheckBox::userSetChecked(bool checked) {
  if (const UserActionResult can = UserCanAct(*this); can != UserActionResult::Done) {
    return can;
  }
  const int wanted = checked ? NSOnState : NSOffState;
  for (int clicks = 0; clicks < 2 && state() != wanted; ++clicks) {
    if (const UserActionResult result = userClick(); result != UserActionResult::Done) {
      return result;
    }
  }
  return UserActionResult::Done;
}

}  // namespace qv
