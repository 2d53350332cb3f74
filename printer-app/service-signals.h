// Stopping the server on SIGTERM or SIGINT within a few seconds, even when a
// job is stuck on a device that does not answer.
#pragma once

#include <pappl/pappl.h>

namespace qv {

// Takes over SIGTERM and SIGINT for the process (call before PAPPL starts any
// thread). On either, no further job starts, jobs still printing get
// `graceSeconds` to end, and then the state is saved and the process ends.
// Pending jobs are kept for the next start; a job cut off while printing is
// aborted then.
void HandleStopSignals(pappl_system_t* system, int graceSeconds);

}  // namespace qv
