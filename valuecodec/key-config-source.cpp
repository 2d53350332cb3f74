// Reading the key configuration file, once, and the installation's copy of it.

#include "valuecodec/key-config.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "valuecodec/cipher-log.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads the whole file at `path` into `text`; returns the system's reason on
// failure, or an empty text.
std::string ReadWholeFile(const std::string& path, std::string& text) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    return std::strerror(errno);
  }
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
    text.append(chunk, got);
  }
  if (std::ferror(file.get())) {
    return std::strerror(errno);
  }
  return {};
}

}  // namespace

QVKeyConfigResult QVLoadKeyConfig(const std::string& path) {
  std::string text;
  const std::string readError = ReadWholeFile(path, text);
  if (!readError.empty()) {
    return {std::nullopt, path + ": cannot read the file: " + readError};
  }
  QVKeyConfigResult result = QVParseKeyConfig(text);
  if (!result.config) {
    result.error = path + ": " + result.error;
  }
  return result;
}

std::string QVKeyConfigPath() {
  const char* path = std::getenv("QV_CIPHER_CONFIG");
  if (path != nullptr && path[0] != '\0') {
    return path;
  }
  return kQVDefaultKeyConfigPath;
}

QVKeyConfigSource::QVKeyConfigSource(std::string path, Report report)
    : path_(std::move(path)), report_(std::move(report)) {}

const QVKeyConfig* QVKeyConfigSource::get() {
  if (!loaded_) {
    loaded_ = true;
    QVKeyConfigResult result = QVLoadKeyConfig(path_);
    if (result.config) {
      config_ = std::move(result.config);
    } else if (report_) {
      report_("QV password cipher unavailable: " + result.error);
    }
  }
  return config_ ? &*config_ : nullptr;
}

const QVKeyConfig* QVInstallationKeyConfig() {
  // The static initialisation runs once, even with several threads asking.
  static QVKeyConfigSource source(QVKeyConfigPath(), QVCipherLog);
  static const QVKeyConfig* const config = source.get();
  return config;
}

std::optional<QVKeySelector> QVCipherSelector() {
  const QVKeyConfig* config = QVInstallationKeyConfig();
  if (config == nullptr) {
    return std::nullopt;
  }
  return config->selector();
}
