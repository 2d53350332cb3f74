// Memory files and the temporary folder of a fuzz target.

#include "fuzz/support/fuzz-files.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qvfuzz {

namespace {

// Writes all bytes at the current offset; false on failure.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  // One write may take only part of the bytes: if 4 of 10 are written, the next pass starts 4
  // bytes on with 6 left. A result of 0 counts as failure, or the loop might never end.
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written <= 0) {
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void RemoveTempFolder() {
  std::error_code error;
  std::filesystem::remove_all(TempFolder(), error);
}

}  // namespace

MemoryFile::MemoryFile() : fd_(memfd_create("qv-fuzz-input", MFD_CLOEXEC)) {
  if (fd_ < 0) {
    std::perror("memfd_create");
    std::abort();
  }
}

MemoryFile::~MemoryFile() {
  ::close(fd_);
}

void MemoryFile::reset(const std::uint8_t* data, std::size_t size) {
  // Truncating leaves the file offset where it was, so without the first seek the new bytes would
  // land behind a gap of zeros. The second seek rewinds for the reader.
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0 || !WriteAll(fd_, data, size) ||
      ::lseek(fd_, 0, SEEK_SET) != 0) {
    std::perror("memory file");
    std::abort();
  }
}

const std::string& TempFolder() {
  static const std::string folder = [] {
    // mkdtemp replaces the six X's in place, so the string holds the real folder name afterwards.
    std::string path = (std::filesystem::temp_directory_path() / "qv-fuzz-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return path;
  }();
  // Registered after the folder string is built, so at exit the handler runs before that string is
  // destroyed and can still read it.
  static const bool registered = std::atexit(RemoveTempFolder) == 0;
  (void)registered;
  return folder;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes the buffered bytes, so the test below also catches a write that fails only
  // then.
  file.close();
  if (!file) {
    std::perror(path.c_str());
    std::abort();
  }
}

}  // namespace qvfuzz
