// The security panel's entries from a print dialog's custom PPD options, made
// into the panel's settings after the panel's own field rules.

#include "filter/job-entries.h"

#include <strings.h>
#include <unicode/unistr.h>

#include <cstring>
#include <memory>

#include "panels/security/edit-info-table.h"
#include "panels/security/entry-filters.h"
#include "panels/security/entry-text.h"
#include "valuecodec/password-codec.h"
#include "valuecodec/string-codec.h"
#include "valuecodec/utf8-check.h"

namespace qv {

const CustomEntry kCustomEntries[8] = {
    {"QVSecureID", "talverin.printers.770.secureName", "secure-print ID"},
    {"QVSecurePassword", "talverin.printers.770.secureKey", "secure-print password"},
    {"QVBoxFileName", "talverin.printers.770.boxFileName", "box file name"},
    {"QVBoxNumber", "talverin.printers.770.boxNumber", "box number"},
    {"QVUserName", "talverin.printers.770.userName", "user name"},
    {"QVUserPassword", "talverin.printers.770.userKey", "user password"},
    {"QVSectionName", "talverin.printers.770.sectionName", "section name"},
    {"QVSectionPassword", "talverin.printers.770.sectionKey", "section password"},
};

namespace {

constexpr char kCustomPrefix[] = "Custom.";

struct OptionsDeleter {
  int count = 0;
  void operator()(cups_option_t* options) const { cupsFreeOptions(count, options); }
};

// What characters an entry type takes, as a message says it.
const char* TakenCharacters(const char* setting) {
  switch (GetEditTextType(setting)) {
    case kEditTextTypeAscii:
      return "printable ASCII characters except \", + and ^";
    case kEditTextTypeAlphaNumeric:
      return "ASCII letters and digits";
    case kEditTextTypeNumeric:
      return "the digits 0 to 9";
    default:
      return "any characters except \", + and ^";
  }
}

// Whether UTF-8 text holds a C0 or C1 control character or DEL: line ends and
// the like never belong in an entry, and the printer's job language could not
// carry them.
bool HasControlCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      return true;
    }
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < text.size()) {
      const unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        return true;
      }
    }
  }
  return false;
}

// The entry as the panel would hold it: `problem` empty and `text` the
// accepted text in Form C, or `problem` saying why it is refused.
struct CheckedEntry {
  std::string problem;
  std::string text;
};

CheckedEntry CheckEntry(const char* setting, std::string_view text) {
  // 1. Bytes that can be text at all.
  if (!IsWellFormedUTF8(text)) {
    return {"is not UTF-8 text", {}};
  }
  if (HasControlCharacter(text)) {
    return {"holds control characters or line ends", {}};
  }

  // 2. Form C, as the field normalises what is typed.
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  const std::u16string typed(reinterpret_cast<const char16_t*>(unicode.getBuffer()),
                             static_cast<std::size_t>(unicode.length()));
  const std::u16string composed = stringConvertNormalize(typed).value_or(typed);

  // 3. The field's width and characters.
  const int width = CFStringGetEastAsianWidth(composed);
  const int most = GetEditTextMaxLength(setting);
  if (width > most) {
    return {"is wider than the " + std::to_string(most) +
                " characters the field takes (East Asian wide characters count two)",
            {}};
  }
  const std::optional<std::u16string> kept =
      CheckUniCharString(composed.data(), composed.size(), setting);
  if (kept.value_or(std::u16string()) != composed) {
    return {std::string("holds characters the field does not take; it takes ") +
                TakenCharacters(setting),
            {}};
  }
  std::string accepted;
  icu::UnicodeString(composed.data(), static_cast<int32_t>(composed.size())).toUTF8String(accepted);
  return {{}, accepted};
}

// Whether the panel's own setting is there and not empty.
bool HasPanelValue(const char* setting, int numOptions, cups_option_t* options) {
  const char* value = cupsGetOption(setting, numOptions, options);
  return value != nullptr && value[0] != '\0';
}

JobEntriesOutcome Refused(const CustomEntry& entry, const std::string& why) {
  return {true, std::string("The ") + entry.title + " typed in the print dialog (option " +
                    entry.option + ") " + why + "; the job is not printed."};
}

}  // namespace

std::optional<std::string> CustomOptionText(const char* value, bool* malformed) {
  *malformed = false;
  if (value == nullptr || value[0] == '\0' || strcasecmp(value, "None") == 0) {
    return std::nullopt;
  }

  // 1. "Custom.<text>": everything after the prefix, as it is.
  std::string text;
  const std::size_t length = std::strlen(value);
  if (std::strncmp(value, kCustomPrefix, std::strlen(kCustomPrefix)) == 0) {
    text.assign(value + std::strlen(kCustomPrefix));
  } else if (value[0] == '{' && value[length - 1] == '}' && length >= 2) {
    // 2. "{Param=<text>}": the one parameter's value, quotes and backslashes
    //    read as cupsParseOptions reads them.
    const std::string inner(value + 1, length - 2);
    cups_option_t* parsed = nullptr;
    const int count = cupsParseOptions(inner.c_str(), 0, &parsed);
    const std::unique_ptr<cups_option_t, OptionsDeleter> owned(parsed, OptionsDeleter{count});
    if (count > 1) {
      *malformed = true;
      return std::nullopt;
    }
    if (count == 1 && parsed[0].value != nullptr) {
      text.assign(parsed[0].value);
    }
  } else {
    // 3. The text alone.
    text.assign(value);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  return text;
}

std::string CheckEntryText(const char* setting, std::string_view text) {
  return CheckEntry(setting, text).problem;
}

JobEntriesOutcome ApplyJobEntries(int* numOptions, cups_option_t** options,
                                  const KeyConfigLoader& loadKeyConfig) {
  std::optional<KeyConfigResult> keys;
  for (const CustomEntry& entry : kCustomEntries) {
    // 1. A typed value, unless the panel made this entry itself.
    bool malformed = false;
    const std::optional<std::string> typed =
        CustomOptionText(cupsGetOption(entry.option, *numOptions, *options), &malformed);
    if (malformed) {
      return Refused(entry, "holds more than the one value the option takes");
    }
    if (!typed || HasPanelValue(entry.setting, *numOptions, *options)) {
      continue;
    }

    // 2. The panel's field rules.
    const CheckedEntry checked = CheckEntry(entry.setting, *typed);
    if (!checked.problem.empty()) {
      return Refused(entry, checked.problem);
    }

    // 3. The setting, in the panel's form.
    std::optional<std::string> setting;
    if (IsEditTextPassword(entry.setting)) {
      if (!keys) {
        keys = loadKeyConfig();
      }
      if (!keys->config) {
        return {true, std::string("The ") + entry.title +
                          " typed in the print dialog must be enciphered with the password "
                          "cipher's key configuration, which cannot be used (" +
                          keys->error +
                          "); it must be readable by the user CUPS runs filters as; the job is "
                          "not printed."};
      }
      const KeySelector selector = keys->config->selector();
      setting =
          QVCFStringEncodeWithEncrypt(*keys->config, checked.text, selector.group, selector.second);
    } else {
      setting = QVCFStringEncode(checked.text);
    }
    if (!setting) {
      return Refused(entry, "cannot be encoded");
    }
    *numOptions = cupsAddOption(entry.setting, setting->c_str(), *numOptions, options);
  }
  return {};
}

}  // namespace qv
