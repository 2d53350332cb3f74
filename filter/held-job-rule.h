// The rule every job is held to before its header is written: a job whose
// settings ask for device-side handling (a job handling other than printing
// normally, user authentication, section management) never reaches the printer
// without the identification that handling needs. The secure-print ID has a
// sound source, the submitting user's login name; the box number, the user
// name and the section name have none, and their absence stops the job.
#pragma once

#include <cups/cups.h>

#include <string>
#include <string_view>

namespace qv {

// What EnforceHeldJobRule decided.
struct HeldJobOutcome {
  bool refused = false;
  std::string message;  // why, when refused (one line, without "ERROR: ")
  std::string madeID;   // the secure-print ID taken from the login name, if any
};

// Checks the job's settings, as the security panel checks them at print time,
// and completes what has a sound source:
// - Secure print without an ID (absent, empty, or MFP text of nothing): the ID
//   is the login name `user` kept to the ID field's characters and width (the
//   job id `jobId` when nothing of it remains), as for a job with a PIN; no
//   password is accepted, as in the panel.
// - Storing in a box without a box number from 1 upwards, user authentication
//   without a user name, section management without a section name: refused,
//   all that is missing said in one message, with where to give it.
HeldJobOutcome EnforceHeldJobRule(int* numOptions, cups_option_t** options, std::string_view user,
                                  std::string_view jobId);

}  // namespace qv
