// The dialog session for fuzz targets: the front ends' own DialogSession, run in-process
// on the plug-ins the build made (tests/support/dialog-round.h acts on them).
#pragma once

#include <string>
#include <vector>

#include "tools/dialog-session/dialog-session.h"
#include "tools/dialog-session/script.h"
#include "tools/dialog-session/session-config.h"

namespace qvfuzz {

// Sets the process up to run dialogs: the sample key configuration for the
// security panel's cipher, the panels' log lines kept out of syslog and
// standard error, qvdialog's own output dropped, and every plug-in module
// of the build loaded once and kept loaded, so that the many dialogs of a run
// share one copy of each module (and its coverage counters).
void PrepareDialogProcess();

// The build's plug-in bundles: every *.plugin folder in its plug-in folder.
const std::vector<std::string>& PlugInBundles();

// The configuration qvdialog has with nothing given: the sample PPD and every
// plug-in of the build's plug-in folder.
qv::session::SessionConfig DialogOptions();

// Runs a dialog as qvdialog's main does: start, the steps until the first
// error, the state, the shut-down. Errors qvdialog reports are results here.
void RunDialog(const qv::session::SessionConfig& config,
               const std::vector<qv::session::Step>& steps);

}  // namespace qvfuzz
