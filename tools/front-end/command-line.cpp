// The options both dialogs take.

#include "tools/front-end/command-line.h"

#include <algorithm>
#include <vector>

#include "tools/dialog-session/presets.h"

namespace qv::frontend {

using session::SessionConfig;
using session::UsageError;

namespace {

// --panels LIST: known panels, each once.
std::vector<std::string> PanelList(const std::string& list) {
  // Reads the command line shared by both dialogs into the session's configuration and the frame's
  // options. ReadOptions walks argv once, wraps each option in an OptionWord and offers it to the
  // program first, then to ReadSharedOption. The OptionWord holds a reference to the walk's index,
  // so a value taken from the next word also moves the walk past it. Rules between options are
  // checked after the walk, so their order on the command line does not matter. Bad input ends in
  // a UsageError, by which time the configuration may be partly filled.
  std::vector<std::string> panels;
  std::size_t start = 0;
  // With <= an empty last piece is still looked up: "setup," gives "setup" and then an empty name,
  // and an empty list gives one empty name.
  while (start <= list.size()) {
    // With no comma left, find returns npos and min turns it into the list's length. For
    // "setup,security" (14 characters) the commas are taken at 5 and 14; start then becomes 15 and
    // ends the loop.
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string panel = list.substr(start, comma - start);
    const auto& known = session::KnownPanelNames();
    if (std::find(known.begin(), known.end(), panel) == known.end()) {
      throw UsageError("--panels: unknown panel \"" + panel +
                       "\" (known: security, finishing, setup)");
    }
    if (std::find(panels.begin(), panels.end(), panel) != panels.end()) {
      throw UsageError("--panels: panel \"" + panel + "\" named twice");
    }
    panels.push_back(panel);
    start = comma + 1;
  }
  return panels;
}

// One shared option; returns whether `option` is one.
bool ReadSharedOption(OptionWord& option, SessionConfig& config, FrameOptions& frame,
                      SharedOptionsRead& read, bool& queueIdGiven) {
  const std::string& name = option.name();
  if (name == "--ppd") {
    config.ppd = option.value();
    read.ppdFileGiven = true;
  } else if (name == "--ppd-for") {
    const std::string pair = option.value();
    const std::size_t equals = pair.find('=');
    // Refuses an empty id ("=f"), no equals sign ("q") and an empty file ("q="). The split is at
    // the first equals sign, so "q=a=b.ppd" gives the queue q the file a=b.ppd.
    if (equals == 0 || equals == std::string::npos || equals + 1 == pair.size()) {
      throw UsageError("--ppd-for: \"" + pair + "\" is not ID=FILE");
    }
    config.ppdForQueue[pair.substr(0, equals)] = pair.substr(equals + 1);
    read.ppdFileGiven = true;
  } else if (name == "--queue-id") {
    config.queueId = option.value();
    read.ppdFileGiven = queueIdGiven = true;
    if (config.queueId.empty()) {
      throw UsageError("--queue-id: the queue id is empty");
    }
  } else if (name == "--printer") {
    config.printer = option.value();
    // Refusing a leading dash also catches a forgotten name: in "--printer --json" the next word
    // was taken as the value.
    if (config.printer->empty() || (*config.printer)[0] == '-') {
      throw UsageError("--printer: \"" + *config.printer + "\" is not a queue name");
    }
  } else if (name == "--panels") {
    config.panels = PanelList(option.value());
  } else if (name == "--plugins") {
    config.pluginFolder = option.value();
  } else if (name == "--settings") {
    config.settingsFile = option.value();
  } else if (name == "--preset") {
    config.preset = PresetNameOption(name, option.value());
  } else if (name == "--paper") {
    const std::string paper = option.value();
    // The last colon splits, so the name may hold colons itself: "A:B:210x297" gives the name
    // "A:B" and the size "210x297". A colon at 0 would mean an empty name.
    const std::size_t colon = paper.rfind(':');
    if (colon == 0 || colon == std::string::npos) {
      throw UsageError("--paper: \"" + paper + "\" is not NAME:WIDTHxLENGTH");
    }
    config.paper.name = paper.substr(0, colon);
    session::ParsePaperSize(paper.substr(colon + 1), "--paper", config.paper);
  } else if (name == "--orientation") {
    const std::string orientation = option.value();
    // The size is tested first, so "" and "12" are refused before the digit is looked at; a single
    // '3' then becomes the number 3.
    if (orientation.size() != 1 || orientation[0] < '1' || orientation[0] > '4') {
      throw UsageError("--orientation: \"" + orientation + "\" is not 1, 2, 3 or 4");
    }
    config.orientation = orientation[0] - '0';
  } else if (name == "--fit-to-page") {
    // A switch must call noValue, or "--fit-to-page=no" would be accepted and turn it on.
    option.noValue();
    config.fitToPage = true;
  } else if (name == "--destination-paper") {
    config.destinationPaper = option.value();
  } else if (name == "--title") {
    config.title = option.value();
  } else if (name == "--save-settings") {
    frame.saveSettingsFile = option.value();
  } else if (name == "--script") {
    frame.scriptFile = option.value();
  } else if (name == "--json") {
    option.noValue();
    frame.json = true;
  } else if (name == "--no-syslog") {
    option.noValue();
    frame.syslog = false;
  } else if (name == "--help") {
    option.noValue();
    frame.help = true;
  } else {
    // The option's value has not been taken at this point, and ReadOptions reports the option as
    // unknown.
    return false;
  }
  return true;
}

}  // namespace

OptionWord::OptionWord(int argc, char** argv, int& index)
    : argc_(argc), argv_(argv), index_(index), name_(argv[index]) {
  // Splits at the first equals sign, so "--ppd-for=q=f" has the value "q=f". "--title=" has an
  // inline value that is empty, which differs from none: value() then returns "" and does not take
  // the next word.
  if (const std::size_t equals = name_.find('='); equals != std::string::npos) {
    inlineValue_ = name_.substr(equals + 1);
    name_.resize(equals);
  }
}

std::string OptionWord::value() {
  if (inlineValue_) {
    return *inlineValue_;
  }
  if (index_ + 1 >= argc_) {
    throw UsageError("option " + name_ + " needs a value");
  }
  // Moves the caller's index, so value() is to be called once for an option; a second call would
  // take another word. The word is taken even when it begins with dashes.
  return argv_[++index_];
}

void OptionWord::noValue() const {
  if (inlineValue_) {
    throw UsageError("option " + name_ + " takes no value");
  }
}

// The program's options first, then the shared ones; operands as they come.
SharedOptionsRead ReadOptions(int argc, char** argv, const ProgramOptions& program,
                              SessionConfig& config, FrameOptions& frame) {
  SharedOptionsRead read;
  bool queueIdGiven = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    // Only two dashes make an option, so "-" and "-x" are operands.
    if (optionsEnded || word.rfind("--", 0) != 0) {
      program.operand(word);
      optionsEnded = optionsEnded || program.operandsEndOptions;
      continue;
    }
    OptionWord option(argc, argv, i);
    // When the program claims an option the shared reader never sees it, so a program can take
    // over a shared name. A handler that returns false must not have called value(), which may
    // have moved the index.
    if ((program.option && program.option(option)) ||
        ReadSharedOption(option, config, frame, read, queueIdGiven)) {
      continue;
    }
    throw UsageError("unknown option " + option.name());
  }
  if (config.printer && read.ppdFileGiven) {
    throw UsageError(
        "--printer takes the PPD and the queue id from the scheduler; "
        "--ppd, --ppd-for and --queue-id go without it");
  }
  if (config.preset && config.settingsFile) {
    throw UsageError("--preset and --settings both name the settings to start from; give one");
  }
  return read;
}

// Hands the name back unchanged, so that the check can stand inside an assignment, as for
// --preset.
std::string PresetNameOption(const std::string& option, const std::string& name) {
  if (!session::IsPresetName(name)) {
    throw UsageError(option + ": \"" + name +
                     "\" is not a preset name (not empty, no \"/\" or control characters, "
                     "not beginning with \".\", at most 200 bytes)");
  }
  return name;
}

}  // namespace qv::frontend
