// The PJL job header: who sent the job and how the device is to handle it.
#pragma once

#include <cups/cups.h>

#include <cstddef>
#include <cstdio>

// Names CUPS gives the job on the command line, used when the print settings
// carry no job name or login name (jobs from applications other than the
// print dialog).
struct QVJobIdentity {
  const char* title = "";
  const char* user = "";
};

// True when "QVAdvancedSecurity" is present and "true" in any case: the device
// then authenticates by itself and no password is written.
bool IsSecurityAdvencedMode(int numOptions, cups_option_t* options);

// Writes `prefix`, a double quote, exactly `length` raw bytes, a double quote
// and a line feed. The bytes are cipher bytes and are not escaped: the device
// reads the field by its length.
void OutputPassword(FILE* out, const char* prefix, const char* bytes, std::size_t length);

// Writes the header lines for the job's options: comments, string code set,
// job and user names, then the hold, box, section and user lines the security
// settings ask for.
void WritePJLHeader(int numOptions, cups_option_t* options, FILE* out,
                    const QVJobIdentity& identity);
