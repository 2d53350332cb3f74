// Mnemonics for the labels of one panel: each label or check box gets a
// letter of its text that no other control of the panel (nor the window
// around it) uses, so that Alt and that letter reaches its control.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace qv {

class MnemonicLetters {
 public:
  // `reserved`: letters the window's own controls use (lower case).
  explicit MnemonicLetters(std::string reserved = {});

  // The text with an underscore before the letter chosen for `owner` (kept
  // from its last text when the new one still has it), other underscores
  // doubled; without a free letter, only the doubling.
  std::string markup(const void* owner, std::string_view text);
  // Frees the letter of an owner that goes.
  void release(const void* owner);

 private:
  std::set<char> used_;
  std::map<const void*, char> letters_;
};

}  // namespace qv
