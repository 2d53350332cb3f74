// User-action outcomes.

#include "pdeframework/controls/user-action.h"

namespace qv {

// The outcome's name.
const char* UserActionResultName(UserActionResult result) {
  // No default label, so a compiler that checks enum switches can point out an enumerator added
  // without a name.
  switch (result) {
    case UserActionResult::Done:
      return "done";
    case UserActionResult::IgnoredDisabled:
      return "ignored-disabled";
    case UserActionResult::IgnoredHidden:
      return "ignored-hidden";
    case UserActionResult::IgnoredNoSuchItem:
      return "ignored-no-such-item";
    case UserActionResult::IgnoredItemDisabled:
      return "ignored-item-disabled";
    case UserActionResult::IgnoredNotEditable:
      return "ignored-not-editable";
    case UserActionResult::IgnoredNotEditing:
      return "ignored-not-editing";
    case UserActionResult::Refused:
      return "refused";
  }
  // Reached only by a value outside the enumerators, such as 8 cast to the enum, whose values run
  // from 0 to 7.
  return "unknown";
}

// A hidden control cannot be reached; a disabled one ignores the user.
UserActionResult UserCanAct(const Control& control) {
  // Tested before the enabled flag, so a control both hidden and disabled reports IgnoredHidden.
  if (!control.isShown()) {
    return UserActionResult::IgnoredHidden;
  }
  if (!control.isEnabled()) {
    return UserActionResult::IgnoredDisabled;
  }
  // Nothing has been done to the control yet; Done here only means neither check stopped the
  // action.
  return UserActionResult::Done;
}

}  // namespace qv
