// The preset store: one private property-list file per preset.

#include "tools/dialog-session/presets.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "pdeframework/host/property-list.h"
#include "tools/dialog-session/settings-store.h"

namespace qv::session {

namespace {

constexpr const char* kSuffix = ".plist";
constexpr std::size_t kMaxNameLength = 200;

// Owns a file descriptor.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  FileDescriptor(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// errno's text.
std::string Reason(int error) {
  return std::strerror(error);
}

// What makes a file or folder unsafe to trust: not of the wanted type, owned
// by another user or writable by group or others. Empty when it is safe.
std::string UnsafeBecause(const struct stat& info, bool folder) {
  if (S_ISLNK(info.st_mode)) {
    return "is a symbolic link";
  }
  if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) {
    return folder ? "is not a folder" : "is not a regular file";
  }
  if (info.st_uid != geteuid()) {
    return "belongs to another user";
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "is writable by group or others";
  }
  return {};
}

// Creates the folders of a path that are missing, each with mode 0700.
void MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
      throw PresetError("presets: the folder " + part + " cannot be made: " + Reason(errno));
    }
    if (slash == std::string::npos) {
      break;
    }
  }
}

// Opens the preset folder itself (never through a symbolic link) and checks
// that it is the user's own. Returns -1 in a closed descriptor when it does
// not exist and `mayBeMissing` is set; throws PresetError otherwise.
FileDescriptor OpenFolder(const std::string& folder, bool mayBeMissing) {
  FileDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    const int error = errno;
    if (error == ENOENT && mayBeMissing) {
      return fd;
    }
    struct stat info {};
    if (lstat(folder.c_str(), &info) == 0 && !UnsafeBecause(info, true).empty()) {
      throw PresetError("presets: the folder " + folder + " " + UnsafeBecause(info, true) +
                        "; it is not used");
    }
    throw PresetError("presets: the folder " + folder + " cannot be opened: " + Reason(error));
  }
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) {
    throw PresetError("presets: the folder " + folder + " cannot be read: " + Reason(errno));
  }
  if (const std::string unsafe = UnsafeBecause(info, true); !unsafe.empty()) {
    throw PresetError("presets: the folder " + folder + " " + unsafe +
                      "; it is not used (chmod 700 makes it private)");
  }
  return fd;
}

// Refuses a name that cannot be a preset's.
void CheckName(const std::string& name) {
  if (!IsPresetName(name)) {
    throw PresetError("preset \"" + name +
                      "\": not a preset name (not empty, no \"/\", no control characters, "
                      "not beginning with \".\", at most 200 bytes)");
  }
}

}  // namespace

// A file name of its own.
bool IsPresetName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength || name[0] == '.') {
    return false;
  }
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || static_cast<unsigned char>(c) < ' ' || c == 0x7F;
  });
}

// The settings without the job's name and the top-level copies of model
// dictionary entries.
qv::DictionaryRef PresetSettings(const qv::DictionaryRef& settings) {
  // 1. The keys every model dictionary (settings[model][queue]) holds.
  std::set<std::string> modelKeys;
  for (const auto& [model, queues] : settings->entries()) {
    const qv::DictionaryRef byQueue = queues.asDictionary();
    if (!model.isString() || !byQueue) {
      continue;
    }
    for (const auto& [queue, dictionary] : byQueue->entries()) {
      if (const qv::DictionaryRef entries = dictionary.asDictionary()) {
        for (const auto& [key, value] : entries->entries()) {
          if (key.isString()) {
            modelKeys.insert(*key.asString());
          }
        }
      }
    }
  }

  // 2. Everything else, copied.
  qv::DictionaryRef kept = settings->deepCopy(true);
  for (const auto& [key, value] : settings->entries()) {
    if (key.isString() && value.isString() &&
        (*key.asString() == kJobNameKey || modelKeys.count(*key.asString()) != 0)) {
      kept->remove(key);
    }
  }
  return kept;
}

// $XDG_CONFIG_HOME/talverin/presets or ~/.config/talverin/presets.
std::string PresetStore::DefaultFolder() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome != nullptr && configHome[0] == '/') {
    return std::string(configHome) + "/talverin/presets";
  }
  const char* home = std::getenv("HOME");
  std::string base = home != nullptr && home[0] == '/' ? home : "";
  if (base.empty()) {
    const passwd* user = getpwuid(geteuid());
    base = user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
  }
  if (base.empty()) {
    throw PresetError("presets: no home folder (set HOME or XDG_CONFIG_HOME)");
  }
  return base + "/.config/talverin/presets";
}

// FOLDER/NAME.plist.
std::string PresetStore::pathOf(const std::string& name) const {
  return folder_ + "/" + name + kSuffix;
}

