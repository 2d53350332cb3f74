// The job's output at pipe speed: the copy loop hands over runs of the job's
// own bytes, still in the input buffer, and the lines it rewrote, and they go
// out with one writev per batch instead of one copy per line.
#pragma once

#include <sys/uio.h>

#include <array>
#include <cstddef>
#include <cstdio>

#include "filter/pjl.h"

namespace qv {

// Gathers output for a stream. Invariant: what is queued goes out in the order
// it was queued, after everything written to the stream before this object
// existed and before anything written to it after Flush(). Spans point into
// memory the caller keeps unchanged until Flush(); lines are copied.
//
// A stream with a file descriptor is written with writev on it; one without
// (a memory stream) with fwrite. The first failed write (or a stream that had
// already failed) is kept in error(), and nothing more is written.
class JobOutput {
 public:
  // Flushes what `out` buffers, so that it goes before the queued bytes.
  explicit JobOutput(FILE* out);
  ~JobOutput() { Flush(); }
  JobOutput(const JobOutput&) = delete;
  JobOutput& operator=(const JobOutput&) = delete;

  // Queues `length` bytes at `bytes`, joined to the last span when they follow it.
  void AddSpan(const char* bytes, std::size_t length);

  // Queues a copy of a line of at most kLineBufferSize bytes.
  void AddLine(const char* line, std::size_t length);

  // Writes everything queued.
  void Flush();

  // The system's error number of the first failed write, else 0.
  int error() const { return error_; }

 private:
  static constexpr std::size_t kMaxSpans = 256;
  static constexpr std::size_t kMaxLines = 32;

  FILE* out_;
  int fd_;
  int error_ = 0;
  std::size_t spanCount_ = 0;
  std::size_t lineCount_ = 0;
  std::array<iovec, kMaxSpans> spans_;
  char lines_[kMaxLines][kLineBufferSize];
};

}  // namespace qv
