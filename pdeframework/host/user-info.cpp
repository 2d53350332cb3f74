// The user's full name and preferences folder.

#include "pdeframework/host/user-info.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

// The account's full name, or its login name.
std::string NSFullUserName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return {};
  }
  std::string name = found->pw_gecos != nullptr ? found->pw_gecos : "";
  name = name.substr(0, name.find(','));
  if (name.empty() && found->pw_name != nullptr) {
    name = found->pw_name;
  }
  return name;
}

// The user's preferences folder.
OSStatus FSFindFolder(int domain, int folderType, bool createFolder, std::string* path) {
  if (domain != kUserDomain || folderType != kPreferencesFolderType || path == nullptr) {
    return paramErr;
  }
  // 1. $XDG_CONFIG_HOME when absolute, else ~/.config.
  std::filesystem::path folder;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      return fnfErr;
    }
    folder = std::filesystem::path(home) / ".config";
  }

  // 2. It must exist, or be made when asked.
  std::error_code status;
  if (!std::filesystem::is_directory(folder, status)) {
    if (!createFolder || !std::filesystem::create_directories(folder, status)) {
      return fnfErr;
    }
  }
  *path = folder.string();
  return noErr;
}
