// qvprint: the TALVERIN panels in a desktop print dialog (GTK 4).
//
//   qvprint [--printer QUEUE] [--preset NAME] [--screenshot DIR] [--press BUTTON]
//           [qvdialog's options] [DOCUMENT]
//
// The same plug-in bundles as qvdialog, loaded through the same plug-in
// protocol, show real widgets: the GTK widget factory is installed before the
// panels are made. With --script the steps run against those widgets through
// GTK's own signals and qvprint ends after them (and after --press and
// --screenshot); without it the window stays until Print or Cancel.
//
// The printers are the queues of the scheduler CUPS's rules pick, the panels
// those of the queue's PPD; --ppd or --queue-id show a PPD file instead. When
// the scheduler cannot be reached or has no queue, or a plug-in cannot be
// loaded, the window still opens (on the sample PPD, without that panel) and
// says what is missing.
//
// Exit status as qvdialog's: 0 done (printed or cancelled), 1 no display, no
// PPD, a job not submitted or (with --wait) not completed, 2 a usage error, 3
// printing refused at the end of a script.

#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "pdeframework/controls/gtk/gtk-widget-factory.h"
#include "pdeframework/host/platform-process.h"
#include "tools/dialog-session/destinations.h"
#include "tools/dialog-session/dialog-host.h"
#include "tools/qvprint/print-window.h"
#include "tools/qvprint/qvprint-options.h"
#include "tools/qvprint/window-text.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitHostError = 1;
constexpr int kExitUsage = 2;
constexpr int kExitPrintRefused = 3;

// The letters of the window's own mnemonics, which the panels leave free.
constexpr const char* kWindowMnemonics = "pscnre";

int Fail(const std::string& message, int status) {
  std::cerr << "qvprint: " << message << "\n";
  if (status == kExitUsage) {
    std::cerr << "Try 'qvprint --help' for more information.\n";
  }
  return status;
}

// The script's steps.
std::vector<qvdialog::Step> ReadSteps(const qvdialog::Options& options) {
  if (!options.scriptFile) {
    return {};
  }
  if (*options.scriptFile == "-") {
    return qvdialog::ParseScript(std::cin, "standard input");
  }
  std::ifstream file(*options.scriptFile);
  if (!file) {
    throw qvdialog::UsageError("--script " + *options.scriptFile + ": cannot be read");
  }
  return qvdialog::ParseScript(file, *options.scriptFile);
}

// The queue the window starts on: --printer's, else the scheduler's default,
// else its first. Without one (no scheduler, no queue, --printer's queue
// missing, or --ppd given) the panels show the PPD file and DOCUMENT cannot
// be printed; the notes say why.
std::vector<std::string> ChooseDestination(qvprint::PrintOptions& options) {
  std::vector<std::string> notes;
  const std::string document = options.document ? *options.document : "";
  const std::string unprinted =
      document.empty() ? ""
                       : " " + qvprint::Text("{} cannot be printed from this window.", {document});
  if (options.ppdGiven) {
    if (!document.empty()) {
      notes.push_back(
          qvprint::Text("The panels show the PPD {}, not a CUPS queue.", {options.dialog.ppd}) +
          unprinted);
    }
    return notes;
  }

  // 1. The scheduler's queues; without any, the PPD file.
  const std::optional<std::string> asked = std::move(options.dialog.printer);
  options.dialog.printer.reset();
  std::vector<qvdialog::Destination> destinations;
  try {
    const qvdialog::HttpHandle http = qvdialog::ConnectToScheduler();
    destinations = qvdialog::ListDestinations(http.get());
  } catch (const qvdialog::CupsError& error) {
    notes.push_back(std::string(error.what()) + ". " +
                    qvprint::Text("The panels show the sample PPD.") + unprinted);
    return notes;
  }
  if (destinations.empty()) {
    notes.push_back(
        qvprint::Text("The scheduler {} has no printers.", {qvdialog::SchedulerName()}) + " " +
        qvprint::Text("The panels show the sample PPD.") + unprinted);
    return notes;
  }

  // 2. The queue asked for, else the default, else the first. A queue asked
  // for that is not there is never replaced by another one to print on.
  const qvdialog::Destination* chosen = &destinations.front();
  for (const qvdialog::Destination& destination : destinations) {
    if (asked ? destination.name == *asked : destination.isDefault) {
      chosen = &destination;
    }
  }
  if (asked && chosen->name != *asked) {
    notes.push_back(
        qvprint::Text("The scheduler {} has no printer {}.", {qvdialog::SchedulerName(), *asked}) +
        " " + qvprint::Text("The panels show the sample PPD.") + unprinted);
    return notes;
  }
  options.dialog.printer = chosen->name;
  options.dialog.file = options.document;
  return notes;
}

}  // namespace

