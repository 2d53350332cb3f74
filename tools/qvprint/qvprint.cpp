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
#include <iostream>
#include <memory>
#include <optional>

#include "pdeframework/controls/gtk/gtk-widget-factory.h"
#include "pdeframework/host/platform-process.h"
#include "tools/dialog-session/destinations.h"
#include "tools/dialog-session/dialog-session.h"
#include "tools/dialog-session/session-state.h"
#include "tools/front-end/front-end.h"
#include "tools/qvprint/print-window.h"
#include "tools/qvprint/qvprint-options.h"
#include "tools/qvprint/window-text.h"

namespace {

using qv::frontend::kExitDone;
using qv::frontend::kExitHostError;

constexpr const char* kProgram = "qvprint";

// The letters of the window's own mnemonics, which the panels leave free.
constexpr const char* kWindowMnemonics = "pscnre";

int Fail(const std::string& message, int status) {
  return qv::frontend::Fail(kProgram, message, status);
}

// The queue the window starts on: --printer's, else the scheduler's default,
// else its first. Without one (no scheduler, no queue, --printer's queue
// missing, or --ppd given) the panels show the PPD file and DOCUMENT cannot
// be printed; the notes say why.
std::vector<std::string> ChooseDestination(qv::qvprint::PrintOptions& options) {
  std::vector<std::string> notes;
  const std::string document = options.document ? *options.document : "";
  const std::string unprinted =
      document.empty()
          ? ""
          : " " + qv::qvprint::Text("{} cannot be printed from this window.", {document});
  if (options.ppdGiven) {
    if (!document.empty()) {
      notes.push_back(qv::qvprint::Text("The panels show the PPD {}, not a CUPS queue.",
                                        {options.session.ppd}) +
                      unprinted);
    }
    return notes;
  }

  // 1. The scheduler's queues; without any, the PPD file.
  const std::optional<std::string> asked = std::move(options.session.printer);
  options.session.printer.reset();
  std::vector<qv::session::Destination> destinations;
  try {
    const qv::session::HttpHandle http = qv::session::ConnectToScheduler();
    destinations = qv::session::ListDestinations(http.get());
  } catch (const qv::session::CupsError& error) {
    notes.push_back(std::string(error.what()) + ". " +
                    qv::qvprint::Text("The panels show the sample PPD.") + unprinted);
    return notes;
  }
  if (destinations.empty()) {
    notes.push_back(
        qv::qvprint::Text("The scheduler {} has no printers.", {qv::session::SchedulerName()}) +
        " " + qv::qvprint::Text("The panels show the sample PPD.") + unprinted);
    return notes;
  }

  // 2. The queue asked for, else the default, else the first. A queue asked
  // for that is not there is never replaced by another one to print on.
  const qv::session::Destination* chosen = &destinations.front();
  for (const qv::session::Destination& destination : destinations) {
    if (asked ? destination.name == *asked : destination.isDefault) {
      chosen = &destination;
    }
  }
  if (asked && chosen->name != *asked) {
    notes.push_back(qv::qvprint::Text("The scheduler {} has no printer {}.",
                                      {qv::session::SchedulerName(), *asked}) +
                    " " + qv::qvprint::Text("The panels show the sample PPD.") + unprinted);
    return notes;
  }
  options.session.printer = chosen->name;
  options.session.file = options.document;
  return notes;
}

}  // namespace

int main(int argc, char** argv) {
  // 1. Options, and the steps of the script (qvprint's words are its document).
  qv::qvprint::PrintOptions options;
  std::vector<qv::session::Step> steps;
  if (const auto ended = qv::frontend::ReadCommandLine(
          kProgram,
          [&]() {
            options = qv::qvprint::ParsePrintOptions(argc, argv, std::getenv("QVDIALOG_PLUGINS"));
            return qv::frontend::CommandLine{
                options.frame.help, qv::qvprint::PrintUsageText(), options.frame.scriptFile, {}};
          },
          steps)) {
    return *ended;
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
  qv::frontend::RouteLog(options.frame.syslog, options.frame.json);

  // 4. The printer, real widgets for the panels, then the dialog and its
  // window.
  const std::vector<std::string> notes = ChooseDestination(options);
  options.session.skipUnloadablePanels = true;
  qv::PlatformProcess::current().setWidgetFactory(
      std::make_shared<qv::GtkWidgetFactory>(kWindowMnemonics));
  const bool scripted = options.frame.scriptFile.has_value() || options.screenshots.has_value() ||
                        !options.presses.empty();
  qv::session::DialogSession session(options.session);
  qv::frontend::ShowOutput(kProgram, session, options.frame.json);
  if (const int started = qv::frontend::Start(kProgram, session); started != kExitDone) {
    return started;
  }
  int status = kExitDone;
  {
    qv::qvprint::PrintWindow window(session, scripted, notes);
    window.present();

    // 5. The script on the real widgets, then the button it presses.
    status = qv::frontend::RunSteps(kProgram, session, steps,
                                    []() { qv::qvprint::PrintWindow::Settle(); });
    for (const std::string& button : options.presses) {
      if (status != kExitDone) {
        break;
      }
      window.press(button);
      qv::qvprint::PrintWindow::Settle();
      if (window.jobSubmitted() && options.wait) {
        window.waitForJob();
      }
      if (window.outcome() == qv::qvprint::Outcome::Failed) {
        status = Fail(window.status(), kExitHostError);
      }
    }

    // 6. The pictures, or the user's session.
    qv::session::Json pictures = qv::session::Json::array();
    if (status == kExitDone && options.screenshots) {
      try {
        for (const std::string& file : window.screenshots(*options.screenshots)) {
          pictures.push_back(file);
        }
      } catch (const qv::session::HostError& error) {
        status = Fail(error.what(), kExitHostError);
      }
    }
    if (!scripted) {
      if (window.runUntilDone() == qv::qvprint::Outcome::Failed) {
        status = kExitHostError;
      }
    }

    // 7. The settings and the final state, with the window's size.
    status = qv::frontend::Finish(kProgram, session, options.frame.saveSettingsFile, status);
    if (options.frame.json) {
      qv::session::Json state = qv::session::SessionState(session);
      state["window"] = {
          {"width", window.width()},
          {"height", window.height()},
          {"outcome", window.outcome() == qv::qvprint::Outcome::Printed        ? "printed"
                      : window.outcome() == qv::qvprint::Outcome::PrintRefused ? "refused"
                      : window.outcome() == qv::qvprint::Outcome::Failed       ? "failed"
                                                                               : "cancelled"},
          {"screenshots", pictures},
          {"status", window.status()},
          {"printers", window.printerTitles()}};
      std::cout << qv::session::StateText(state) << std::endl;
    }
    session.shutDown();
  }
  return status;
}
