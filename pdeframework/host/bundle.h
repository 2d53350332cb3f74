// Bundles: a plug-in is a folder holding
//
//   Info.plist                      CFBundleIdentifier, NSPrincipalClass, CFBundleExecutable
//   <CFBundleExecutable>            the plug-in module (.so)
//   Resources/<name>.ui             interface files
//   Resources/locale/<language>/LC_MESSAGES/<table>.mo
//                                   localized strings, compiled gettext catalogs
//                                   (the default table is "Localizable")
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "pdeframework/host/message-catalog.h"
#include "pdeframework/host/value.h"

namespace qv {

class NibOwner;

class Bundle {
 public:
  // Opens the bundle folder at `path`; null, with a log line, when it has no
  // readable Info.plist or that is not a dictionary.
  static std::shared_ptr<Bundle> bundleWithPath(const std::string& path);

  // The loaded bundle with that identifier (PlatformProcess's list), or null.
  static std::shared_ptr<Bundle> bundleWithIdentifier(std::string_view identifier);

  const std::string& bundlePath() const { return path_; }
  // The Info.plist's CFBundleIdentifier, NSPrincipalClass and
  // CFBundleExecutable; "" when absent or not strings.
  const std::string& bundleIdentifier() const { return identifier_; }
  const std::string& principalClassName() const { return principalClass_; }
  const std::string& executableName() const { return executable_; }
  std::string resourcePath() const { return path_ + "/Resources"; }
  // The module's path; "" when the bundle names none, or names one outside
  // its folder.
  std::string executablePath() const;

  DictionaryRef infoDictionary() const { return info_; }
  Value objectForInfoDictionaryKey(std::string_view key) const { return info_->get(Value(key)); }

  // The translation of `key` from the strings table `table` (null: the
  // default table), in the first preferred language that has it, else in
  // English. Without one: `value` when given and not empty, else the key
  // itself, and a log line naming the missing key.
  std::string localizedStringForKey(std::string_view key, const std::string* value,
                                    const std::string* table) const;

  // Loads the interface file Resources/<name>.ui for `owner` (see
  // LoadInterfaceFile); false, with a log line, for a name with a path in it
  // or a missing file.
  bool loadNibNamed(std::string_view name, NibOwner& owner) const;

 private:
  Bundle() = default;
  const MessageCatalog* catalog(const std::string& language, const std::string& table) const;

  std::string path_;
  std::string identifier_;
  std::string principalClass_;
  std::string executable_;
  DictionaryRef info_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::optional<MessageCatalog>> catalogs_;
};

}  // namespace qv
