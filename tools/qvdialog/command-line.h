// qvdialog's command line: the options both dialogs take, qvdialog's own
// (the document to submit, waiting, listing printers and presets, deleting a
// preset) and the steps given after them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/dialog-session/session-config.h"
#include "tools/front-end/command-line.h"

namespace qv::qvdialog {

// What qvdialog is asked to do: play the dialog (with steps), or one of the
// listing and deleting actions that open no dialog.
enum class Action { Dialog, ListPrinters, ListPresets, DeletePreset };

struct CommandLine {
  Action action = Action::Dialog;
  session::SessionConfig session;
  frontend::FrameOptions frame;
  std::optional<std::string> deletePreset;
  std::vector<std::string> stepWords;  // the words after the options
};

// Reads the command line; throws session::UsageError. `environmentPlugins`
// is QVDIALOG_PLUGINS (null when unset).
CommandLine ParseCommandLine(int argc, char** argv, const char* environmentPlugins);

// The usage text.
const char* UsageText();

}  // namespace qv::qvdialog
