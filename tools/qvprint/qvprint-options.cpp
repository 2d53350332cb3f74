// qvprint's command line.

#include "tools/qvprint/qvprint-options.h"

#include <set>
#include <vector>

namespace qv::qvprint {

namespace {

// qvdialog's options that take a value.
const std::set<std::string>& ValueOptions() {
  static const std::set<std::string> names = {
      "--ppd",         "--ppd-for",           "--queue-id", "--panels",  "--plugins",
      "--settings",    "--save-settings",     "--paper",    "--printer", "--title",
      "--orientation", "--destination-paper", "--script",   "--preset"};
  return names;
}

}  // namespace

// Splits qvprint's own options and the document from qvdialog's options.
PrintOptions ParsePrintOptions(int argc, char** argv, const char* environmentPlugins) {
  PrintOptions options;
  std::vector<std::string> passed = {argc > 0 ? argv[0] : "qvprint"};
  std::optional<std::string> document;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    std::string name = word;
    std::optional<std::string> inlineValue;
    if (const std::size_t equals = word.find('=');
        word.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = word.substr(0, equals);
      inlineValue = word.substr(equals + 1);
    }
    auto value = [&]() -> std::string {
      if (inlineValue) {
        return *inlineValue;
      }
      if (i + 1 >= argc) {
        throw qv::session::UsageError("option " + name + " needs a value");
      }
      return argv[++i];
    };
    if (name == "--screenshot") {
      options.screenshots = value();
    } else if (name == "--press") {
      const std::string button = value();
      const std::string action = button.substr(0, button.find('='));
      const bool preset =
          button.find('=') != std::string::npos &&
          (action == "load-preset" || action == "save-preset" || action == "delete-preset");
      if (button != "print" && button != "cancel" && !preset) {
        throw qv::session::UsageError("--press: \"" + button +
                                      "\" is not print, cancel or {load,save,delete}-preset=NAME");
      }
      options.presses.push_back(button);
    } else if (name == "--wait") {
      options.wait = true;
    } else if (name == "--file" || name == "--list-printers" || name == "--list-presets" ||
               name == "--delete-preset") {
      throw qv::session::UsageError(name + ": qvdialog's; qvprint takes the DOCUMENT itself and " +
                                    "lists printers and presets in its window");
    } else if (word == "--") {
      for (++i; i < argc; ++i) {
        if (document) {
          throw qv::session::UsageError(std::string("one document only: ") + argv[i]);
        }
        document = argv[i];
      }
    } else if (word.rfind("--", 0) == 0) {
      passed.push_back(word);
      if (!inlineValue && ValueOptions().count(name) != 0 && i + 1 < argc) {
        passed.push_back(argv[++i]);
      }
    } else {
      if (document) {
        throw qv::session::UsageError("one document only: " + word);
      }
      document = word;
    }
  }

  std::vector<char*> words;
  for (std::string& word : passed) {
    words.push_back(word.data());
  }
  options.dialog =
      qv::session::ParseOptions(static_cast<int>(words.size()), words.data(), environmentPlugins);
  for (const std::string& word : passed) {
    options.ppdGiven =
        options.ppdGiven || word.rfind("--ppd", 0) == 0 || word.rfind("--queue-id", 0) == 0;
  }
  options.document = document;
  return options;
}

const char* PrintUsageText() {
  return "Usage: qvprint [options] [DOCUMENT]\n"
         "The TALVERIN print-dialog panels in a desktop window (GTK 4).\n"
         "\n"
         "  --printer QUEUE        the CUPS queue to show first (else the default one)\n"
         "  --preset NAME          starts from that preset, stored again after printing\n"
         "  --wait                 shows the printed job until it ends (with --press print)\n"
         "  --screenshot DIR       writes each page of the window as DIR/<panel>.png\n"
         "  --press BUTTON         presses that button after the script: print, cancel,\n"
         "                         load-preset=NAME, save-preset=NAME, delete-preset=NAME\n"
         "                         (repeatable, in order)\n"
         "  --script FILE          runs qvdialog's steps on the window's controls, then ends\n"
         "  --json                 prints the final state (as qvdialog's, with the window)\n"
         "  --ppd FILE, --ppd-for ID=FILE, --queue-id ID, --panels LIST, --plugins DIR,\n"
         "  --settings FILE, --save-settings FILE, --paper NAME:WxL, --orientation N,\n"
         "  --fit-to-page, --destination-paper NAME, --title TITLE,\n"
         "  --no-syslog            as in qvdialog (--ppd and --queue-id show a PPD file\n"
         "                         instead of the scheduler's queues)\n"
         "  --help                 shows this text\n";
}

}  // namespace qv::qvprint
