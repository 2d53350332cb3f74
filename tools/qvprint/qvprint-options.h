// qvprint's command line: qvdialog's options that make sense in a window, and
// qvprint's own.
#pragma once

#include <optional>
#include <string>

#include "tools/qvdialog/options.h"

namespace qvprint {

struct PrintOptions {
  qvdialog::Options dialog;                // qvdialog's options (no steps on the command line)
  std::optional<std::string> screenshots;  // --screenshot DIR
  std::optional<std::string> press;        // --press print|cancel
};

// Reads the command line: --printer QUEUE (the queue to show and print to),
// --screenshot DIR, --press print|cancel, qvdialog's options and one
// DOCUMENT; throws qvdialog::UsageError.
PrintOptions ParsePrintOptions(int argc, char** argv, const char* environmentPlugins);

// The usage text.
const char* PrintUsageText();

}  // namespace qvprint
