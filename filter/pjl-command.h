// Recognising PJL commands in a job that brings PJL of its own.
//
// PJL reads its keywords in any case and allows any blanks (spaces and tabs)
// between the words of a command and around "=". A job whose PJL switches to
// PostScript must get the header before its switch however the switch is
// spelt, or a job meant to be held would print without its hold settings.
#pragma once

#include <cstddef>

namespace qv {

// True when a job's first line begins with the universal exit language
// sequence followed by "@PJL" in any case: the job brings PJL of its own.
bool StartsOwnPJL(const char* line, std::size_t length);

// True when the line switches the printer to PostScript: "@PJL ENTER
// LANGUAGE = POSTSCRIPT" as PJL defines it (after an optional universal exit
// language sequence and blanks, keywords in any case, any blanks between the
// words and around "=", then only blanks and the line end), or a line holding
// that command's usual spelling anywhere.
bool IsLanguageSwitch(const char* line, std::size_t length);

}  // namespace qv
