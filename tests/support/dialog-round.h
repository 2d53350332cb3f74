// A round of everything a user does in the print dialog, on the dialog
// session: shared by the panels' cycle test and the fuzz targets that
// open panels.
#pragma once

#include <optional>
#include <string>

#include "tools/dialog-session/session-config.h"

namespace qvtest {

// Runs one dialog with `config` from start to shut-down and acts on every
// control of every panel it opens: show, a few items of each pop-up, each
// check box on and off, text typed, pasted, erased and committed in each
// entry field, summary, save, restore and hide; then a paper change, print,
// a second destination, print again, the state, and close. Steps qvdialog
// would report as errors only end that step. Returns the number of panels the
// dialog opened at first, or -1 when it did not start (the PPD or the
// plug-ins could not be loaded, or unreadable settings), with the reason in
// `failure` when given. With `saveSettingsTo`, the settings are written there
// at the end, as a front end's --save-settings writes them.
int RunDialogRound(const qv::session::SessionConfig& config, std::string* failure = nullptr,
                   const std::optional<std::string>& saveSettingsTo = std::nullopt);

}  // namespace qvtest
