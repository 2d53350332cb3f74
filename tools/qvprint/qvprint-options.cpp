// qvprint's command line.

#include "tools/qvprint/qvprint-options.h"

namespace qv::qvprint {

using qv::session::UsageError;

// qvprint's own options and the document; the rest as both dialogs read them.
PrintOptions ParsePrintOptions(int argc, char** argv, const char* environmentPlugins) {
  PrintOptions options;
  // Defaults go in first because ReadOptions below receives this same session, so command-line
  // options apply on top of them.
  options.session = qv::session::DefaultSessionConfig(environmentPlugins);
  qv::frontend::ProgramOptions own;
  // The callbacks capture options by reference, so they may run only while this function is
  // active. Testing the optional rather than its text means even an empty word counts as the
  // document; with "a.ps b.ps" the second word throws.
  own.operand = [&](const std::string& word) {
    if (options.document) {
      throw UsageError("one document only: " + word);
    }
    options.document = word;
  };
  // Returning true claims the option; false leaves it to the reader shared by both dialogs.
  own.option = [&](qv::frontend::OptionWord& option) {
    const std::string& name = option.name();
    if (name == "--screenshot") {
      // A repeated --screenshot replaces the earlier folder. Setting it also makes main treat the
      // run as scripted, so the window doesn't wait for the user.
      options.screenshots = option.value();
    } else if (name == "--press") {
      const std::string button = option.value();
      // Without "=", find gives npos and action is the whole word. "save-preset=A=B" is cut at the
      // first "=", giving "save-preset".
      const std::string action = button.substr(0, button.find('='));
      // The "=" is tested separately because a bare "load-preset" would otherwise match. An empty
      // name, as in "load-preset=", passes here.
      const bool preset =
          button.find('=') != std::string::npos &&
          (action == "load-preset" || action == "save-preset" || action == "delete-preset");
      if (button != "print" && button != "cancel" && !preset) {
        throw UsageError("--press: \"" + button +
                         "\" is not print, cancel or {load,save,delete}-preset=NAME");
      }
      // The whole word is kept, preset name included, for PrintWindow::press; main stops at the
      // first press that fails.
      options.presses.push_back(button);
    } else if (name == "--wait") {
      option.noValue();
      options.wait = true;
    } else if (name == "--file" || name == "--list-printers" || name == "--list-presets" ||
               name == "--delete-preset") {
      throw UsageError(name + ": qvdialog's; qvprint takes the DOCUMENT itself and " +
                       "lists printers and presets in its window");
    } else {
      return false;
    }
    return true;
  };
  // The callbacks fill options during this call. A true result makes ChooseDestination skip the
  // scheduler.
  options.ppdGiven =
      qv::frontend::ReadOptions(argc, argv, own, options.session, options.frame).ppdFileGiven;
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
