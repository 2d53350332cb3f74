// The filter's job pass run on a thread of its own, reading PostScript from a
// pipe and writing to the device, so a document can be written to it as it
// is made.
#pragma once

#include <pappl/pappl.h>

#include <cstdio>
#include <string>
#include <thread>

#include "printer-app/device-stream.h"
#include "printer-app/job-settings.h"

namespace qv {

// Invariant: between a successful start() and finish(), input() accepts the
// job's PostScript and the job pass runs; finish() always ends both.
class JobPassPipe {
 public:
  JobPassPipe() = default;
  JobPassPipe(const JobPassPipe&) = delete;
  JobPassPipe& operator=(const JobPassPipe&) = delete;
  ~JobPassPipe() { finish(); }

  // Starts the job pass for `prepared` onto `device`; false when the pipe or
  // the device stream cannot be made. Once `job` is cancelled the device
  // takes no more data, the job pass stops and writes to input() fail.
  bool start(const PreparedJob& prepared, pappl_device_t* device, pappl_job_t* job);

  // Where the job's PostScript goes.
  FILE* input() { return input_; }

  // Ends the PostScript, waits for the job pass and flushes the device.
  // Returns false when writing the PostScript or the job pass failed.
  bool finish();

 private:
  FILE* input_ = nullptr;
  int readFd_ = -1;
  File device_;
  std::thread thread_;
  bool writeFailed_ = false;
  int passStatus_ = 0;
};

}  // namespace qv
