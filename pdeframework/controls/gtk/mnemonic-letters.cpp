// Mnemonic letters of one panel.

#include "pdeframework/controls/gtk/mnemonic-letters.h"

namespace qv {

namespace {

// The lower-case form of an ASCII letter or digit, else 0.
char MnemonicKey(char c) {
  if (c >= 'A' && c <= 'Z') {
    return static_cast<char>(c - 'A' + 'a');
  }
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
    return c;
  }
  return 0;
}

}  // namespace

MnemonicLetters::MnemonicLetters(std::string reserved) {
  for (const char c : reserved) {
    if (const char key = MnemonicKey(c)) {
      used_.insert(key);
    }
  }
}

// The text marked with the owner's letter.
std::string MnemonicLetters::markup(const void* owner, std::string_view text) {
  // 1. Keep the owner's letter when the text still has it, else take the
  //    first free one in the text.
  char letter = 0;
  if (const auto kept = letters_.find(owner); kept != letters_.end()) {
    for (const char c : text) {
      letter = letter != 0 ? letter : (MnemonicKey(c) == kept->second ? kept->second : 0);
    }
    if (letter == 0) {
      used_.erase(kept->second);
      letters_.erase(kept);
    }
  }
  for (std::size_t i = 0; letter == 0 && i < text.size(); ++i) {
    const char key = MnemonicKey(text[i]);
    if (key != 0 && used_.count(key) == 0) {
      letter = key;
      used_.insert(key);
      letters_[owner] = key;
    }
  }

  // 2. The text with the underscore before the letter's first occurrence.
  std::string marked;
  bool placed = false;
  for (const char c : text) {
    if (c == '_') {
      marked += "__";
      continue;
    }
    if (!placed && letter != 0 && MnemonicKey(c) == letter) {
      marked += '_';
      placed = true;
    }
    marked += c;
  }
  return marked;
}

// Frees an owner's letter.
void MnemonicLetters::release(const void* owner) {
  if (const auto kept = letters_.find(owner); kept != letters_.end()) {
    used_.erase(kept->second);
    letters_.erase(kept);
  }
}

}  // namespace qv
