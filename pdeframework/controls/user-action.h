// The outcome of a user action on a headless widget, so that a dialog host can
// report what the user's gesture did.
#pragma once

#include "pdeframework/controls/control.h"

namespace qv {

enum class UserActionResult {
  Done,                 // the control took the action
  IgnoredDisabled,      // the control is disabled
  IgnoredHidden,        // the control (or a view around it) is hidden
  IgnoredNoSuchItem,    // no item at that index
  IgnoredItemDisabled,  // the item is disabled
  IgnoredNotEditable,   // a static text cannot be edited
  IgnoredNotEditing,    // the field is not being edited
  Refused,              // the field's delegate refused to begin or end editing
};

// The outcome's name, as a dialog host prints it ("done", "ignored-disabled", ...).
const char* UserActionResultName(UserActionResult result);

// Whether the user can act on a control at all: Done, or why not.
UserActionResult UserCanAct(const Control& control);

}  // namespace qv