// Reads and checks one preset file.
qv::DictionaryRef PresetStore::read(const std::string& name) const {
  CheckName(name);
  const std::string path = pathOf(name);
  auto refuse = [&](const std::string& why) {
    return PresetError("preset " + name + ": " + path + " " + why +
                       "; it is not used and is left as it is");
  };

  // 1. The folder, then the file itself, never through a link.
  const FileDescriptor folder = OpenFolder(folder_, true);
  if (folder.get() < 0) {
    return nullptr;
  }
  const std::string file = name + kSuffix;
  FileDescriptor fd(
      openat(folder.get(), file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    const int error = errno;
    if (error == ENOENT) {
      return nullptr;
    }
    struct stat info {};
    if (fstatat(folder.get(), file.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        !UnsafeBecause(info, false).empty()) {
      throw refuse(UnsafeBecause(info, false));
    }
    throw refuse("cannot be opened: " + Reason(error));
  }
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) {
    throw refuse("cannot be read: " + Reason(errno));
  }
  if (const std::string unsafe = UnsafeBecause(info, false); !unsafe.empty()) {
    throw refuse(unsafe);
  }

  // 2. Its bytes, refused by their size before they are read, parsed by the
  //    property-list reader, which bounds what it takes.
  std::string bytes;
  try {
    bytes = ReadBounded(fd.get());
  } catch (const SettingsStoreError& error) {
    throw refuse(error.what());
  }
  std::string error;
  const qv::Value value = qv::ParsePropertyList(bytes, true, &error);
  if (value.isNone()) {
    throw refuse("is not a property list (" + error + ")");
  }
  qv::DictionaryRef settings = value.asDictionary();
  if (!settings) {
    throw refuse("does not hold print settings (the property list is not a dictionary)");
  }
  return settings;
}

// Temporary file, then rename over the old one.
void PresetStore::write(const std::string& name, const qv::DictionaryRef& settings) const {
  CheckName(name);
  const std::string path = pathOf(name);
  const std::string file = name + kSuffix;

  // 1. The bytes.
  std::string bytes;
  if (!qv::SerializePropertyList(qv::Value(settings), qv::PropertyListFormat::Xml, &bytes)) {
    throw PresetError("preset " + name + ": the settings have no property-list form");
  }

  // 2. The folder, made private when it is new, and the file it replaces.
  MakeFolders(folder_);
  const FileDescriptor folder = OpenFolder(folder_, false);
  struct stat old {};
  if (fstatat(folder.get(), file.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (const std::string unsafe = UnsafeBecause(old, false); !unsafe.empty()) {
      throw PresetError("preset " + name + ": " + path + " " + unsafe +
                        "; it is not replaced and is left as it is");
    }
  } else if (errno != ENOENT) {
    throw PresetError("preset " + name + ": " + path + " cannot be read: " + Reason(errno));
  }

  // 3. The new file whole, then the rename.
  try {
    ReplaceAtomically(folder.get(), file, bytes);
  } catch (const SettingsStoreError& error) {
    throw PresetError("preset " + name + ": " + path + " " + error.what() +
                      "; the old preset is left as it was");
  }
}

// The names of the *.plist files.
std::vector<std::string> PresetStore::list() const {
  FileDescriptor folder = OpenFolder(folder_, true);
  std::vector<std::string> names;
  if (folder.get() < 0) {
    return names;
  }
  DIR* listing = fdopendir(dup(folder.get()));
  if (listing == nullptr) {
    throw PresetError("presets: the folder " + folder_ + " cannot be listed: " + Reason(errno));
  }
  const std::size_t suffix = std::strlen(kSuffix);
  while (const dirent* entry = readdir(listing)) {
    const std::string file = entry->d_name;
    if (file.size() > suffix && file.compare(file.size() - suffix, suffix, kSuffix) == 0) {
      const std::string name = file.substr(0, file.size() - suffix);
      if (IsPresetName(name)) {
        names.push_back(name);
      }
    }
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// Unlinks the file (a link itself, never what it points to).
void PresetStore::remove(const std::string& name) const {
  CheckName(name);
  const FileDescriptor folder = OpenFolder(folder_, true);
  const std::string file = name + kSuffix;
  if (folder.get() < 0 || unlinkat(folder.get(), file.c_str(), 0) != 0) {
    const int error = folder.get() < 0 ? ENOENT : errno;
    throw PresetError("preset " + name + ": " +
                      (error == ENOENT ? "there is no such preset (" + pathOf(name) + ")"
                                       : pathOf(name) + " cannot be deleted: " + Reason(error)));
  }
}

}  // namespace qv::session
