// A round of everything a user does in the print dialog, on qvdialog's own
// dialog host: shared by the panels' cycle test and the fuzz targets that
// open panels.
#pragma once

#include <string>

#include "tools/dialog-session/options.h"

namespace qvtest {

// Runs one dialog with `options` from start to shut-down and acts on every
// control of every panel it opens: show, a few items of each pop-up, each
// check box on and off, text typed, pasted, erased and committed in each
// entry field, summary, save, restore and hide; then a paper change, print,
// a second destination, print again, the state, and close. Steps qvdialog
// would report as errors only end that step. Returns the number of panels the
// dialog opened at first, or -1 when it did not start (the PPD or the
// plug-ins could not be loaded, or unreadable settings), with the reason in
// `failure` when given.
int RunDialogRound(const qv::session::Options& options, std::string* failure = nullptr);

}  // namespace qvtest
