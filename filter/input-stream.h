// The job's input as the line reader sees it: bytes one at a time, one byte of
// push-back, and an end-of-file flag that is set once a read meets the end.
#pragma once

#include <cstddef>

// Buffered reader over a file descriptor. Invariant: `buffer_ <= pos_ <= end_`,
// and after a get() that returned a byte, that byte sits just before `pos_`, so
// one unget() always succeeds. A read error counts as the end of the job.
class QVInputStream {
 public:
  explicit QVInputStream(int fd) : fd_(fd) {}
  QVInputStream(const QVInputStream&) = delete;
  QVInputStream& operator=(const QVInputStream&) = delete;

  // Next byte, or -1 at the end of the input (which also sets the flag).
  int get() {
    if (pos_ == end_ && !fill()) {
      return -1;
    }
    return *pos_++;
  }

  // Gives back the byte the last get() returned.
  void unget() { --pos_; }

  // True once a read has met the end of the input.
  bool eof() const { return eof_; }

  int fd() const { return fd_; }

 private:
  bool fill();

  static constexpr std::size_t kBufferSize = 64 * 1024;
  int fd_;
  bool eof_ = false;
  unsigned char buffer_[kBufferSize];
  unsigned char* pos_ = buffer_;
  unsigned char* end_ = buffer_;
};
