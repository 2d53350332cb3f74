// Writing the job's output in batches.

#include "filter/job-output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv {

JobOutput::JobOutput(FILE* out) : out_(out), fd_(fileno(out)) {
  // Cleared first so that a stream whose error flag was set earlier, while fflush itself succeeds,
  // gives EIO and not a stale number.
  errno = 0;
  if (std::fflush(out_) != 0 || ferror_unlocked(out_)) {
    error_ = errno != 0 ? errno : EIO;
  }
}

void JobOutput::AddSpan(const char* bytes, std::size_t length) {
  if (length == 0) {
    return;
  }
  if (spanCount_ > 0) {
    iovec& last = spans_[spanCount_ - 1];
    // A span of 10 bytes at p followed by 5 bytes at p + 10 becomes one span of 15 and takes no
    // new slot.
    if (static_cast<const char*>(last.iov_base) + last.iov_len == bytes) {
      last.iov_len += length;
      return;
    }
  }
  if (spanCount_ == kMaxSpans) {
    Flush();
  }
  spans_[spanCount_++] = {const_cast<char*>(bytes), length};
}

void JobOutput::AddLine(const char* line, std::size_t length) {
  // Flush() zeroes both counts, so the indexes below stay in range and a line's slot is reused
  // only once its span is done with.
  if (lineCount_ == kMaxLines || spanCount_ == kMaxSpans) {
    Flush();
  }
  char* copy = lines_[lineCount_++];
  std::memcpy(copy, line, length);
  spans_[spanCount_++] = {copy, length};
}

// Writes the queue: with writev on the stream's descriptor, going on after
// short writes and interruptions, or with fwrite on a stream without one.
void JobOutput::Flush() {
  iovec* next = spans_.data();
  std::size_t left = spanCount_;
  // Reset even when an error is already kept, so later calls drop their bytes instead of running
  // past the arrays.
  spanCount_ = 0;
  lineCount_ = 0;
  if (error_ != 0) {
    return;
  }
  if (fd_ < 0) {
    for (std::size_t i = 0; i < left && error_ == 0; ++i) {
      errno = 0;
      fwrite_unlocked(next[i].iov_base, 1, next[i].iov_len, out_);
      if (ferror_unlocked(out_)) {
        error_ = errno != 0 ? errno : EIO;
      }
    }
    return;
  }
  while (left > 0) {
    const ssize_t written = ::writev(fd_, next, static_cast<int>(left));
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      error_ = errno;
      return;
    }
    auto done = static_cast<std::size_t>(written);
    // With spans of 5 and 10 bytes and 8 written, the first is dropped and the second goes on 3
    // bytes in, with 7 left.
    while (left > 0 && done >= next->iov_len) {
      done -= next->iov_len;
      ++next;
      --left;
    }
    if (left > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + done;
      next->iov_len -= done;
    }
  }
}

}  // namespace qv
