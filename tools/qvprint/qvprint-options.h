// qvprint's command line: the options both dialogs take, qvprint's own and
// the document.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/dialog-session/session-config.h"
#include "tools/front-end/command-line.h"

namespace qv::qvprint {

struct PrintOptions {
  qv::session::SessionConfig session;  // the session's configuration
  qv::frontend::FrameOptions frame;    // the script, the JSON state, the log, the settings saved
  std::optional<std::string> screenshots;  // --screenshot DIR
  std::vector<std::string> presses;        // --press BUTTON, in order
  std::optional<std::string> document;     // DOCUMENT, the file Print submits
  bool ppdGiven = false;                   // --ppd, --ppd-for or --queue-id: no scheduler
  bool wait = false;                       // --wait: the job shown until it ends
};

// Reads the command line: --screenshot DIR, --press BUTTON, --wait, the
// options both dialogs take and one DOCUMENT; throws
// qv::session::UsageError.
PrintOptions ParsePrintOptions(int argc, char** argv, const char* environmentPlugins);

// The usage text.
const char* PrintUsageText();

}  // namespace qv::qvprint
