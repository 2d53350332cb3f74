// Stdio streams onto PAPPL devices.

#include "printer-app/device-stream.h"

#include <cerrno>

namespace qv {

namespace {

// The device a stream writes to and the job whose data it carries.
struct DeviceCookie {
  pappl_device_t* device;
  pappl_job_t* job;
  bool canceled = false;
};

// Writes the stream's bytes to the device; a failed write or a cancelled job
// fails the stream.
ssize_t DeviceWrite(void* cookie, const char* buffer, size_t size) {
  auto* target = static_cast<DeviceCookie*>(cookie);
  if (target->canceled || (target->job != nullptr && papplJobIsCanceled(target->job))) {
    target->canceled = true;
    errno = ECANCELED;
    return -1;
  }
  const ssize_t written = papplDeviceWrite(target->device, buffer, size);
  return written < 0 ? -1 : written;
}

// Flushes what PAPPL buffers for the device when the stream closes; a job cut
// short by its cancellation is ended with a universal exit.
int DeviceClose(void* cookie) {
  auto* target = static_cast<DeviceCookie*>(cookie);
  if (target->canceled) {
    static const char kUniversalExit[] = "\033%-12345X";
    papplDeviceWrite(target->device, kUniversalExit, sizeof(kUniversalExit) - 1);
  }
  papplDeviceFlush(target->device);
  delete target;
  return 0;
}

}  // namespace

File OpenDeviceStream(pappl_device_t* device, pappl_job_t* job) {
  cookie_io_functions_t functions{};
  functions.write = DeviceWrite;
  functions.close = DeviceClose;
  auto* cookie = new DeviceCookie{device, job};
  File stream(fopencookie(cookie, "w", functions));
  if (stream) {
    std::setvbuf(stream.get(), nullptr, _IOFBF, 64 * 1024);
  } else {
    delete cookie;
  }
  return stream;
}

}  // namespace qv
