// The panels' alerts as real modal dialogs over qvprint's window.
#pragma once

#include <gtk/gtk.h>

#include "pdeframework/controls/alert.h"

namespace qv::qvprint {

// Shows `alert` as a modal dialog over `parent` and returns the code of the
// button pressed once the user closes it (closing the dialog otherwise counts
// as its default button). With `autoClose`, the dialog presses its default
// button itself once it is on screen: for scripts and tests.
int RunAlertDialog(GtkWindow* parent, const qv::Alert& alert, bool autoClose);

}  // namespace qv::qvprint
