// The security panel's entries typed into any application's print dialog: the
// sample PPD declares each entry as a custom option with one text, password or
// passcode parameter, which GTK's dialog (and every dialog that reads PPDs)
// shows as an entry field. Their values are checked by the panel's own field
// rules and made into the panel's settings, so the job header is written from
// them exactly as from the panel's.
#pragma once

#include <cups/cups.h>

#include <optional>
#include <string>
#include <string_view>

#include "filter/job-password.h"

namespace qv {

// One custom option of an entry: its PPD option keyword, the print setting of
// the security panel it fills, and how messages name it.
struct CustomEntry {
  const char* option;   // "QVSecureID"
  const char* setting;  // "talverin.printers.770.secureName"
  const char* title;    // "secure-print ID"
};

// The eight entries in the order the security panel shows them, which is the
// order of their options in the PPD.
extern const CustomEntry kCustomEntries[8];

// What a custom option's value holds. Dialogs send a typed value as
// "Custom.<text>" (GTK) or "{Param=<text>}" (the form CUPS documents for
// custom options with named parameters); `lp -o Option=<text>` may send the
// text alone. The PPD's default choice "None", an absent option and an empty
// value hold nothing. The parameter form may quote its value with single or
// double quotes and escape with backslashes, as cupsParseOptions reads them.
// A parameter form holding more than one parameter gives no text and sets
// `malformed`.
std::optional<std::string> CustomOptionText(const char* value, bool* malformed);

// Why `text` cannot be the entry of the panel setting `setting`, or an empty
// text when it can. The text is taken as the panel takes typed text: Form C
// first, then its width against the entry's maximum and each character against
// the entry's type. Text that is not UTF-8 or holds control characters is
// refused as well. The reason never repeats the text.
std::string CheckEntryText(const char* setting, std::string_view text);

// What ApplyJobEntries did.
struct JobEntriesOutcome {
  bool refused = false;
  std::string message;  // why, when refused (one line, without "ERROR: ")
};

// Makes the custom entries of a job into the security panel's settings:
// names and numbers as MFP text, passwords enciphered with the key
// configuration's selector, exactly as the panel stores them. A setting the
// panel itself made (present and not empty) stands; the custom value is then
// not used. A value the entry's rules refuse, or a password that cannot be
// enciphered, refuses the job; the options may then be half made and must not
// be printed from. The key configuration is read only when a password is to
// be enciphered.
JobEntriesOutcome ApplyJobEntries(int* numOptions, cups_option_t** options,
                                  const KeyConfigLoader& loadKeyConfig);

}  // namespace qv
