// qvprint's command line: qvdialog's options that make sense in a window, and
// qvprint's own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/dialog-session/options.h"

namespace qv::qvprint {

struct PrintOptions {
  qv::session::Options dialog;             // qvdialog's options (no steps on the command line)
  std::optional<std::string> screenshots;  // --screenshot DIR
  std::vector<std::string> presses;        // --press BUTTON, in order
  std::optional<std::string> document;     // DOCUMENT, the file Print submits
  bool ppdGiven = false;                   // --ppd, --ppd-for or --queue-id: no scheduler
  bool wait = false;                       // --wait: the job shown until it ends
};

// Reads the command line: --screenshot DIR, --press print|cancel, qvdialog's
// options that make sense in a window and one DOCUMENT; throws
// qv::session::UsageError.
PrintOptions ParsePrintOptions(int argc, char** argv, const char* environmentPlugins);

// The usage text.
const char* PrintUsageText();

}  // namespace qv::qvprint
