// Handing a job to a CUPS queue: its options exactly as the print settings
// hold them, sent as IPP attributes (never on a command line), the document
// streamed to the scheduler, and the job's end awaited.
#pragma once

#include <cups/cups.h>

#include <string>

#include "tools/dialog-session/destinations.h"

namespace qv::session {

// Whether a print-settings key can be a job option name: not empty, no blank,
// control character, "=", quote or backslash (the scheduler hands options to
// filters as "name=value" words).
bool IsJobOptionName(const std::string& name);

// A job's options, name to value, in the order they were added (a name added
// again replaces its value). The values are kept byte for byte.
class JobOptions {
 public:
  JobOptions() = default;
  JobOptions(const JobOptions&) = delete;
  JobOptions& operator=(const JobOptions&) = delete;
  ~JobOptions() { cupsFreeOptions(count_, options_); }

  // Adds or replaces one option.
  void add(const std::string& name, const std::string& value) {
    count_ = cupsAddOption(name.c_str(), value.c_str(), count_, &options_);
  }

  // Removes every option.
  void clear() {
    cupsFreeOptions(count_, options_);
    count_ = 0;
    options_ = nullptr;
  }
  int count() const { return count_; }
  const cups_option_t* options() const { return options_; }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

// The options as one text that cupsParseOptions (and so `lp -o`) reads back
// as exactly these options: "name=value" words separated by blanks, a value
// between double quotes (with \" and \\ escaped) when it is empty, begins
// with "{" or holds blanks, control characters, quotes or backslashes.
std::string OptionsText(const JobOptions& options);

// Adds the options to an IPP request as job attributes. A name written as
// IPP attributes are (lowercase letters, digits and hyphens, such as
// "number-up" or "copies") gets the syntax CUPS gives that attribute, as lp
// does; every other name (PPD option keywords, the driver's own dotted keys)
// becomes one text value holding the value exactly: no splitting at commas,
// no quotes taken away, no guessing of numbers or booleans.
void AddJobAttributes(ipp_t* request, const JobOptions& options);

// Submits a document to a queue: Create-Job with the title, the requesting
// user and the options, then Send-Document with the document's bytes read
// from `documentFd` (its type left for the scheduler to detect), then the
// scheduler's answer. A job created but not completely sent is cancelled.
// Returns the job id; throws CupsError saying what failed.
int SubmitJob(http_t* http, const std::string& queue, int documentFd,
              const std::string& documentName, const std::string& title, const JobOptions& options);

// Where a job is, or how it ended.
struct JobOutcome {
  std::string state;    // IPP's keyword: "pending", "processing", ... "completed", "aborted"
  std::string message;  // the scheduler's "job-state-message", empty when none
  bool ended = false;   // completed, stopped, cancelled, aborted, or behind a stopped queue
  bool completed = false;
};

// The job's state now (a job waiting behind a stopped queue has ended as
// "processing-stopped"). Throws CupsError when the scheduler does not answer.
JobOutcome QueryJob(http_t* http, const std::string& queue, int jobId);

// Waits until the job has completed, stopped, been cancelled or aborted, or
// waits behind a stopped queue. Throws CupsError when the scheduler stops
// answering.
JobOutcome WaitForJob(http_t* http, const std::string& queue, int jobId);

}  // namespace qv::session
