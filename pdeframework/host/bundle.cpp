// Bundles: Info.plist, localized strings and interface files.

#include "pdeframework/host/bundle.h"

#include <filesystem>

#include "pdeframework/controls/interface-file.h"
#include "pdeframework/host/platform-process.h"
#include "pdeframework/host/property-list.h"
#include "pdeframework/host/system-log.h"

namespace qv {

namespace {

// Whether a name is a plain file name: not empty, no folder part, not . or ..
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != ".." &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

// Opens a bundle folder.
std::shared_ptr<Bundle> Bundle::bundleWithPath(const std::string& path) {
  std::string error;
  const Value info = ReadPropertyListFile(path + "/Info.plist", false, &error);
  if (!info.isDictionary()) {
    NSLog("bundle %s: no usable Info.plist (%s)", path.c_str(),
          error.empty() ? "not a dictionary" : error.c_str());
    return nullptr;
  }
  std::shared_ptr<Bundle> bundle(new Bundle);
  bundle->path_ = path;
  bundle->info_ = info.asDictionary();
  auto text = [&](const char* key) { return bundle->info_->get(key).stringValue().value_or(""); };
  bundle->identifier_ = text("CFBundleIdentifier");
  bundle->principalClass_ = text("NSPrincipalClass");
  bundle->executable_ = text("CFBundleExecutable");
  return bundle;
}

// A loaded bundle by identifier.
std::shared_ptr<Bundle> Bundle::bundleWithIdentifier(std::string_view identifier) {
  return PlatformProcess::current().loadedBundleWithIdentifier(identifier);
}

// The module's path inside the bundle.
std::string Bundle::executablePath() const {
  if (!IsPlainFileName(executable_)) {
    return {};
  }
  return path_ + "/" + executable_;
}

// A strings catalog of one language, read once; null when there is none.
const MessageCatalog* Bundle::catalog(const std::string& language, const std::string& table) const {
  const std::string file = resourcePath() + "/locale/" + language + "/LC_MESSAGES/" + table + ".mo";
  std::lock_guard lock(mutex_);
  auto found = catalogs_.find(file);
  if (found == catalogs_.end()) {
    std::optional<MessageCatalog> read;
    std::error_code status;
    if (std::filesystem::exists(file, status)) {
      std::string error;
      read = MessageCatalog::read(file, &error);
      if (!read) {
        NSLog("bundle %s: strings catalog %s unusable: %s", identifier_.c_str(), file.c_str(),
              error.c_str());
      }
    }
    found = catalogs_.emplace(file, std::move(read)).first;
  }
  return found->second ? &*found->second : nullptr;
}

// A translated string.
std::string Bundle::localizedStringForKey(std::string_view key, const std::string* value,
                                          const std::string* table) const {
  const std::string tableName = table != nullptr && !table->empty() ? *table : "Localizable";
  if (IsPlainFileName(tableName)) {
    // 1. The preferred languages in order, then English.
    std::vector<std::string> languages = PlatformProcess::current().preferredLanguages();
    languages.emplace_back("en");
    for (const std::string& language : languages) {
      if (!IsPlainFileName(language)) {
        continue;
      }
      if (const MessageCatalog* strings = catalog(language, tableName)) {
        if (const std::string* translation = strings->find(key)) {
          return *translation;
        }
      }
    }
  }

  // 2. No translation: the given value, else the key.
  NSLog("bundle %s: no localized string for key \"%s\" in table %s", identifier_.c_str(),
        std::string(key).c_str(), tableName.c_str());
  if (value != nullptr && !value->empty()) {
    return *value;
  }
  return std::string(key);
}

// Loads an interface file from the resources.
bool Bundle::loadNibNamed(std::string_view name, NibOwner& owner) const {
  if (!IsPlainFileName(name)) {
    NSLog("bundle %s: no interface file can be named \"%s\"", identifier_.c_str(),
          std::string(name).c_str());
    return false;
  }
  const std::string file = resourcePath() + "/" + std::string(name) + ".ui";
  std::error_code status;
  if (!std::filesystem::is_regular_file(file, status)) {
    NSLog("bundle %s: interface file %s not found", identifier_.c_str(), file.c_str());
    return false;
  }
  return LoadInterfaceFile(file, owner);
}

}  // namespace qv
