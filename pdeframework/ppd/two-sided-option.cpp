// Reading and marking the PPD's "Duplex" option for the two-sided check box.

#include "pdeframework/ppd/two-sided-option.h"

#include <cstring>

namespace {

// Lets a check box with the choices "False" and "True" stand for a PPD option with up to three
// two-sided choices. Reading and marking both start from the same test, DuplexOption, so a PPD is
// either mapped in both directions or in neither. Reading folds the "Duplex" choices into an index
// of 0 or 1. Marking goes the other way and takes the lost turning edge from the choice marked for
// "Binding".
constexpr char kBindingKeyword[] = "Binding";

// The PPD's "Duplex" option when it can stand for the check box.
ppd_option_t* DuplexOption(ppd_file_t* ppd) {
  if (ppd == nullptr || ppdFindOption(ppd, qv::kTwoSidedKeyword) != nullptr) {
    return nullptr;
  }
  ppd_option_t* option = ppdFindOption(ppd, qv::kDuplexKeyword);
  // Both choices are needed: "False" and "True" take their titles from them. "DuplexTumble" is not
  // required here.
  if (option == nullptr || ppdFindChoice(option, "None") == nullptr ||
      ppdFindChoice(option, "DuplexNoTumble") == nullptr) {
    return nullptr;
  }
  return option;
}

// A choice's title in the PPD's text encoding.
std::optional<std::string> ChoiceTitle(ppd_option_t* option, const char* choice,
                                       qv::TextEncoding encoding) {
  const ppd_choice_t* found = ppdFindChoice(option, choice);
  if (found == nullptr) {
    return std::nullopt;
  }
  return qv::DecodeText(found->text, encoding);
}

}  // namespace

bool qv::TwoSidedIsDuplex(ppd_file_t* ppd) {
  return DuplexOption(ppd) != nullptr;
}

std::optional<std::string> qv::TwoSidedChoiceForDuplex(const char* duplexChoice) {
  if (duplexChoice == nullptr) {
    return std::nullopt;
  }
  // "DuplexNoTumble" and "DuplexTumble" both give "True", so the turning edge cannot be recovered
  // from the result.
  return std::string(std::strcmp(duplexChoice, "None") == 0 ? "False" : "True");
}

std::optional<std::string> qv::DuplexChoiceForTwoSided(std::string_view twoSided,
                                                       std::string_view binding) {
  if (twoSided == "False") {
    return std::string("None");
  }
  if (twoSided == "True") {
    return std::string(binding == "TopEdge" ? "DuplexTumble" : "DuplexNoTumble");
  }
  return std::nullopt;
}

bool qv::SetupTwoSidedFromDuplex(PPDUIOption* record, ppd_file_t* ppd) {
  ppd_option_t* option = DuplexOption(ppd);
  // Checked before the first write, so a false result leaves the record untouched.
  if (record == nullptr || option == nullptr) {
    return false;
  }
  qv::TextEncoding encoding = qv::TextEncoding::MacRoman;
  GetCFStringEncodingFromPPD(ppd, &encoding);

  // 1. The check box's two choices, "False" first, titled as the PPD titles
  //    one-sided and two-sided printing.
  std::vector<PPDUIChoice> choices(2);
  record->keyword = qv::kTwoSidedKeyword;
  record->alias = qv::DecodeText(option->text, encoding);
  record->numChoices = 2;
  record->choices = std::move(choices);
  record->choices[0].key = "False";
  record->choices[0].alias = ChoiceTitle(option, "None", encoding);
  record->choices[1].key = "True";
  record->choices[1].alias = ChoiceTitle(option, "DuplexNoTumble", encoding);
  // Set once the choices are in their final place; the vector is not resized afterwards.
  for (PPDUIChoice& choice : record->choices) {
    choice.owner = record;
  }

  // 2. Default and current choice: one-sided or not.
  const auto index = [](const char* duplexChoice) -> std::int16_t {
    return qv::TwoSidedChoiceForDuplex(duplexChoice).value_or("False") == "True" ? 1 : 0;
  };
  record->defIndex = index(option->defchoice);
  const ppd_choice_t* marked = ppdFindMarkedChoice(ppd, qv::kDuplexKeyword);
  // With "None" as default and "DuplexTumble" marked, defIndex is 0 and curIndex is 1.
  record->curIndex = marked != nullptr ? index(marked->choice) : record->defIndex;
  return true;
}

void qv::MarkPPDChoice(ppd_file_t* ppd, const char* keyword, const char* choice) {
  if (ppd == nullptr || keyword == nullptr || choice == nullptr) {
    return;
  }
  if (std::strcmp(keyword, qv::kTwoSidedKeyword) == 0 && qv::TwoSidedIsDuplex(ppd)) {
    // The binding is read at the time of the call, so it must be marked before this for "True" to
    // follow it.
    const ppd_choice_t* binding = ppdFindMarkedChoice(ppd, kBindingKeyword);
    const std::optional<std::string> duplex =
        qv::DuplexChoiceForTwoSided(choice, binding != nullptr ? binding->choice : "");
    if (duplex && !ppdIsMarked(ppd, qv::kDuplexKeyword, duplex->c_str())) {
      ppdMarkOption(ppd, qv::kDuplexKeyword, duplex->c_str());
    }
    // Returns even when the choice is neither "True" nor "False", since the PPD has no "QVDuplex"
    // to mark.
    return;
  }
  if (!ppdIsMarked(ppd, keyword, choice)) {
    ppdMarkOption(ppd, keyword, choice);
  }
}
