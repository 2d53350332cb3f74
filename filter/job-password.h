// Secure print from any application's print dialog: the PIN a dialog asks for
// with the IPP attribute job-password, which the scheduler hands to the filter
// as the job option "job-password", made into the security panel's
// secure-print settings before the job header is written.
#pragma once

#include <cups/cups.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "valuecodec/key-config.h"

namespace qv {

// Widest PIN and secure-print ID the printer's fields take.
inline constexpr std::size_t kSecureFieldWidth = 8;

// Whether the secure-print ID and password fields take the byte `c`: printable
// ASCII except the double quote, the plus sign and the circumflex.
bool IsSecureFieldCharacter(unsigned char c);

// The secure-print ID of a job that asked for a PIN: the login name of the
// user who submitted it, kept to the characters the ID field takes and to its
// width; the job id, kept the same way, when nothing of the name remains. Empty
// only when neither holds a character the field takes.
std::string SecurePrintID(std::string_view user, std::string_view jobId);

// Why a job's PIN cannot be used, or an empty text when it can: it must come
// unhashed (encryption "none" or not given) and hold 1 to 8 characters the
// password field takes, the last not a backslash (the mark of a PIN the
// scheduler cut at a zero byte). The message never repeats the PIN.
std::string CheckJobPassword(const char* password, const char* encryption);

// What ApplyJobPassword did with a job.
enum class JobPasswordAction {
  kNone,            // the job carries no PIN
  kDialogSettings,  // the job handling the dialog's own settings chose stands
  kSecurePrint,     // the job was made a secure-print job with its PIN
  kRefused,         // the PIN cannot be used: the job must not print
};

struct JobPasswordOutcome {
  JobPasswordAction action = JobPasswordAction::kNone;
  std::string id;       // the secure-print ID made for kSecurePrint; empty when the
                        // dialog's own ID stands
  std::string message;  // why, for kRefused (one line, without "ERROR: ")
};

// The key configuration, read only when a PIN is to be enciphered.
using KeyConfigLoader = std::function<KeyConfigResult()>;

// Turns a job's PIN into secure-print settings in the job's options.
//
// Without "job-password", nothing changes. When "WaitMode" asks for storing in
// a box, waiting or proof printing, or "QVAdvancedSecurity" is on, the PIN
// cannot be carried to the printer and the job is refused. When "WaitMode" is "secure", the
// dialog's own secure-print ID and password stand and only a missing or empty one is taken from the
// job. Otherwise (no job handling, the normal one, or one the printer does not know) the job
// becomes a secure-print job: "WaitMode" "secure", the ID of SecurePrintID as MFP text and the
// PIN enciphered with the key configuration's selector, exactly as the security panel stores a
// password. A PIN that is needed but cannot be used (CheckJobPassword), an ID that cannot be
// made, or a key configuration that cannot be read refuses the job and leaves the options as they
// were. "job-password" is removed from the options once it has been used.
JobPasswordOutcome ApplyJobPassword(int* numOptions, cups_option_t** options, std::string_view user,
                                    std::string_view jobId, const KeyConfigLoader& loadKeyConfig);

}  // namespace qv
