// The bounded read and the atomic replacement of settings files and presets.

#include "tools/dialog-session/settings-store.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pdeframework/host/property-list-bounds.h"

namespace qv::session {

namespace {

// Closes a descriptor when it goes.
class ClosingDescriptor {
 public:
  explicit ClosingDescriptor(int fd) : fd_(fd) {}
  ClosingDescriptor(const ClosingDescriptor&) = delete;
  ClosingDescriptor& operator=(const ClosingDescriptor&) = delete;
  ~ClosingDescriptor() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  int get() const { return fd_; }
  // Closes now; false when close reports an error.
  bool closeNow() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
  }

 private:
  int fd_;
};

// A fresh temporary file beside `fileName`, mode 0600, never through a link.
int CreateTemporary(int folderFd, const std::string& fileName, std::string& temporaryName) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[8] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      return -1;
    }
    temporaryName = "." + fileName + ".";
    for (const unsigned char byte : random) {
      temporaryName += kLetters[byte % (sizeof kLetters - 1)];
    }
    const int fd = openat(folderFd, temporaryName.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

// Writes all bytes; false on an error (errno set).
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// "is N bytes, more than the M a settings file may hold".
std::string TooLarge(std::uint64_t size, std::uint64_t maxBytes, bool atLeast) {
  return std::string("is ") + (atLeast ? "more than " : "") + std::to_string(size) +
         " bytes, more than the " + std::to_string(maxBytes) +
         " bytes a settings file may hold; it is not read";
}

}  // namespace

std::uint64_t MaxSettingsFileBytes() {
  return qv::kPropertyListBounds.maxBytes;
}

// Size first, then the bytes, never more than the bound.
std::string ReadBounded(int fd, std::uint64_t maxBytes) {
  // 1. Only a regular file, and only one its size lets in.
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    throw SettingsStoreError(std::string("cannot be read: ") + std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    throw SettingsStoreError("is not a regular file (a FIFO, a device or a folder is never read)");
  }
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    throw SettingsStoreError(TooLarge(static_cast<std::uint64_t>(info.st_size), maxBytes, false));
  }

  // 2. The bytes, up to one past the bound so that growth shows.
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      throw SettingsStoreError(std::string("cannot be read: ") + std::strerror(errno));
    }
    if (n == 0) {
      return bytes;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > maxBytes) {
      throw SettingsStoreError(TooLarge(maxBytes, maxBytes, true));
    }
  }
}

// Opened without blocking on a FIFO, then read within the bound.
std::string ReadBoundedFile(const std::string& path, std::uint64_t maxBytes) {
  const ClosingDescriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    throw SettingsStoreError(std::string("cannot be opened: ") + std::strerror(errno));
  }
  struct stat info {};
  if (fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)) {
    // A regular file reads as usual; only the open had to be kept from blocking.
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  }
  return ReadBounded(fd.get(), maxBytes);
}

// Temporary file, sync, rename.
void ReplaceAtomically(int folderFd, const std::string& fileName, const std::string& bytes,
                       const std::function<void()>& beforeRename) {
  std::string temporary;
  ClosingDescriptor fd(CreateTemporary(folderFd, fileName, temporary));
  if (fd.get() < 0) {
    throw SettingsStoreError(std::string("cannot be created: ") + std::strerror(errno));
  }
  auto fail = [&](const std::string& what) {
    const std::string reason = std::strerror(errno);
    fd.closeNow();
    unlinkat(folderFd, temporary.c_str(), 0);
    throw SettingsStoreError(what + ": " + reason);
  };
  if (!WriteAll(fd.get(), bytes) || fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0 ||
      fsync(fd.get()) != 0 || !fd.closeNow()) {
    fail("cannot be written");
  }
  if (beforeRename) {
    try {
      beforeRename();
    } catch (...) {
      unlinkat(folderFd, temporary.c_str(), 0);
      throw;
    }
  }
  if (renameat(folderFd, temporary.c_str(), folderFd, fileName.c_str()) != 0) {
    fail("cannot be replaced");
  }
  fsync(folderFd);
}

}  // namespace qv::session
