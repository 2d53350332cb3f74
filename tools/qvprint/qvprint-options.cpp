// qvprint's command line.

#include "tools/qvprint/qvprint-options.h"

#include <set>
#include <vector>

namespace qvprint {

namespace {

// qvdialog's options that take a value.
const std::set<std::string>& ValueOptions() {
  static const std::set<std::string> names = {
      "--ppd",      "--ppd-for",       "--queue-id",   "--panels",      "--plugins",
      "--settings", "--save-settings", "--paper",      "--orientation", "--destination-paper",
      "--script",   "--print-to",      "--lp-command", "--job"};
  return names;
}

}  // namespace

// Splits qvprint's own options and the document from qvdialog's options.
PrintOptions ParsePrintOptions(int argc, char** argv, const char* environmentPlugins) {
  PrintOptions options;
  std::vector<std::string> passed = {argc > 0 ? argv[0] : "qvprint"};
  std::optional<std::string> printer;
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
        throw qvdialog::UsageError("option " + name + " needs a value");
      }
      return argv[++i];
    };
    if (name == "--printer") {
      printer = value();
    } else if (name == "--screenshot") {
      options.screenshots = value();
    } else if (name == "--press") {
      options.press = value();
      if (*options.press != "print" && *options.press != "cancel") {
        throw qvdialog::UsageError("--press: \"" + *options.press + "\" is not print or cancel");
      }
    } else if (name == "--preset") {
      throw qvdialog::UsageError("--preset: presets are not available in this build");
    } else if (word == "--") {
      for (++i; i < argc; ++i) {
        if (document) {
          throw qvdialog::UsageError(std::string("one document only: ") + argv[i]);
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
        throw qvdialog::UsageError("one document only: " + word);
      }
      document = word;
    }
  }

  std::vector<char*> words;
  for (std::string& word : passed) {
    words.push_back(word.data());
  }
  options.dialog =
      qvdialog::ParseOptions(static_cast<int>(words.size()), words.data(), environmentPlugins);
  if (printer) {
    options.dialog.queueId = *printer;
    if (!options.dialog.printTo) {
      options.dialog.printTo = *printer;
    }
  }
  if (document) {
    options.dialog.jobFile = *document;
  }
  if (options.dialog.printTo && !options.dialog.jobFile) {
    // Nothing to submit: printing is the panels' checks and the job options.
    options.dialog.printTo.reset();
  }
  return options;
}

const char* PrintUsageText() {
  return "Usage: qvprint [options] [DOCUMENT]\n"
         "The TALVERIN print-dialog panels in a desktop window (GTK 4).\n"
         "\n"
         "  --printer QUEUE        the printer to show first and to print DOCUMENT on\n"
         "  --screenshot DIR       writes each page of the window as DIR/<panel>.png\n"
         "  --press print|cancel   presses that button after the script\n"
         "  --script FILE          runs qvdialog's steps on the window's controls, then ends\n"
         "  --json                 prints the final state (as qvdialog's, with the window)\n"
         "  --ppd FILE, --ppd-for ID=FILE, --queue-id ID, --panels LIST, --plugins DIR,\n"
         "  --settings FILE, --save-settings FILE, --paper NAME:WxL, --orientation N,\n"
         "  --fit-to-page, --destination-paper NAME, --no-syslog, --print-to QUEUE,\n"
         "  --job FILE             as in qvdialog\n"
         "  --help                 shows this text\n";
}

}  // namespace qvprint
