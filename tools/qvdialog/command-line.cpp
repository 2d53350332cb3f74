// qvdialog's command line.

#include "tools/qvdialog/command-line.h"

namespace qv::qvdialog {

using session::UsageError;

// The shared options and qvdialog's own; every word after them is a step word.
CommandLine ParseCommandLine(int argc, char** argv, const char* environmentPlugins) {
  // This is filled in place: the callbacks below capture it by reference, so it must outlive the
  // ReadOptions call that runs them.
  CommandLine line;
  // The defaults go in before any option is read, so that an option given on the command line
  // overrides them; done later, this assignment would wipe what was read.
  line.session = session::DefaultSessionConfig(environmentPlugins);
  // Dialog doubles as "no action chosen yet". Repeating one action passes, but with
  // --list-printers --list-presets the second call finds ListPrinters, which is neither Dialog nor
  // ListPresets, and throws.
  auto setAction = [&](Action action) {
    if (line.action != Action::Dialog && line.action != action) {
      throw UsageError("--list-printers, --list-presets and --delete-preset go alone");
    }
    line.action = action;
  };
  frontend::ProgramOptions own;
  own.operandsEndOptions = true;
  // Step words are kept raw and in order; nothing in this function checks that they form valid
  // steps.
  own.operand = [&](const std::string& word) { line.stepWords.push_back(word); };
  // Returns true for an option handled here and false for one that is not qvdialog's own.
  own.option = [&](frontend::OptionWord& option) {
    const std::string& name = option.name();
    if (name == "--file") {
      line.session.file = option.value();
      // An empty name would still make the optional count as set, and so pass the checks on --file
      // and --wait below.
      if (line.session.file->empty()) {
        throw UsageError("--file: the document's name is empty");
      }
    } else if (name == "--wait") {
      option.noValue();
      line.session.wait = true;
    } else if (name == "--list-printers") {
      option.noValue();
      setAction(Action::ListPrinters);
    } else if (name == "--list-presets") {
      option.noValue();
      setAction(Action::ListPresets);
    } else if (name == "--delete-preset") {
      // Given twice, the last name wins, since setAction accepts the same action again:
      // --delete-preset A --delete-preset B leaves B.
      line.deletePreset = frontend::PresetNameOption(name, option.value());
      setAction(Action::DeletePreset);
    } else if (name == "--print-to" || name == "--lp-command" || name == "--job") {
      // These names are matched only to be refused with the command that replaces them; without
      // this branch they would return false like an unknown option and lose that hint.
      throw UsageError(name +
                       " is gone: qvdialog --printer QUEUE --file DOCUMENT prints through "
                       "the CUPS API");
    } else {
      // --printer is one that comes this way: no branch above sets line.session.printer, yet the
      // checks below depend on it.
      return false;
    }
    return true;
  };
  // The checks between options have to wait until this returns, because options may come in any
  // order: --file DOCUMENT --printer QUEUE is valid, though the queue is still unset when --file
  // is handled.
  frontend::ReadOptions(argc, argv, own, line.session, line.frame);

  // What qvdialog's options need of each other.
  if (line.session.file && !line.session.printer) {
    throw UsageError("--file needs --printer QUEUE, the queue to print to");
  }
  // Together with the check before it, this ensures that a wait has both a document and a queue.
  // --wait --printer QUEUE fails here, while --wait --file DOCUMENT already failed above.
  if (line.session.wait && !line.session.file) {
    throw UsageError("--wait needs --file DOCUMENT, a job to wait for");
  }
  // With --list-presets print, the action is ListPresets and stepWords holds "print", so the line
  // is refused rather than the step being dropped silently.
  if (line.action != Action::Dialog && !line.stepWords.empty()) {
    throw UsageError("--list-printers, --list-presets and --delete-preset take no steps");
  }
  return line;
}

// What --help prints.
const char* UsageText() {
  // Adjacent literals join into one string with static storage, so the pointer stays valid and
  // must not be freed. Nothing ties the text to the parser: an option added or changed there has
  // to be edited here too.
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

}  // namespace qv::qvdialog
