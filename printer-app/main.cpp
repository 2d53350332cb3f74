// talverin-printer-app: the TALVERIN 770 and 750 as an IPP Everywhere printer
// for CUPS's driverless queues and every other IPP client, on PAPPL.
//
//   talverin-printer-app server -o server-port=8631 -o printer-name=talverin
//                               -o device-uri=socket://printer.example
//   talverin-printer-app submit -d talverin report.pdf
//
// The sub-commands are PAPPL's standard ones (server, add, printers, submit,
// jobs, options, ...); $TALVERIN_STATE_DIR names the folder for all state.

#include <pappl/pappl.h>

#include <csignal>

#include "printer-app/driver.h"
#include "printer-app/job-hooks.h"
#include "printer-app/printer-app.h"
#include "printer-app/system-setup.h"
#include "printer-app/upload-limit.h"

int main(int argc, char* argv[]) {
  // 1. A reader that went away must not end the application.
  std::signal(SIGPIPE, SIG_IGN);

  // 2. The state the callbacks share, and the socket in the state folder.
  static QVPrinterApp app;
  QVUseStateDirectoryForSocket();
  QVInstallJobHooks(&app);
  if (!QVInstallUploadLimit(&app)) {
    return 1;
  }

  // 3. PAPPL's command line and server. The web interface needs a footer:
  //    PAPPL's page footer does not cope with none.
  return papplMainloop(argc, argv, "1.4.0", "TALVERIN 770/750 Printer Application", 2, qv_drivers,
                       QVAutoAddCallback, QVDriverCallback, nullptr, nullptr, QVSystemCallback,
                       nullptr, &app);
}
