// Files for fuzz targets: a memory file the job pass reads as a job, and a
// private temporary folder for inputs that programs read by path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qvfuzz {

// A file descriptor over bytes in memory (memfd), rewound and refilled for
// every input. Invariant: after reset() the descriptor reads exactly the
// bytes given, from the start.
class MemoryFile {
 public:
  MemoryFile();
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // Replaces the contents and rewinds; aborts when the kernel refuses.
  void reset(const std::uint8_t* data, std::size_t size);

  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// The process's own temporary folder (made on first use, removed with its
// contents when the process exits).
const std::string& TempFolder();

// Writes `size` bytes to `path`, replacing the file; aborts on failure.
void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);

}  // namespace qvfuzz