int main(int argc, char** argv) {
  // 1. Options and steps.
  qvprint::PrintOptions options;
  std::vector<qvdialog::Step> steps;
  try {
    options = qvprint::ParsePrintOptions(argc, argv, std::getenv("QVDIALOG_PLUGINS"));
    if (options.dialog.help) {
      std::cout << qvprint::PrintUsageText();
      return kExitDone;
    }
    steps = ReadSteps(options.dialog);
  } catch (const qvdialog::UsageError& error) {
    return Fail(error.what(), kExitUsage);
  }

  // 2. A display, else nothing to show.
  if (!gtk_init_check()) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return Fail(std::string("cannot open a display (DISPLAY=") + (display ? display : "unset") +
                    ", WAYLAND_DISPLAY=" + (wayland ? wayland : "unset") +
                    "); qvdialog plays the dialog without one",
                kExitHostError);
  }
  qv::GtkWidgetFactory::InstallStyle();

  // 3. The panels' log lines, as qvdialog takes them.
  qv::SystemLog& log = qv::PlatformProcess::current().log();
  log.setSyslogEnabled(options.dialog.syslog);
  log.setStandardErrorEnabled(!options.dialog.json);

  // 4. The printer, real widgets for the panels, then the dialog and its
  // window.
  const std::vector<std::string> notes = ChooseDestination(options);
  options.dialog.skipUnloadablePanels = true;
  qv::PlatformProcess::current().setWidgetFactory(
      std::make_shared<qv::GtkWidgetFactory>(kWindowMnemonics));
  const bool scripted = options.dialog.scriptFile.has_value() || options.screenshots.has_value() ||
                        !options.presses.empty();
  qvdialog::DialogHost host(options.dialog);
  try {
    host.start();
  } catch (const qvdialog::UsageError& error) {
    return Fail(error.what(), kExitUsage);
  } catch (const qvdialog::HostError& error) {
    return Fail(error.what(), kExitHostError);
  }
  int status = kExitDone;
  {
    qvprint::PrintWindow window(host, scripted, notes);
    window.present();

    // 5. The script on the real widgets, then the button it presses.
    for (const qvdialog::Step& step : steps) {
      try {
        host.run(step);
      } catch (const qvdialog::UsageError& error) {
        status = Fail(step.origin + ": " + error.what(), kExitUsage);
        break;
      } catch (const qvdialog::HostError& error) {
        status = Fail(step.origin + ": " + error.what(), kExitHostError);
        break;
      }
      qvprint::PrintWindow::Settle();
    }
    for (const std::string& button : options.presses) {
      if (status != kExitDone) {
        break;
      }
      window.press(button);
      qvprint::PrintWindow::Settle();
      if (window.jobSubmitted() && options.wait) {
        window.waitForJob();
      }
      if (window.outcome() == qvprint::Outcome::Failed) {
        status = Fail(window.status(), kExitHostError);
      }
    }

    // 6. The pictures, or the user's session.
    qvdialog::Json pictures = qvdialog::Json::array();
    if (status == kExitDone && options.screenshots) {
      try {
        for (const std::string& file : window.screenshots(*options.screenshots)) {
          pictures.push_back(file);
        }
      } catch (const qvdialog::HostError& error) {
        status = Fail(error.what(), kExitHostError);
      }
    }
    if (!scripted) {
      if (window.runUntilDone() == qvprint::Outcome::Failed) {
        status = kExitHostError;
      }
    }
    if (status == kExitDone && host.printRefused()) {
      status = kExitPrintRefused;
    }

    // 7. The settings and the final state, with the window's size.
    if (options.dialog.saveSettingsFile && (status == kExitDone || status == kExitPrintRefused)) {
      try {
        host.saveSettings(*options.dialog.saveSettingsFile);
      } catch (const qvdialog::UsageError& error) {
        status = Fail(error.what(), kExitUsage);
      }
    }
    if (options.dialog.json) {
      qvdialog::Json state = host.state();
      state["window"] = {
          {"width", window.width()},
          {"height", window.height()},
          {"outcome", window.outcome() == qvprint::Outcome::Printed        ? "printed"
                      : window.outcome() == qvprint::Outcome::PrintRefused ? "refused"
                      : window.outcome() == qvprint::Outcome::Failed       ? "failed"
                                                                           : "cancelled"},
          {"screenshots", pictures},
          {"status", window.status()},
          {"printers", window.printerTitles()}};
      std::cout << qvdialog::StateText(state) << std::endl;
    }
    host.shutDown();
  }
  return status;
}
