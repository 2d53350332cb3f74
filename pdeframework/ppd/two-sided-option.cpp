// Reading and marking the PPD's "Duplex" option for the two-sided check box.

#include "pdeframework/ppd/two-sided-option.h"

#include <cstring>

namespace {

constexpr char kBindingKeyword[] = "Binding";

// The PPD's "Duplex" option when it can stand for the check box.
ppd_option_t* DuplexOption(ppd_file_t* ppd) {
  if (ppd == nullptr || ppdFindOption(ppd, kQVTwoSidedKeyword) != nullptr) {
    return nullptr;
  }
  ppd_option_t* option = ppdFindOption(ppd, kQVDuplexKeyword);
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

bool QVTwoSidedIsDuplex(ppd_file_t* ppd) {
  return DuplexOption(ppd) != nullptr;
}

std::optional<std::string> QVTwoSidedChoiceForDuplex(const char* duplexChoice) {
  if (duplexChoice == nullptr) {
    return std::nullopt;
  }
  return std::string(std::strcmp(duplexChoice, "None") == 0 ? "False" : "True");
}

std::optional<std::string> QVDuplexChoiceForTwoSided(std::string_view twoSided,
                                                     std::string_view binding) {
  if (twoSided == "False") {
    return std::string("None");
  }
  if (twoSided == "True") {
    return std::string(binding == "TopEdge" ? "DuplexTumble" : "DuplexNoTumble");
  }
  return std::nullopt;
}

bool QVSetupTwoSidedFromDuplex(PPDUIOption* record, ppd_file_t* ppd) {
  ppd_option_t* option = DuplexOption(ppd);
  if (record == nullptr || option == nullptr) {
    return false;
  }
  qv::TextEncoding encoding = qv::TextEncoding::MacRoman;
  GetCFStringEncodingFromPPD(ppd, &encoding);

  // 1. The check box's two choices, "False" first, titled as the PPD titles
  //    one-sided and two-sided printing.
  std::vector<PPDUIChoice> choices(2);
  record->keyword = kQVTwoSidedKeyword;
  record->alias = qv::DecodeText(option->text, encoding);
  record->numChoices = 2;
  record->choices = std::move(choices);
  record->choices[0].key = "False";
  record->choices[0].alias = ChoiceTitle(option, "None", encoding);
  record->choices[1].key = "True";
  record->choices[1].alias = ChoiceTitle(option, "DuplexNoTumble", encoding);
  for (PPDUIChoice& choice : record->choices) {
    choice.owner = record;
  }

  // 2. Default and current choice: one-sided or not.
  const auto index = [](const char* duplexChoice) -> std::int16_t {
    return QVTwoSidedChoiceForDuplex(duplexChoice).value_or("False") == "True" ? 1 : 0;
  };
  record->defIndex = index(option->defchoice);
  const ppd_choice_t* marked = ppdFindMarkedChoice(ppd, kQVDuplexKeyword);
  record->curIndex = marked != nullptr ? index(marked->choice) : record->defIndex;
  return true;
}

void QVMarkPPDChoice(ppd_file_t* ppd, const char* keyword, const char* choice) {
  if (ppd == nullptr || keyword == nullptr || choice == nullptr) {
    return;
  }
  if (std::strcmp(keyword, kQVTwoSidedKeyword) == 0 && QVTwoSidedIsDuplex(ppd)) {
    const ppd_choice_t* binding = ppdFindMarkedChoice(ppd, kBindingKeyword);
    const std::optional<std::string> duplex =
        QVDuplexChoiceForTwoSided(choice, binding != nullptr ? binding->choice : "");
    if (duplex && !ppdIsMarked(ppd, kQVDuplexKeyword, duplex->c_str())) {
      ppdMarkOption(ppd, kQVDuplexKeyword, duplex->c_str());
    }
    return;
  }
  if (!ppdIsMarked(ppd, keyword, choice)) {
    ppdMarkOption(ppd, keyword, choice);
  }
}
