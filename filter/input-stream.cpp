// Refilling the job input's buffer.

#include "filter/input-stream.h"

#include <unistd.h>
#include <cerrno>

namespace qv {

// Reads the next block once the last one is used up. A block is only replaced
// when all of it has been taken, so the byte an unget() gives back (taken by
// the get() just before) is always still present.
bool InputStream::fill() {
  if (eof_) {
    return false;
  }
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_, kBufferSize);
    if (got > 0) {
      pos_ = buffer_;
      end_ = buffer_ + got;
      return true;
    }
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      error_ = errno;
    }
    eof_ = true;
    pos_ = end_ = buffer_;
    return false;
  }
}

}  // namespace qv
