// The server's stop signals. PAPPL 1.3's own shutdown waits up to a minute
// while any job is queued, or trying to reach a device that does not answer,
// and a job blocked writing to a device never notices a shutdown at all; so
// the application ends the process itself, with the state saved first.

#include "printer-app/service-signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "printer-app/job-hooks.h"
#include "printer-app/system-setup.h"

namespace qv {

void HandleStopSignals(pappl_system_t* system, int graceSeconds) {
  // 1. Every thread started from here on inherits the blocked signals, so
  //    only the thread below receives them and PAPPL's handlers never run.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  // 2. PAPPL's server runs until a shutdown is asked for, which this thread
  //    never does: the system is there for as long as it needs it.
  std::thread([system, graceSeconds, set] {
    int signal_number = 0;
    sigwait(&set, &signal_number);
    StopStartingJobs();
    if (!WaitForIdlePrinters(graceSeconds * 1000)) {
      std::fprintf(stderr,
                   "talverin-printer-app: stopping although a job is still printing; it will be "
                   "aborted at the next start.\n");
    }
    SaveStateForExit(system);
    _exit(0);
  }).detach();
}

}  // namespace qv
