// Reading and checking print-settings files.

#include "tools/dialog-session/settings-file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "pdeframework/context/pde-session.h"
#include "pdeframework/host/property-list.h"
#include "tools/dialog-session/session-errors.h"
#include "tools/dialog-session/settings-store.h"

namespace qv::session {

namespace {

// Throws when a model entry is there but is not a dictionary of per-queue
// dictionaries: every panel would then find no model dictionary and write
// nothing, and printing would go ahead without any of its choices.
void CheckModelEntry(const qv::DictionaryRef& settings, const char* modelKey) {
  const qv::Value entry = settings->get(modelKey);
  if (entry.isNone()) {
    return;
  }
  const std::string named = std::string("the model entry \"") + modelKey + "\"";
  const qv::DictionaryRef queues = entry.asDictionary();
  if (!queues) {
    throw UsageError(named + " is not a dictionary of per-queue dictionaries");
  }
  for (const auto& [queue, model] : queues->entries()) {
    if (!model.isDictionary()) {
      const std::string* name = queue.asString();
      throw UsageError(named + " holds \"" + (name != nullptr ? *name : std::string()) +
                       "\", which is not a dictionary");
    }
  }
}

}  // namespace

qv::DictionaryRef ReadSettingsFile(const std::string& path) {
  std::string bytes;
  try {
    bytes = ReadBoundedFile(path);
  } catch (const SettingsStoreError& error) {
    throw UsageError(error.what());
  }
  std::string error;
  const qv::Value value = qv::ParsePropertyList(bytes, true, &error);
  if (value.isNone()) {
    throw UsageError(error);
  }
  qv::DictionaryRef settings = value.asDictionary();
  if (!settings) {
    throw UsageError("not print settings (the property list is not a dictionary)");
  }
  CheckModelEntry(settings, kQVSecurityModelKey);
  CheckModelEntry(settings, kQVFinishingModelKey);
  return settings;
}

void CheckSettingsTarget(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    return;  // nothing there yet, or what keeps it from being written is said then
  }
  if (S_ISLNK(info.st_mode)) {
    throw UsageError("is a symbolic link; only a regular file is replaced");
  }
  if (!S_ISREG(info.st_mode)) {
    throw UsageError("is not a regular file (a FIFO, a device or a folder is never replaced)");
  }
}

// Serialised, then replaced through the settings store.
void WriteSettingsFile(const std::string& path, const qv::DictionaryRef& settings,
                       std::size_t* skipped) {
  // 1. The target, and the bytes.
  CheckSettingsTarget(path);
  std::string bytes;
  if (!qv::SerializePropertyList(qv::Value(settings), qv::PropertyListFormat::Xml, &bytes,
                                 skipped)) {
    throw UsageError("the settings have no property-list form");
  }

  // 2. The folder it goes into, then the new file whole. The target is asked
  //    again before the rename: renaming over a link or a device made in the
  //    meantime would put a file where it was.
  const std::filesystem::path target(path);
  const std::string folder =
      target.parent_path().empty() ? std::string(".") : target.parent_path().string();
  const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) {
    throw UsageError(std::string("cannot be created: ") + std::strerror(errno));
  }
  try {
    ReplaceAtomically(folderFd, target.filename().string(), bytes,
                      [&path]() { CheckSettingsTarget(path); });
  } catch (const SettingsStoreError& error) {
    close(folderFd);
    throw UsageError(error.what());
  } catch (...) {
    close(folderFd);
    throw;
  }
  close(folderFd);
}

}  // namespace qv::session
