// A stdio stream onto a PAPPL output device, so the job pass writes to the
// printer as the filter writes to standard output.
#pragma once

#include <pappl/pappl.h>

#include <cstdio>
#include <memory>

namespace qv {

// Closes a stdio stream.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// A buffered write-only stream whose bytes go to `device`; closing it flushes
// them and leaves the device open. Once `job` is cancelled every write fails
// (errno ECANCELED) and nothing more reaches the device but a universal exit
// when the stream closes, which ends the device's job where it was cut. Null
// when the stream cannot be made.
File OpenDeviceStream(pappl_device_t* device, pappl_job_t* job);

}  // namespace qv
