// The command-line options both dialogs take: those that configure the
// session (the destination, the settings to start from, the plug-ins, the page
// format) and the frame's own (the script, the JSON state, the log, the
// settings saved at the end, --help). Each program is offered every option
// first and reads its own; the rest are read here.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "tools/dialog-session/session-config.h"

namespace qv::frontend {

// The frame's own options.
struct FrameOptions {
  bool help = false;
  bool json = false;                      // the final state as JSON on standard output
  bool syslog = true;                     // the panels' log lines into syslog too
  std::optional<std::string> scriptFile;  // steps from a file, "-" for standard input
  std::optional<std::string> saveSettingsFile;
};

// One option being read: "--name=value" or "--name value".
class OptionWord {
 public:
  OptionWord(int argc, char** argv, int& index);
  const std::string& name() const { return name_; }
  // Its value: the text after "=", else the next word. Throws UsageError when
  // there is none.
  std::string value();
  // Throws UsageError when it was given a value with "=".
  void noValue() const;

 private:
  int argc_;
  char** argv_;
  int& index_;
  std::string name_;
  std::optional<std::string> inlineValue_;
};

// How a program reads its own part of the command line.
struct ProgramOptions {
  // Offered every option first; returns whether it is the program's.
  std::function<bool(OptionWord& option)> option;
  // Given every word that is not an option, and every word after "--".
  std::function<void(const std::string& word)> operand;
  // Whether the first operand ends the options (the rest are operands too).
  bool operandsEndOptions = false;
};

// What the shared options said beyond the configuration.
struct SharedOptionsRead {
  bool ppdFileGiven = false;  // --ppd, --ppd-for or --queue-id: a PPD file, no scheduler
};

// Reads argv into `config` and `frame`, the program's own options and
// operands through `program`. Checks what the shared options need of each
// other. Throws UsageError naming the option.
SharedOptionsRead ReadOptions(int argc, char** argv, const ProgramOptions& program,
                              session::SessionConfig& config, FrameOptions& frame);

// Checks a preset name given to `option`; throws UsageError.
std::string PresetNameOption(const std::string& option, const std::string& name);

}  // namespace qv::frontend
