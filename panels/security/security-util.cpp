// The security panel's alert texts and the alert itself.

#include "panels/security/security-util.h"

#include <cstring>

#include "pdeframework/controls/alert.h"
#include "pdeframework/host/bundle.h"

namespace {

// A key of the plug-in's strings with its built-in English text.
struct BuiltInString {
  const char* key;
  const char* english;
};

// The English texts of the alert formats and of their action and item keys.
constexpr BuiltInString kBuiltInStrings[] = {
    {"EmptyStringAlert", "The %@ field is empty. %@ requires the %@."},
    {"EmptyStringAlertOnChange", "%@ was turned off because the %@ field is empty."},
    {"BoxNumRangeAlert", "The %@ must be a number from 1 to 999999999."},
    {"CipherUnavailableAlert",
     "The password cannot be stored: the driver's cipher configuration is missing or "
     "unreadable. Ask your administrator to install it."},
    {"SecurePrint", "Secure Print"},
    {"StoreInBox", "Store in Box"},
    {"QVAuthentication", "User Authentication"},
    {"QVSectionManagement", "Section Management"},
    {"SecureID", "ID"},
    {"BoxNumber", "Box Number"},
    {"UserName", "User Name"},
    {"SectionName", "Section Name"},
};

// The built-in English text of a key; the key itself when it has none.
std::string BuiltIn(std::string_view key) {
  for (const BuiltInString& entry : kBuiltInStrings) {
    if (key == entry.key) {
      return entry.english;
    }
  }
  return std::string(key);
}

// The translation of a key from a bundle's default strings, the built-in
// English text when the strings lack it.
std::string Translate(const qv::Bundle& bundle, std::string_view key) {
  const std::string english = BuiltIn(key);
  return bundle.localizedStringForKey(key, &english, nullptr);
}

// The empty-entry text of a format source (a bundle's strings, or none for
// the built-in English).
std::string EmptyAlertText(const qv::Bundle* bundle, std::string_view actionKey,
                           std::string_view itemKey, bool loadTiming) {
  auto text = [bundle](std::string_view key) {
    return bundle != nullptr ? Translate(*bundle, key) : BuiltIn(key);
  };
  const std::string item = text(itemKey);
  const std::string action = text(actionKey);
  if (!loadTiming) {
    return qv::FillAlertFormat(text("EmptyStringAlertOnChange"), {action, item});
  }
  return qv::FillAlertFormat(text("EmptyStringAlert"), {item, action, item});
}

}  // namespace

// The empty-entry text from the plug-in's strings.
std::optional<std::string> SecurityUtil::SecurityEmptyAlert(std::string_view bundleIdentifier,
                                                            std::string_view actionKey,
                                                            std::string_view itemKey,
                                                            bool loadTiming) {
  const std::shared_ptr<qv::Bundle> bundle = qv::Bundle::bundleWithIdentifier(bundleIdentifier);
  if (!bundle) {
    return std::nullopt;
  }
  return EmptyAlertText(bundle.get(), actionKey, itemKey, loadTiming);
}

// The box-number text from the plug-in's strings.
std::optional<std::string> SecurityUtil::BoxNumberZeroValueAlert(
    std::string_view bundleIdentifier) {
  const std::shared_ptr<qv::Bundle> bundle = qv::Bundle::bundleWithIdentifier(bundleIdentifier);
  if (!bundle) {
    return std::nullopt;
  }
  return qv::FillAlertFormat(Translate(*bundle, "BoxNumRangeAlert"),
                             {Translate(*bundle, "BoxNumber")});
}

// The missing-cipher text, translated when the strings are there.
std::string SecurityUtil::CipherUnavailableAlert(std::string_view bundleIdentifier) {
  const std::shared_ptr<qv::Bundle> bundle = qv::Bundle::bundleWithIdentifier(bundleIdentifier);
  return bundle ? Translate(*bundle, "CipherUnavailableAlert") : BuiltIn("CipherUnavailableAlert");
}

// The empty-entry text in English.
std::string SecurityUtil::BuiltInEmptyAlert(std::string_view actionKey, std::string_view itemKey,
                                            bool loadTiming) {
  return EmptyAlertText(nullptr, actionKey, itemKey, loadTiming);
}

// The box-number text in English.
std::string SecurityUtil::BuiltInBoxNumberZeroValueAlert() {
  return qv::FillAlertFormat(BuiltIn("BoxNumRangeAlert"), {BuiltIn("BoxNumber")});
}

// Shows the alert through the platform.
void SecurityUtil::showAlert(const std::string& message) {
  qv::Alert::alertWithMessageText(message, std::nullopt, std::nullopt, std::nullopt, "")
      ->runModal();
}

namespace qv {

// Fills "%@", "%N$@" and "%%".
std::string FillAlertFormat(std::string_view format, const std::vector<std::string>& arguments) {
  std::string text;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      text += format[i];
      continue;
    }
    // "%%" and "%@".
    if (format[i + 1] == '%') {
      text += '%';
      ++i;
      continue;
    }
    if (format[i + 1] == '@') {
      if (next < arguments.size()) {
        text += arguments[next];
      }
      ++next;
      ++i;
      continue;
    }
    // "%N$@": one or two digits.
    std::size_t end = i + 1;
    std::size_t position = 0;
    while (end < format.size() && end < i + 3 && format[end] >= '0' && format[end] <= '9') {
      position = position * 10 + static_cast<std::size_t>(format[end] - '0');
      ++end;
    }
    if (end > i + 1 && end + 1 < format.size() && format[end] == '$' && format[end + 1] == '@' &&
        position >= 1) {
      if (position <= arguments.size()) {
        text += arguments[position - 1];
      }
      i = end + 1;
      continue;
    }
    text += format[i];
  }
  return text;
}

}  // namespace qv
