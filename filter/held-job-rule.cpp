// Every job that asks to be held carries what its handling needs, or stops.

#include "filter/held-job-rule.h"

#include <strings.h>

#include <optional>
#include <vector>

#include "filter/job-password.h"
#include "valuecodec/string-codec.h"
#include "valuecodec/text-codec.h"

namespace qv {

namespace {

constexpr char kWaitMode[] = "WaitMode";
constexpr char kSecureName[] = "talverin.printers.770.secureName";
constexpr char kBoxNumber[] = "talverin.printers.770.boxNumber";
constexpr char kUserName[] = "talverin.printers.770.userName";
constexpr char kSectionName[] = "talverin.printers.770.sectionName";

bool IsTrue(const char* name, int numOptions, cups_option_t* options) {
  const char* value = cupsGetOption(name, numOptions, options);
  return value != nullptr && strcasecmp(value, "true") == 0;
}

bool WaitModeIs(const char* waitMode, const char* mode) {
  return waitMode != nullptr && strcasecmp(waitMode, mode) == 0;
}

// The decoded bytes of an MFP-text setting, as the header decodes them; empty
// when it is absent or holds nothing.
std::string Decoded(const char* name, int numOptions, cups_option_t* options) {
  const char* value = cupsGetOption(name, numOptions, options);
  if (value == nullptr || value[0] == '\0') {
    return {};
  }
  char decoded[kValueBufferSize];
  QVCStringDecode(value, decoded, sizeof(decoded));
  // The header writes the text up to its first zero byte.
  return std::string(decoded);
}

// Whether the box number setting names a box: its raw text does not begin
// with 0 (the header's own test) and its digits are not all zeros.
bool NamesABox(int numOptions, cups_option_t* options) {
  const char* raw = cupsGetOption(kBoxNumber, numOptions, options);
  if (raw == nullptr || raw[0] == '0') {
    return false;
  }
  for (const char c : Decoded(kBoxNumber, numOptions, options)) {
    if (c >= '1' && c <= '9') {
      return true;
    }
  }
  return false;
}

}  // namespace

HeldJobOutcome EnforceHeldJobRule(int* numOptions, cups_option_t** options, std::string_view user,
                                  std::string_view jobId) {
  const char* waitMode = cupsGetOption(kWaitMode, *numOptions, *options);
  std::vector<std::string> missing;

  // 1. The box number of a box job.
  if (WaitModeIs(waitMode, "store") || WaitModeIs(waitMode, "storeprint")) {
    if (!NamesABox(*numOptions, *options)) {
      missing.emplace_back(
          "Store in Box needs a box number from 1 to 999999999 (the Box Number entry, or the "
          "option QVBoxNumber, e.g. lp -o QVBoxNumber=12)");
    }
  }

  // 2. The names of user authentication and section management.
  if (IsTrue("QVAuthentication", *numOptions, *options) &&
      Decoded(kUserName, *numOptions, *options).empty()) {
    missing.emplace_back(
        "User Authentication needs a user name (the User Name entry, or the option QVUserName)");
  }
  if (IsTrue("QVSectionManagement", *numOptions, *options) &&
      Decoded(kSectionName, *numOptions, *options).empty()) {
    missing.emplace_back(
        "Section Management needs a section name (the Section Name entry, or the option "
        "QVSectionName)");
  }
  if (!missing.empty()) {
    std::string message;
    for (const std::string& reason : missing) {
      message += (message.empty() ? "" : "; ") + reason;
    }
    return {true, message + "; the job is not printed.", {}};
  }

  // 3. The ID of a secure-print job: the user's own login name.
  if (WaitModeIs(waitMode, "secure") && Decoded(kSecureName, *numOptions, *options).empty()) {
    const std::string id = SecurePrintID(user, jobId);
    const std::optional<std::string> encoded = QVCFStringEncode(id);
    if (id.empty() || !encoded) {
      return {true,
              "Secure Print needs an ID (the Secure Print ID entry, or the option QVSecureID), "
              "and neither the user name nor the job id gives one; the job is not printed.",
              {}};
    }
    *numOptions = cupsAddOption(kSecureName, encoded->c_str(), *numOptions, options);
    return {false, {}, id};
  }
  return {};
}

}  // namespace qv
