// Stdio streams onto PAPPL devices.

#include "printer-app/device-stream.h"

namespace {

// Writes the stream's bytes to the device; a failed write fails the stream.
ssize_t DeviceWrite(void* cookie, const char* buffer, size_t size) {
  const ssize_t written = papplDeviceWrite(static_cast<pappl_device_t*>(cookie), buffer, size);
  return written < 0 ? -1 : written;
}

// Flushes what PAPPL buffers for the device when the stream closes.
int DeviceClose(void* cookie) {
  papplDeviceFlush(static_cast<pappl_device_t*>(cookie));
  return 0;
}

}  // namespace

QVFile QVOpenDeviceStream(pappl_device_t* device) {
  cookie_io_functions_t functions{};
  functions.write = DeviceWrite;
  functions.close = DeviceClose;
  QVFile stream(fopencookie(device, "w", functions));
  if (stream) {
    std::setvbuf(stream.get(), nullptr, _IOFBF, 64 * 1024);
  }
  return stream;
}
