// Reading the PJL lines of a job's own PJL.

#include "filter/pjl-command.h"

#include <strings.h>

#include <cstring>
#include <string_view>

#include "filter/pjl.h"

namespace qv {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Steps over blanks.
void SkipBlanks(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
}

// Takes `word` from the front of `text` when it is there in any case.
bool TakeWord(std::string_view& text, std::string_view word) {
  if (text.size() < word.size() || strncasecmp(text.data(), word.data(), word.size()) != 0) {
    return false;
  }
  text.remove_prefix(word.size());
  return true;
}

// Takes `word` and at least one blank after it.
bool TakeWordAndBlanks(std::string_view& text, std::string_view word) {
  if (!TakeWord(text, word) || text.empty() || !IsBlank(text.front())) {
    return false;
  }
  SkipBlanks(text);
  return true;
}

// Takes the universal exit language sequence when the text begins with it.
void SkipUEL(std::string_view& text) {
  const std::string_view uel(UEL);
  if (text.starts_with(uel)) {
    text.remove_prefix(uel.size());
  }
}

// True when only blanks and a line end ("\n", "\r" or "\r\n") or nothing are left.
bool AtLineEnd(std::string_view text) {
  SkipBlanks(text);
  return text.empty() || text == "\n" || text == "\r" || text == "\r\n";
}

}  // namespace

bool StartsOwnPJL(const char* line, std::size_t length) {
  std::string_view text(line, length);
  const std::string_view uel(UEL);
  if (!text.starts_with(uel)) {
    return false;
  }
  text.remove_prefix(uel.size());
  return TakeWord(text, "@PJL");
}

bool IsLanguageSwitch(const char* line, std::size_t length) {
  // 1. The usual spelling anywhere in the line's text.
  if (std::strstr(line, PJL_ENTER_POSTSCRIPT) != nullptr) {
    return true;
  }

  // 2. The command as PJL reads it.
  std::string_view text(line, length);
  SkipUEL(text);
  SkipBlanks(text);
  if (!TakeWordAndBlanks(text, "@PJL") || !TakeWordAndBlanks(text, "ENTER") ||
      !TakeWord(text, "LANGUAGE")) {
    return false;
  }
  SkipBlanks(text);
  if (!TakeWord(text, "=")) {
    return false;
  }
  SkipBlanks(text);
  return TakeWord(text, "POSTSCRIPT") && AtLineEnd(text);
}

}  // namespace qv
