// SecurityUtil: the texts and the showing of the security panel's alerts,
// made from the plug-in's localized strings. When the plug-in's strings
// cannot be found, or lack a text, the built-in English text is used, so a
// missing entry is always reported.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SecurityUtil_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15 {
 public:
  SecurityUtil_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15() = delete;

  // The text of an empty required entry, from the strings of the bundle
  // `bundleIdentifier`: at print time (`loadTiming` set) "EmptyStringAlert"
  // filled with the item, the action and the item; at leave time
  // "EmptyStringAlertOnChange" filled with the action and the item. None when
  // the bundle is not found.
  static std::optional<std::string> SecurityEmptyAlert(std::string_view bundleIdentifier,
                                                       std::string_view actionKey,
                                                       std::string_view itemKey, bool loadTiming);

  // "BoxNumRangeAlert" filled with the box number's title; none when the
  // bundle is not found.
  static std::optional<std::string> BoxNumberZeroValueAlert(std::string_view bundleIdentifier);

  // The text that refuses printing when a typed password could not be stored
  // because the driver's cipher configuration is missing or unreadable.
  static std::string CipherUnavailableAlert(std::string_view bundleIdentifier);

  // The built-in English texts of the first two, for when the plug-in's
  // strings are not found.
  static std::string BuiltInEmptyAlert(std::string_view actionKey, std::string_view itemKey,
                                       bool loadTiming);
  static std::string BuiltInBoxNumberZeroValueAlert();

  // Shows a modal alert with the message and the platform's default button
  // only; returns when the user has closed it.
  static void showAlert(const std::string& message);
};

using SecurityUtil = SecurityUtil_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15;

namespace qv {

// Fills a localized format: each "%@" takes the next argument, "%N$@" the
// Nth, "%%" is "%"; an argument that is missing is left out. The format is
// never read as a printf format.
std::string FillAlertFormat(std::string_view format, const std::vector<std::string>& arguments);

}  // namespace qv
