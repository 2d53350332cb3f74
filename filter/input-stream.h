// The job's input as the line reader sees it: bytes one at a time, one byte of
// push-back, and an end-of-file flag that is set once a read meets the end.
#pragma once

#include <cstddef>

namespace qv {

// Buffered reader over a file descriptor. Invariant: `buffer_ <= pos_ <= end_`,
// and after a get() that returned a byte, that byte sits just before `pos_`, so
// one unget() always succeeds. peek() and advance() let the line reader copy
// whole runs of bytes instead of taking them one by one. A read error ends the
// input like the end of the job and is kept in error().
class InputStream {
 public:
  explicit InputStream(int fd) : fd_(fd) {}
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  // Next byte, or -1 at the end of the input (which also sets the flag).
  int get() {
    if (pos_ == end_ && !fill()) {
      return -1;
    }
    return *pos_++;
  }

  // Gives back the byte the last get() returned.
  void unget() { --pos_; }

  // The bytes read ahead and not yet taken, refilling when there are none;
  // empty at the end of the input (which also sets the flag).
  const unsigned char* peek(std::size_t* available) {
    if (pos_ == end_) {
      fill();
    }
    *available = static_cast<std::size_t>(end_ - pos_);
    return pos_;
  }

  // Takes `count` of the bytes peek() showed.
  void advance(std::size_t count) { pos_ += count; }

  // True once a read has met the end of the input or failed.
  bool eof() const { return eof_; }

  // The system's error number of a failed read (reading a folder, an I/O
  // error); 0 when the input was read to its end.
  int error() const { return error_; }

  int fd() const { return fd_; }

 private:
  bool fill();

  static constexpr std::size_t kBufferSize = 64 * 1024;
  int fd_;
  bool eof_ = false;
  int error_ = 0;
  unsigned char buffer_[kBufferSize];
  unsigned char* pos_ = buffer_;
  unsigned char* end_ = buffer_;
};

}  // namespace qv
