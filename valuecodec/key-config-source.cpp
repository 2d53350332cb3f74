// Reading the key configuration file, once, and the installation's copy of it.

#include "valuecodec/key-config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "valuecodec/cipher-log.h"

namespace qv {

namespace {

// The largest key configuration read: a few dozen lines in practice.
constexpr std::size_t kKeyConfigLimit = 64 * 1024;

// An open file descriptor, closed when it goes.
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

// Reads the whole file at `path` into `text`; returns the reason on failure,
// or an empty text. Only a regular file of at most kKeyConfigLimit bytes is
// read: it is opened without waiting (a FIFO would wait for a writer), and a
// device such as /dev/zero never ends.
std::string ReadWholeFile(const std::string& path, std::string& text) {
  const OpenFile file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) {
    return std::strerror(errno);
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    return std::strerror(errno);
  }
  if (!S_ISREG(info.st_mode)) {
    return "not a regular file";
  }
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::strerror(errno);
    }
    if (got == 0) {
      return {};
    }
    if (text.size() + static_cast<std::size_t>(got) > kKeyConfigLimit) {
      return "larger than " + std::to_string(kKeyConfigLimit / 1024) + " KiB";
    }
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace

KeyConfigResult LoadKeyConfig(const std::string& path) {
  std::string text;
  const std::string readError = ReadWholeFile(path, text);
  if (!readError.empty()) {
    return {std::nullopt, path + ": cannot read the file: " + readError};
  }
  KeyConfigResult result = ParseKeyConfig(text);
  if (!result.config) {
    result.error = path + ": " + result.error;
  }
  return result;
}

std::string KeyConfigPath() {
  const char* path = std::getenv("QV_CIPHER_CONFIG");
  if (path != nullptr && path[0] != '\0') {
    return path;
  }
  return kDefaultKeyConfigPath;
}

KeyConfigSource::KeyConfigSource(std::string path, Report report)
    : path_(std::move(path)), report_(std::move(report)) {}

const KeyConfig* KeyConfigSource::get() {
  if (!loaded_) {
    loaded_ = true;
    KeyConfigResult result = LoadKeyConfig(path_);
    if (result.config) {
      config_ = std::move(result.config);
    } else if (report_) {
      report_("QV password cipher unavailable: " + result.error);
    }
  }
  return config_ ? &*config_ : nullptr;
}

const KeyConfig* InstallationKeyConfig() {
  // The static initialisation runs once, even with several threads asking.
  static KeyConfigSource source(KeyConfigPath(), CipherLog);
  static const KeyConfig* const config = source.get();
  return config;
}

std::optional<KeySelector> CipherSelector() {
  const KeyConfig* config = InstallationKeyConfig();
  if (config == nullptr) {
    return std::nullopt;
  }
  return config->selector();
}

}  // namespace qv
