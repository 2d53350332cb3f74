// Running the job pass beside the document writer.

#include "printer-app/job-pass-pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include "filter/input-stream.h"
#include "filter/job-pass.h"

namespace qv {

bool JobPassPipe::start(const PreparedJob& prepared, pappl_device_t* device, pappl_job_t* job) {
  // 1. The pipe and the device stream.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    return false;
  }
  device_ = OpenDeviceStream(device, job);
  input_ = fdopen(fds[1], "w");
  if (!device_ || input_ == nullptr) {
    close(fds[0]);
    if (input_ != nullptr) {
      std::fclose(input_);
      input_ = nullptr;
    } else {
      close(fds[1]);
    }
    device_.reset();
    return false;
  }
  std::setvbuf(input_, nullptr, _IOFBF, 64 * 1024);
  readFd_ = fds[0];

  // 2. The job pass, with the options and names as the filter gets them.
  thread_ = std::thread(
      [this, options = prepared.options, title = prepared.title, user = prepared.user]() {
        cups_option_t* cups_options = nullptr;
        const int count = options.toCups(&cups_options);
        {
          InputStream stream(readFd_);
          const JobIdentity identity{title.c_str(), user.c_str()};
          passStatus_ = RunJobPass(stream, device_.get(), count, cups_options, identity);
        }
        cupsFreeOptions(count, cups_options);
        if (std::fflush(device_.get()) != 0) {
          passStatus_ = 1;
        }
        // A job pass that stopped early (the device failed, the job was
        // cancelled) reads no more: the writer's next write fails instead of
        // waiting on a full pipe.
        close(readFd_);
        readFd_ = -1;
      });
  return true;
}

bool JobPassPipe::finish() {
  if (input_ != nullptr) {
    writeFailed_ = std::fclose(input_) != 0 || writeFailed_;
    input_ = nullptr;
  }
  if (thread_.joinable()) {
    thread_.join();
  }
  if (readFd_ >= 0) {
    close(readFd_);
    readFd_ = -1;
  }
  device_.reset();
  return !writeFailed_ && passStatus_ == 0;
}

}  // namespace qv
