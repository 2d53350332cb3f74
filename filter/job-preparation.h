// Everything a job's options go through before its header is written: the
// entries typed into a print dialog's custom options, the PIN of IPP
// job-password, and the rule that a job asking to be held carries what its
// handling needs. QVFilter and the Printer Application's job pass share it.
#pragma once

#include <cups/cups.h>

#include <string>
#include <string_view>

#include "filter/job-password.h"

namespace qv {

struct JobPreparation {
  bool refused = false;
  std::string message;  // why, when refused (one line, without "ERROR: ")
  std::string heldID;   // the secure-print ID the job was given from its user, if any
};

// Prepares the options of the job `jobId` that `user` submitted; a refused job
// must not print, and its options must not be used.
JobPreparation PrepareJobOptions(int* numOptions, cups_option_t** options, std::string_view user,
                                 std::string_view jobId, const KeyConfigLoader& loadKeyConfig);

}  // namespace qv
