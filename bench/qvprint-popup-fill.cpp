// qvprint opening on a PPD whose pop-up has many choices: a driverless
// queue's PPD comes from the printer, so its number of choices is the
// printer's to say. The sample PPD's paper types are grown to 2,500, 5,000,
// 10,000 and 20,000 choices, and the time from the dialog's start to the
// window drawn is printed for each, beside the time per choice, which stays
// flat when the pop-up fills in linear time. Target: 20,000 choices open
// within a second. Arguments, when given, are the counts of choices to try.
// Needs a display: run it through xvfb-run (the bench target
// does).

#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdeframework/controls/gtk/gtk-widget-factory.h"
#include "pdeframework/controls/pop-up-button.h"
#include "pdeframework/host/platform-process.h"
#include "tools/dialog-session/dialog-session.h"
#include "tools/qvprint/print-window.h"

namespace {

using Clock = std::chrono::steady_clock;

// The sample PPD with the paper types grown to `choices` choices.
std::string GrownPPD(int choices) {
  std::ifstream sample(QV_SAMPLE_PPD);
  std::stringstream text;
  text << sample.rdbuf();
  std::string ppd = text.str();
  const std::string end = "*CloseUI: *MediaType";
  const std::size_t at = ppd.find(end);
  if (at == std::string::npos) {
    return ppd;
  }
  std::string grown;
  for (int i = 8; i < choices; ++i) {
    const std::string keyword = "Type" + std::to_string(i);
    grown += "*MediaType " + keyword + "/Paper Type " + std::to_string(i) + ": \"<</MediaType (" +
             keyword + ")>>setpagedevice\"\n";
  }
  ppd.insert(at, grown);
  return ppd;
}

// The number of items of the paper-type pop-up in the open panels.
int PaperTypeItems(qv::session::DialogSession& session) {
  for (const auto& open : session.openPanels()) {
    if (qv::Control* control = open.panel->panelView()->controlNamed("mediaTypePopUp")) {
      return static_cast<qv::PopUpButton*>(control)->numberOfItems();
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check()) {
    std::fprintf(stderr, "qvprint-popup-fill: no display (run it through xvfb-run)\n");
    return 1;
  }
  qv::GtkWidgetFactory::InstallStyle();
  qv::PlatformProcess::current().log().setStandardErrorEnabled(false);
  qv::PlatformProcess::current().log().setSyslogEnabled(false);
  qv::PlatformProcess::current().setWidgetFactory(std::make_shared<qv::GtkWidgetFactory>("pscnre"));

  char folderTemplate[] = "/tmp/qvprint-popup-fill-XXXXXX";
  const char* folder = mkdtemp(folderTemplate);
  if (folder == nullptr) {
    std::perror("qvprint-popup-fill: mkdtemp");
    return 1;
  }
  // The counts of choices: the command line's, else four up to 20,000.
  std::vector<int> counts = {2500, 5000, 10000, 20000};
  if (argc > 1) {
    counts.clear();
    for (int i = 1; i < argc; ++i) {
      counts.push_back(std::atoi(argv[i]));
    }
  }
  for (const int choices : counts) {
    const std::string path = std::string(folder) + "/grown-" + std::to_string(choices) + ".ppd";
    std::ofstream(path) << GrownPPD(choices);

    // Start to window, as qvprint does it.
    const Clock::time_point start = Clock::now();
    qv::session::SessionConfig config;
    config.ppd = path;
    config.pluginFolder = QV_PLUGIN_FOLDER;
    qv::session::DialogSession session(config);
    session.start();
    {
      qv::qvprint::PrintWindow window(session, true);
      window.present();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      const int items = PaperTypeItems(session);
      std::printf(
          "%6d paper types (%d in the pop-up): window drawn in %8.1f ms, %6.2f us a choice%s\n",
          choices, items, ms, ms * 1000 / choices, choices == 20000 ? " (target 1000 ms)" : "");
      std::fflush(stdout);
      session.shutDown();
    }
    std::remove(path.c_str());
  }
  rmdir(folder);
  return 0;
}
