// The PJL job header: who sent the job and how the device is to handle it.
#pragma once

#include <cups/cups.h>

#include <cstddef>
#include <cstdio>

namespace qv {

// Names CUPS gives the job on the command line, used when the print settings
// carry no job name or login name (jobs from applications other than the
// print dialog).
struct JobIdentity {
  const char* title = "";
  const char* user = "";
};

}  // namespace qv

// True when "QVAdvancedSecurity" is present and "true" in any case: the device
// then authenticates by itself and no password is written.
bool IsSecurityAdvencedMode(int numOptions, cups_option_t* options);

// Writes `prefix`, a double quote, exactly `length` raw bytes, a double quote
// and a line feed. The bytes are cipher bytes and are not escaped: the device
// reads the field by its length.
void OutputPassword(FILE* out, const char* prefix, const char* bytes, std::size_t length);

// Writes the header lines for the job's options: comments, string code set,
// job and user names, then the hold, box, section and user lines the security
// settings ask for. A key line is written only with exactly the 72 cipher bytes
// the header announces, so a value of another length can never add PJL lines.
void WritePJLHeader(int numOptions, cups_option_t* options, FILE* out,
                    const qv::JobIdentity& identity);

namespace qv {

// The full name of the first password setting the header would write a key
// line for that is present and not empty but does not decode to the 72 cipher
// bytes; nullptr when there is none. Such a job must not print: its header
// would lack the key its hold or authentication needs.
const char* FindMalformedKeySetting(int numOptions, cups_option_t* options);

// True when the job's options ask for device-side handling that only the
// header carries: a hold, secure, box, wait or proof mode in "WaitMode",
// section (account) management or user authentication.
bool AsksForDeviceHandling(int numOptions, cups_option_t* options);

}  // namespace qv
