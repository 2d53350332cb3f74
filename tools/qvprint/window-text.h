// qvprint's own texts (the window's labels, buttons and status lines) in the
// user's language, as the panels show theirs: the first language of
// LANGUAGE, LC_ALL, LC_MESSAGES or LANG with a catalog that has the text, else
// English. The catalogs are gettext .mo files keyed by the English text:
// <share>/locale/<language>/LC_MESSAGES/qvprint.mo, where <share> lies beside
// the folder of the running program (build/share in the build tree,
// /usr/share when installed).
#pragma once

#include <initializer_list>
#include <string>

namespace qv::qvprint {

// The translation of an English text, or the text itself.
const char* Text(const char* english);

// The translation of an English text with each "{}" replaced by the next value.
std::string Text(const char* english, std::initializer_list<std::string> values);

}  // namespace qv::qvprint
