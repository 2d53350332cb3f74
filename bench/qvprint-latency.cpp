// qvprint's latency on the sample PPD: from the process's start to the window
// showing the panels (GTK, plug-ins, PPD, panels and the first drawing), and
// one keystroke in an entry field (the user's character through the entry's
// signals, the panel's edit rule, and GTK's layout and drawing after it).
// Targets: under 300 ms to the window, under 16 ms a keystroke. Needs a
// display: run it through xvfb-run (the bench target does).

#include <gtk/gtk.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdeframework/controls/gtk/gtk-widget-factory.h"
#include "pdeframework/host/platform-process.h"
#include "tools/dialog-session/dialog-session.h"
#include "tools/qvprint/print-window.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds since the process started (the kernel's start time, in ticks).
double MillisecondsSinceExec() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const std::size_t close = text.rfind(')');
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  const double startSeconds = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return (static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9 - startSeconds) * 1000;
}

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// The first shown, enabled entry field of the open panels, or null.
qv::TextField* FirstEntry(qv::session::DialogSession& session) {
  for (const auto& open : session.openPanels()) {
    for (qv::Control* control : open.panel->panelView()->allControls()) {
      if ((control->kind() == qv::ControlKind::TextField ||
           control->kind() == qv::ControlKind::SecureTextField) &&
          control->isShown() && control->isEnabled()) {
        return static_cast<qv::TextField*>(control);
      }
    }
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // 1. Start to window, as qvprint does it.
  const Clock::time_point mainStart = Clock::now();
  if (!gtk_init_check()) {
    std::fprintf(stderr, "qvprint-latency: no display (run it through xvfb-run)\n");
    return 1;
  }
  qv::GtkWidgetFactory::InstallStyle();
  qv::PlatformProcess::current().log().setStandardErrorEnabled(false);
  qv::PlatformProcess::current().log().setSyslogEnabled(false);
  qv::PlatformProcess::current().setWidgetFactory(std::make_shared<qv::GtkWidgetFactory>("pscnre"));
  qv::session::SessionConfig config;
  config.ppd = QV_SAMPLE_PPD;
  config.pluginFolder = argc > 1 ? argv[1] : QV_PLUGIN_FOLDER;
  qv::session::DialogSession session(config);
  session.start();
  qv::qvprint::PrintWindow window(session, true);
  window.present();
  const double fromMain = Milliseconds(Clock::now() - mainStart);
  const double fromExec = MillisecondsSinceExec();
  std::printf(
      "start to window (%zu panels): %.1f ms from exec, %.1f ms from main (target 300 ms)\n",
      session.openPanels().size(), fromExec, fromMain);

  // 2. Keystrokes: a character typed, then erased, each timed with the
  //    drawing it causes, in the first entry field secure printing enables.
  try {
    session.select("waitModePopUp", "secure", "benchmark");
  } catch (const std::exception& error) {
    std::printf("secure printing not chosen (%s)\n", error.what());
  }
  qv::qvprint::PrintWindow::Settle(true);
  qv::TextField* entry = FirstEntry(session);
  if (entry == nullptr) {
    std::printf("keystroke: no entry field is shown on the sample PPD's panels\n");
    session.shutDown();
    return 0;
  }
  std::vector<double> times;
  for (int i = 0; i < 200; ++i) {
    const Clock::time_point start = Clock::now();
    if (i % 2 == 0) {
      entry->userType("7");
    } else {
      entry->userDeleteBackward();
    }
    while (g_main_context_pending(nullptr)) {
      g_main_context_iteration(nullptr, FALSE);
    }
    times.push_back(Milliseconds(Clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "keystroke in %s (edit rule, refresh, drawing): median %.3f ms, 95th %.3f ms, "
      "max %.3f ms (target 16 ms)\n",
      entry->name().c_str(), times[times.size() / 2], times[times.size() * 95 / 100], times.back());
  session.shutDown();
  return 0;
}
