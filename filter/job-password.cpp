// A job's IPP job-password (the PIN a print dialog asked for) made into the
// secure-print settings the job header is written from.

#include "filter/job-password.h"

#include <strings.h>

#include <cstring>
#include <optional>

#include "valuecodec/password-codec.h"
#include "valuecodec/string-codec.h"

namespace qv {

namespace {

constexpr char kJobPassword[] = "job-password";
constexpr char kJobPasswordEncryption[] = "job-password-encryption";
constexpr char kWaitMode[] = "WaitMode";
constexpr char kSecureName[] = "talverin.printers.770.secureName";
constexpr char kSecureKey[] = "talverin.printers.770.secureKey";

// Most characters of an outside keyword repeated in a message.
constexpr std::size_t kShownKeywordLength = 32;

// The first characters `text` holds that the secure-print fields take, at most
// the fields' width.
std::string KeepFieldCharacters(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if (kept.size() == kSecureFieldWidth) {
      break;
    }
    if (IsSecureFieldCharacter(static_cast<unsigned char>(c))) {
      kept += c;
    }
  }
  return kept;
}

// An outside keyword made safe to repeat in a one-line message.
std::string ShownKeyword(const char* keyword) {
  std::string shown;
  for (const char* p = keyword; *p != '\0' && shown.size() < kShownKeywordLength; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    shown += (c >= 0x20 && c < 0x7F && c != '"') ? static_cast<char>(c) : '?';
  }
  return shown;
}

// Whether the value has the hexadecimal form between "<" and ">" in which an
// octet string holding control or zero bytes can reach a filter.
bool IsHexadecimalForm(const char* value) {
  const std::size_t length = std::strlen(value);
  if (length < 2 || value[0] != '<' || value[length - 1] != '>') {
    return false;
  }
  for (std::size_t i = 1; i + 1 < length; ++i) {
    if (HexDigitValue(value[i]) < 0) {
      return false;
    }
  }
  return true;
}

// Whether a non-empty option `name` is present.
bool HasValue(const char* name, int numOptions, cups_option_t* options) {
  const char* value = cupsGetOption(name, numOptions, options);
  return value != nullptr && value[0] != '\0';
}

// Whether the job handling the job's "WaitMode" names is one of the printer's
// other holds, none of which carries a PIN.
bool IsOtherHold(const char* waitMode) {
  static const char* const kOtherHolds[] = {"store", "storeprint", "wait", "proofmode"};
  if (waitMode == nullptr) {
    return false;
  }
  for (const char* hold : kOtherHolds) {
    if (strcasecmp(waitMode, hold) == 0) {
      return true;
    }
  }
  return false;
}

JobPasswordOutcome Refused(std::string message) {
  return {JobPasswordAction::kRefused, {}, std::move(message) + "; the job is not printed."};
}

}  // namespace

bool IsSecureFieldCharacter(unsigned char c) {
  return c >= 0x20 && c <= 0x7E && c != '"' && c != '+' && c != '^';
}

std::string SecurePrintID(std::string_view user, std::string_view jobId) {
  std::string id = KeepFieldCharacters(user);
  if (id.empty()) {
    id = KeepFieldCharacters(jobId);
  }
  return id;
}

std::string CheckJobPassword(const char* password, const char* encryption) {
  if (encryption != nullptr && encryption[0] != '\0' && strcasecmp(encryption, "none") != 0) {
    return "The PIN (job-password) came hashed with \"" + ShownKeyword(encryption) +
           "\", but the printer needs the PIN itself; send it without encryption";
  }
  if (password == nullptr || password[0] == '\0') {
    return "The PIN (job-password) is empty";
  }
  if (IsHexadecimalForm(password)) {
    return "The PIN (job-password) holds control characters or zero bytes; the printer's PIN "
           "field takes printable ASCII characters except \", + and ^";
  }
  // CUPS writes a zero byte of an octet string as a backslash and the zero
  // byte itself, which ends the options there: the PIN is cut short.
  if (password[std::strlen(password) - 1] == '\\') {
    return "The PIN (job-password) holds a zero byte or ends in a backslash, which the scheduler "
           "cuts the PIN at; the printer's PIN field takes printable ASCII characters except \", + "
           "and ^";
  }
  if (std::strlen(password) > kSecureFieldWidth) {
    return "The PIN (job-password) is longer than the " + std::to_string(kSecureFieldWidth) +
           " characters the printer's PIN field takes";
  }
  for (const char* p = password; *p != '\0'; ++p) {
    if (!IsSecureFieldCharacter(static_cast<unsigned char>(*p))) {
      return "The PIN (job-password) holds characters the printer's PIN field does not take; it "
             "takes printable ASCII characters except \", + and ^";
    }
  }
  return {};
}

