// IPP job attributes to the job options of the job pass: the PPD options that
// carry media, tray, bin, two-sided printing and finishing into the PostScript
// setup, and the security settings that become the PJL job header.
#pragma once

#include <cups/cups.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "printer-app/ppd-model.h"

namespace qv {

// What a job asks for, as read from its IPP attributes and the printer's
// defaults. Empty strings and absent values mean "not asked for".
struct IppJobSettings {
  std::vector<int> finishings;
  std::string mediaSize;  // PWG name, "custom_..." included
  int customWidth = 0;    // hundredths of millimetres, for a custom size
  int customLength = 0;
  std::string mediaSource;
  std::string mediaType;
  std::string outputBin;
  std::string sides;
  int copies = 1;
  bool collate = true;                          // "multiple-document-handling"
  bool holdIndefinite = false;                  // "job-hold-until" "indefinite"
  bool proofPrint = false;                      // "proof-print" present
  std::optional<std::string> accountId;         // "job-account-id": the section code
  std::optional<std::string> accountingUserId;  // "job-accounting-user-id": the user
                                                // the device books the job to
  std::optional<std::string> boxNumber;         // vendor "box-number"
  std::optional<std::string> boxFileName;       // vendor "box-file-name"
  bool storeAndPrint = false;                   // vendor "store-and-print"
  bool pinJob = false;                          // the job carries a PIN
};

// Job options in order, as cupsParseOptions would return them.
class JobOptions {
 public:
  void set(const std::string& name, const std::string& value);
  const std::string* get(const std::string& name) const;
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

  // The options as a libcups option array, which the caller frees with
  // cupsFreeOptions.
  int toCups(cups_option_t** options) const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// The outcome of mapping a job's settings: the options, or why the job cannot
// be printed as asked (an unknown value, two finishings for one finisher, two
// kinds of device-side job handling).
struct JobOptionsResult {
  JobOptions options;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Maps a job's IPP settings onto the PPD's options and the security settings
// of the PJL header. Values the PPD cannot do make the result an error.
//
// Accounting: "job-account-id" is the section (account) code the device
// counts the job under; "job-accounting-user-id" is the name the job is booked
// to, which the header's user name line carries. Neither turns on the
// device's user authentication: that needs the user's password, which IPP has
// no attribute for.
JobOptionsResult MapJobSettings(const PpdModel& model, const IppJobSettings& settings);

// Most digits of a PIN: the device's secure-print password field.
inline constexpr std::size_t kPinMaxLength = 8;

// Why `pin` (as sent in "job-password") cannot be a PIN for the device, or
// none when it can: 1 to 8 digits.
std::optional<std::string> CheckPin(const std::string& pin);

// Checks a value for an entry of the security settings: at most `maxWidth`
// characters, valid UTF-8, no control characters, none of the characters the
// device's entry fields refuse (double quote, plus sign, circumflex) and, for
// `asciiOnly`, printable ASCII only. Returns the reason when it fails.
std::optional<std::string> CheckEntryText(const std::string& text, std::size_t maxWidth,
                                          bool asciiOnly);

}  // namespace qv
