// qvdialog's command line.

#include "tools/dialog-session/options.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tools/dialog-session/presets.h"

namespace qv::session {

namespace {

// Reads a number of points: finite and greater than 0.
bool ParsePoints(const std::string& text, double& points) {
  // strtod converts nothing from an empty text and returns 0 with end on the terminator, so the
  // test for a complete parse alone would let it pass.
  if (text.empty()) {
    return false;
  }
  char* end = nullptr;
  points = std::strtod(text.c_str(), &end);
  // The whole text must be used up, so "595pt" fails although strtod reads 595 from it. isfinite
  // turns away "inf", "nan" and an overflowing "1e999". On failure points may already have been
  // overwritten.
  return end != nullptr && *end == '\0' && std::isfinite(points) && points > 0;
}

// The folder the running program lies in; empty when it cannot be told.
std::filesystem::path ProgramFolder() {
  std::error_code error;
  // canonical follows the /proc link to the real executable, so starting the program through a
  // symbolic link still gives the folder it lies in. The error_code form reports failure without
  // throwing.
  const auto self = std::filesystem::canonical("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

// Whether the program runs from the build tree it was built in.
bool RunsFromBuildTree() {
  const auto folder = ProgramFolder();
  // When the program's place cannot be told, the build's paths are used, since there is no folder
  // to resolve an installed path against.
  if (folder.empty()) {
    return true;
  }
  std::error_code error;
  // weakly_canonical also accepts a folder that does not exist, as on a machine that has no build
  // tree. Both sides have their links resolved, so the comparison is not misled by a linked build
  // folder.
  const auto buildBin = std::filesystem::weakly_canonical(QVDIALOG_BUILD_BIN_DIR, error);
  return !error && folder == buildBin;
}

// An installed folder: a relative one lies beside the program's own folder, so
// an installation moved as a whole (or unpacked below DESTDIR) finds its parts.
std::string InstalledPath(const char* path) {
  const std::filesystem::path installed(path);
  const auto folder = ProgramFolder();
  if (installed.is_absolute() || folder.empty()) {
    return installed.string();
  }
  // Normalising folds the ".." steps away: from /opt/qv/bin, "../share/a.ppd" becomes
  // /opt/qv/share/a.ppd.
  return (folder / installed).lexically_normal().string();
}

}  // namespace

// The three panels in the dialog's order.
const std::vector<std::string>& KnownPanelNames() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // ParseOptions checks --panels against this list but spells the names out in its error message,
  // so both change together.
  static const std::vector<std::string> names = {"security", "finishing", "setup"};
  return names;
}

// "security" -> "SecurityPane.plugin".
std::string BundleNameForPanel(const std::string& panel) {
  std::string name = panel;
  if (!name.empty()) {
    // The arithmetic holds only for a lowercase ASCII first letter, which each name in
    // KnownPanelNames has.
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
  }
  return name + "Pane.plugin";
}

// Parses "WIDTHxLENGTH".
void ParsePaperSize(const std::string& text, const std::string& what, PaperSpec& paper) {
  // The split is at the first "x": "595x842" gives 595 and 842. A second "x", as in "595x842x1",
  // stays in the length and makes ParsePoints refuse it.
  const std::size_t x = text.find('x');
  if (x == std::string::npos || !ParsePoints(text.substr(0, x), paper.width) ||
      !ParsePoints(text.substr(x + 1), paper.length)) {
    throw UsageError(what + ": paper size \"" + text +
                     "\" is not WIDTHxLENGTH in points (for example 595x842)");
  }
}

// The build's or the installation's plug-in folder.
std::string DefaultPluginFolder() {
  return RunsFromBuildTree() ? QVDIALOG_BUILD_PLUGINS : InstalledPath(QVDIALOG_INSTALLED_PLUGINS);
}

// The build's or the installation's sample PPD.
std::string DefaultPPD() {
  return RunsFromBuildTree() ? QVDIALOG_SOURCE_PPD : InstalledPath(QVDIALOG_INSTALLED_PPD);
}

// Reads the options, then takes every word after them as step words.
Options ParseOptions(int argc, char** argv, const char* environmentPlugins) {
  Options options;
  // Defaults go in before the loop, so an option simply overwrites them.
  options.ppd = DefaultPPD();
  // An environment value that is set but empty counts as unset. The order of precedence is
  // --plugins, then the environment, then the default folder.
  options.pluginFolder = environmentPlugins != nullptr && *environmentPlugins != '\0'
                             ? environmentPlugins
                             : DefaultPluginFolder();

  // options.ppd holds the default from the start, so its value cannot tell whether the user named
  // a PPD. These flags record that for the check against --printer after the loop.
  bool ppdGiven = false;
  bool queueIdGiven = false;
  int i = 1;
  for (; i < argc; ++i) {
    std::string word = argv[i];
    // The "--" itself is dropped, and what follows is steps even where a word begins with "--".
    if (word == "--") {
      ++i;
      break;
    }
    // The first word without "--" ends the options for good: in "print --json", both are step
    // words. A word with a single dash ends them too.
    if (word.rfind("--", 0) != 0) {
      break;
    }

    // 1. "--name=value" or "--name value".
    std::string name = word;
    // Only the first "=" splits, so "--ppd-for=lab=a.ppd" has the value "lab=a.ppd". An optional
    // keeps "--title=", an empty value, apart from "--title", which takes its value from the next
    // word.
    std::optional<std::string> inlineValue;
    if (const std::size_t equals = word.find('='); equals != std::string::npos) {
      name = word.substr(0, equals);
      inlineValue = word.substr(equals + 1);
    }
    // Call this at most once per option, because it moves i past the word it takes. The next word
    // is taken whatever it looks like: "--title --json" makes "--json" the title.
    auto value = [&]() -> std::string {
      if (inlineValue) {
        return *inlineValue;
      }
      if (i + 1 >= argc) {
        throw UsageError("option " + name + " needs a value");
      }
      return argv[++i];
    };
    auto presetName = [&](const std::string& preset) {
      if (!IsPresetName(preset)) {
        throw UsageError(name + ": \"" + preset +
                         "\" is not a preset name (not empty, no \"/\" or control characters, "
                         "not beginning with \".\", at most 200 bytes)");
      }
      return preset;
    };
    auto setAction = [&](Action action) {
      // Dialog stands for no action chosen yet. The same action given twice passes; two different
      // ones do not.
      if (options.action != Action::Dialog && options.action != action) {
        throw UsageError("--list-printers, --list-presets and --delete-preset go alone");
      }
      options.action = action;
    };
    auto noValue = [&]() {
      if (inlineValue) {
        throw UsageError("option " + name + " takes no value");
      }
    };

    // 2. The option itself.
    if (name == "--ppd") {
      options.ppd = value();
      ppdGiven = true;
    } else if (name == "--ppd-for") {
      const std::string pair = value();
      const std::size_t equals = pair.find('=');
      // Refuses "=FILE", "ID" and "ID=". The split is at the first "=", so a file name may contain
      // one but an ID cannot.
      if (equals == 0 || equals == std::string::npos || equals + 1 == pair.size()) {
        throw UsageError("--ppd-for: \"" + pair + "\" is not ID=FILE");
      }
      options.ppdForQueue[pair.substr(0, equals)] = pair.substr(equals + 1);
    } else if (name == "--queue-id") {
      options.queueId = value();
      queueIdGiven = true;
      if (options.queueId.empty()) {
        throw UsageError("--queue-id: the queue id is empty");
      }
    } else if (name == "--panels") {
      // Collected apart and moved into the options once the whole list has passed, so a repeated
      // --panels replaces the earlier list instead of adding to it.
      std::vector<std::string> panels;
      const std::string list = value();
      std::size_t start = 0;
      // With "<=", an empty list or a trailing comma still yields one empty name, which is then
      // refused as unknown. For "security,setup" (14 characters) start goes 0, 9, 15 and the loop
      // ends.
      while (start <= list.size()) {
        // After the last comma find returns npos, which min cuts to the list's end.
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string panel = list.substr(start, comma - start);
        bool known = false;
        for (const std::string& name : KnownPanelNames()) {
          known = known || name == panel;
        }
        if (!known) {
          throw UsageError("--panels: unknown panel \"" + panel +
                           "\" (known: security, finishing, setup)");
        }
        for (const std::string& earlier : panels) {
          if (earlier == panel) {
            throw UsageError("--panels: panel \"" + panel + "\" named twice");
          }
        }
        panels.push_back(panel);
        start = comma + 1;
      }
      options.panels = std::move(panels);
    } else if (name == "--plugins") {
      options.pluginFolder = value();
    } else if (name == "--settings") {
      options.settingsFile = value();
    } else if (name == "--save-settings") {
      options.saveSettingsFile = value();
    } else if (name == "--paper") {
      const std::string paper = value();
      // The last colon splits, so a paper name may itself contain colons. An empty size passes
      // here and is refused by ParsePaperSize.
      const std::size_t colon = paper.rfind(':');
      if (colon == 0 || colon == std::string::npos) {
        throw UsageError("--paper: \"" + paper + "\" is not NAME:WIDTHxLENGTH");
      }
      options.paper.name = paper.substr(0, colon);
      ParsePaperSize(paper.substr(colon + 1), "--paper", options.paper);
    } else if (name == "--orientation") {
      const std::string orientation = value();
      // The length is tested first, so "12" is refused and the digit's distance from '0' is the
      // value, 1 to 4.
      if (orientation.size() != 1 || orientation[0] < '1' || orientation[0] > '4') {
        throw UsageError("--orientation: \"" + orientation + "\" is not 1, 2, 3 or 4");
      }
      options.orientation = orientation[0] - '0';
    } else if (name == "--fit-to-page") {
      noValue();
      options.fitToPage = true;
    } else if (name == "--destination-paper") {
      options.destinationPaper = value();
    } else if (name == "--json") {
      noValue();
      options.json = true;
    } else if (name == "--no-syslog") {
      noValue();
      options.syslog = false;
    } else if (name == "--script") {
      options.scriptFile = value();
    } else if (name == "--printer") {
      options.printer = value();
      // A leading "-" is refused because value() takes any next word: in "--printer --file a.pdf"
      // the queue would otherwise be "--file".
      if (options.printer->empty() || (*options.printer)[0] == '-') {
        throw UsageError("--printer: \"" + *options.printer + "\" is not a queue name");
      }
    } else if (name == "--list-printers") {
      noValue();
      setAction(Action::ListPrinters);
    } else if (name == "--file") {
      options.file = value();
      if (options.file->empty()) {
        throw UsageError("--file: the document's name is empty");
      }
    } else if (name == "--title") {
      options.title = value();
    } else if (name == "--wait") {
      noValue();
      options.wait = true;
    } else if (name == "--preset") {
      options.preset = presetName(value());
    } else if (name == "--list-presets") {
      noValue();
      setAction(Action::ListPresets);
    } else if (name == "--delete-preset") {
      // The name is checked before the action is set, and DeletePreset is chosen only with a valid
      // name stored.
      options.deletePreset = presetName(value());
      setAction(Action::DeletePreset);
    } else if (name == "--print-to" || name == "--lp-command" || name == "--job") {
      // Caught ahead of the unknown-option branch so that the message can name the replacement. No
      // value is read, as the throw ends the parsing.
      throw UsageError(name +
                       " is gone: qvdialog --printer QUEUE --file DOCUMENT prints through "
                       "the CUPS API");
    } else if (name == "--help") {
      noValue();
      // Only a flag: parsing goes on, so a wrong option after --help still throws.
      options.help = true;
    } else {
      throw UsageError("unknown option " + name);
    }
  }

  // 3. The steps, and what the options need of each other.
  for (; i < argc; ++i) {
    // i stands on the first step word, or just past "--". The words are kept as they are, without
    // being checked here.
    options.stepWords.emplace_back(argv[i]);
  }
  // These checks wait until all options are read, so the order in which they were given does not
  // matter.
  if (options.printer && (ppdGiven || !options.ppdForQueue.empty() || queueIdGiven)) {
    throw UsageError(
        "--printer takes the PPD and the queue id from the scheduler; "
        "--ppd, --ppd-for and --queue-id go without it");
  }
  if (options.file && !options.printer) {
    throw UsageError("--file needs --printer QUEUE, the queue to print to");
  }
  // Since --file has just been shown to have a --printer, this makes --wait depend on both.
  if (options.wait && !options.file) {
    throw UsageError("--wait needs --file DOCUMENT, a job to wait for");
  }
  if (options.preset && options.settingsFile) {
    throw UsageError("--preset and --settings both name the settings to start from; give one");
  }
  if (options.action != Action::Dialog && !options.stepWords.empty()) {
    throw UsageError("--list-printers, --list-presets and --delete-preset take no steps");
  }
  return options;
}

// What --help prints.
const char* UsageText() {
  // One literal with static storage, so the caller frees nothing. The option names are written by
  // hand here and in ParseOptions, so a new option needs both.
  return "Usage: qvdialog [options] [STEP ...]\n"
         "Plays the print dialog for the TALVERIN panels and drives them with steps.\n"
         "\n"
         "Options:\n"
         "  --ppd FILE                 the destination's PPD (default: the sample PPD)\n"
         "  --ppd-for ID=FILE          the PPD of queue ID for the destination step\n"
         "  --queue-id ID              the destination's queue id (default: default)\n"
         "  --panels LIST              panels to open, from security,finishing,setup\n"
         "  --plugins DIR              the plug-in folder (also QVDIALOG_PLUGINS)\n"
         "  --settings FILE            print settings to start from (property list)\n"
         "  --save-settings FILE       write the print settings at the end (mode 0600)\n"
         "  --paper NAME:WxL           the document's paper in points (default A4:595x842)\n"
         "  --orientation 1..4         portrait, landscape, reverse portrait, reverse landscape\n"
         "  --fit-to-page              scale the document to the destination paper\n"
         "  --destination-paper NAME   the destination's paper name\n"
         "  --json                     print the final state as JSON\n"
         "  --no-syslog                keep the panels' log lines out of syslog\n"
         "  --script FILE              read steps from FILE (- for standard input)\n"
         "  --printer QUEUE            the destination: a queue of the CUPS scheduler\n"
         "  --file DOCUMENT            after an accepted print, submit DOCUMENT to the queue\n"
         "  --title TITLE              the job's name (default: the document's file name)\n"
         "  --wait                     wait for the job's end; exit 1 unless it completed\n"
         "  --preset NAME              start from preset NAME; store it after print or save\n"
         "  --list-printers            list the scheduler's queues and their models\n"
         "  --list-presets             list the stored presets\n"
         "  --delete-preset NAME       delete a preset\n"
         "\n"
         "Steps:\n"
         "  select FIELD CHOICE|#N     check FIELD on|off\n"
         "  type FIELD TEXT            paste FIELD TEXT\n"
         "  input FIELD                type the next line of standard input\n"
         "  erase FIELD N              commit FIELD\n"
         "  show|hide|save|restore|summary PANEL\n"
         "  paper NAME WxL             destination ID\n"
         "  print                      state                 close\n"
         "\n"
         "Without --file, an accepted print writes its options for lp -o on standard output.\n"
         "\n"
         "Exit status: 0 done, 3 printing refused, 2 usage error, 1 PPD, plug-ins, queue,\n"
         "document or preset not usable, or the job not submitted or not completed.\n";
}

}  // namespace qv::session
