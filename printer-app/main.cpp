// talverin-printer-app: the TALVERIN 770 and 750 as an IPP Everywhere printer
// for CUPS's driverless queues and every other IPP client, on PAPPL.
//
//   talverin-printer-app server -o server-port=8631 -o printer-name=talverin
//                               -o device-uri=socket://printer.example
//   talverin-printer-app submit -d talverin report.pdf
//
// The sub-commands are PAPPL's standard ones (server, add, printers, submit,
// jobs, options, ...); $TALVERIN_STATE_DIR names the folder for all state.
// The server's options are listed in system-setup.h.

#include <pappl/pappl.h>

#include <csignal>
#include <cstdio>

#include "printer-app/driver.h"
#include "printer-app/job-hooks.h"
#include "printer-app/printer-app.h"
#include "printer-app/service-signals.h"
#include "printer-app/system-setup.h"
#include "printer-app/upload-limit.h"

namespace {

// How long jobs still printing may take once the server is asked to stop.
constexpr int kStopGraceSeconds = 3;

// The server's system, with the stop signals taken over before PAPPL starts
// any thread.
pappl_system_t* ServerSystem(int num_options, cups_option_t* options, void* data) {
  pappl_system_t* system = qv::SystemCallback(num_options, options, data);
  if (system != nullptr) {
    qv::HandleStopSignals(system, kStopGraceSeconds);
  }
  return system;
}

}  // namespace

int main(int argc, char* argv[]) {
  // 1. Every function the application steps into must be there, or PINs
  //    would be kept and logged and jobs started twice without a word.
  if (const std::string missing = qv::ResolveJobHooks(); !missing.empty()) {
    std::fprintf(stderr, "%s: %s\n", qv::kAppName, missing.c_str());
    return 1;
  }

  // 2. A reader that went away must not end the application.
  std::signal(SIGPIPE, SIG_IGN);

  // 3. The state the callbacks share, and the socket in the state folder.
  static qv::PrinterApp app;
  qv::UseStateDirectoryForSocket();
  qv::InstallJobHooks(&app);
  if (!qv::InstallUploadLimit(&app)) {
    return 1;
  }

  // 4. PAPPL's command line and server. The web interface needs a footer:
  //    PAPPL's page footer does not cope with none.
  return papplMainloop(argc, argv, "1.4.0", "TALVERIN 770/750 Printer Application", 2, qv::drivers,
                       qv::AutoAddCallback, qv::DriverCallback, nullptr, nullptr, ServerSystem,
                       nullptr, &app);
}