JobPasswordOutcome ApplyJobPassword(int* numOptions, cups_option_t** options, std::string_view user,
                                    std::string_view jobId, const KeyConfigLoader& loadKeyConfig) {
  // 1. Only a job with a PIN, and only when the dialog chose no other hold.
  const char* password = cupsGetOption(kJobPassword, *numOptions, *options);
  if (password == nullptr) {
    return {};
  }
  // A PIN the job's handling cannot carry would be dropped, and the job would
  // leave for the printer without the protection its sender asked for.
  const char* waitMode = cupsGetOption(kWaitMode, *numOptions, *options);
  if (IsOtherHold(waitMode)) {
    return Refused(
        "A PIN (job-password) can only hold a job for secure print, but the job "
        "handling is \"" +
        ShownKeyword(waitMode) +
        "\"; choose Secure Print or Print Normally, or send the job without a PIN");
  }
  const char* advanced = cupsGetOption("QVAdvancedSecurity", *numOptions, *options);
  if (advanced != nullptr && strcasecmp(advanced, "true") == 0) {
    return Refused(
        "A PIN (job-password) cannot be sent in Advanced Security Mode, which sends no "
        "password to the printer; turn Advanced Security Mode off or send the job without a PIN");
  }

  // 2. A secure-print job of the dialog keeps the ID and password it has.
  const bool dialogSecure = waitMode != nullptr && strcasecmp(waitMode, "secure") == 0;
  const bool keepID = dialogSecure && HasValue(kSecureName, *numOptions, *options);
  const bool keepKey = dialogSecure && HasValue(kSecureKey, *numOptions, *options);
  if (keepID && keepKey) {
    return {JobPasswordAction::kDialogSettings, {}, {}};
  }

  // 3. The PIN must be one the password field takes, unhashed.
  const std::string problem =
      CheckJobPassword(password, cupsGetOption(kJobPasswordEncryption, *numOptions, *options));
  if (!problem.empty()) {
    return Refused(problem);
  }

  // 4. The ID the user looks for at the printer.
  std::optional<std::string> secureName;
  std::string id;
  if (!keepID) {
    id = SecurePrintID(user, jobId);
    secureName = QVCFStringEncode(id);
    if (id.empty() || !secureName) {
      return Refused("Neither the user name nor the job id gives a secure-print ID");
    }
  }

  // 5. The PIN enciphered as the security panel stores a password.
  std::optional<std::string> secureKey;
  if (!keepKey) {
    const KeyConfigResult keys = loadKeyConfig();
    if (!keys.config) {
      return Refused(
          "Secure print with a PIN needs the password cipher's key configuration, "
          "which cannot be used (" +
          keys.error + "); it must be readable by the user CUPS runs filters as");
    }
    const KeySelector selector = keys.config->selector();
    secureKey =
        QVCFStringEncodeWithEncrypt(*keys.config, password, selector.group, selector.second);
    if (!secureKey) {
      return Refused("The PIN (job-password) cannot be enciphered");
    }
  }

  // 6. The settings the header is written from; the PIN itself goes.
  *numOptions = cupsAddOption(kWaitMode, "secure", *numOptions, options);
  if (secureName) {
    *numOptions = cupsAddOption(kSecureName, secureName->c_str(), *numOptions, options);
  }
  if (secureKey) {
    *numOptions = cupsAddOption(kSecureKey, secureKey->c_str(), *numOptions, options);
  }
  *numOptions = cupsRemoveOption(kJobPassword, *numOptions, options);
  return {JobPasswordAction::kSecurePrint, id, {}};
}

}  // namespace qv
