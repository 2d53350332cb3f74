// qvprint: the TALVERIN panels in a desktop print dialog (GTK 4).
//
//   qvprint [--printer QUEUE] [--screenshot DIR] [--press print|cancel]
//           [qvdialog's options] [DOCUMENT]
//
// The same plug-in bundles as qvdialog, loaded through the same plug-in
// protocol, show real widgets: the GTK widget factory is installed before the
// panels are made. With --script the steps run against those widgets through
// GTK's own signals and qvprint ends after them (and after --press and
// --screenshot); without it the window stays until Print or Cancel.
//
// Exit status as qvdialog's: 0 done (printed or cancelled), 1 no display, the
// PPD or the plug-ins not loaded or a job not submitted, 2 a usage error, 3
// printing refused at the end of a script.

#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include "pdeframework/controls/gtk/gtk-widget-factory.h"
#include "pdeframework/host/platform-process.h"
#include "tools/qvdialog/dialog-host.h"
#include "tools/qvprint/print-window.h"
#include "tools/qvprint/qvprint-options.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitHostError = 1;
constexpr int kExitUsage = 2;
constexpr int kExitPrintRefused = 3;

// The letters of the window's own mnemonics, which the panels leave free.
constexpr const char* kWindowMnemonics = "pscnr";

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

  // 4. Real widgets for the panels, then the dialog and its window.
  qv::PlatformProcess::current().setWidgetFactory(
      std::make_shared<qv::GtkWidgetFactory>(kWindowMnemonics));
  const bool scripted = options.dialog.scriptFile.has_value() || options.screenshots.has_value() ||
                        options.press.has_value();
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
    qvprint::PrintWindow window(host, scripted);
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
    if (status == kExitDone && options.press) {
      window.press(*options.press);
      qvprint::PrintWindow::Settle();
      if (window.outcome() == qvprint::Outcome::Failed) {
        status = kExitHostError;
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
      window.runUntilDone();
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
          {"screenshots", pictures}};
      std::cout << qvdialog::StateText(state) << std::endl;
    }
    host.shutDown();
  }
  return status;
}
