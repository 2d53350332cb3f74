// Writing a bound control's choice into the job ticket.

#include "pdeframework/table/control-binding.h"

#include "pdeframework/context/job-ticket.h"
#include "pdeframework/context/model-dictionary.h"
#include "pdeframework/ppd/two-sided-option.h"

namespace {

// Text as a UTF-8 C string of a 41-byte keyword buffer: not empty, at most 40
// bytes, no zero byte; none otherwise.
std::optional<std::string> ToKeywordBuffer(const std::string& text) {
  if (text.empty() || text.size() >= kPPDKeywordBufferSize ||
      text.find('\0') != std::string::npos || !qv::IsValidUTF8(text)) {
    return std::nullopt;
  }
  return text;
}

}  // namespace

// Passes the user's choice on to the job ticket.
void UpdateTicketWithPDEControl(PDEControlData* record, PDESession* session) {
  const int value = PDEControlDataGetIntValue(record, true);
  if (value < 0) {
    return;
  }
  UpdateTicketWithPPDOption(session, PDEControlDataPPDInfo(record), value);
}

// Writes the choice a control was moved to.
void PDECustomSetJobTicketWithArgument(PDEControlData* record, PDESession* session) {
  // 1. The control's key and option.
  const std::string* key = PDEControlDataKey(record);
  if (key == nullptr) {
    return;
  }

  // 2. The dialog's PPD, and an option for the key when the control has none.
  ppd_file_t* ppd = nullptr;
  GetPPDReference(session, &ppd);
  PPDUIOption* option = PDEControlDataPPDInfo(record);
  std::unique_ptr<PPDUIOption> temporary;
  if (option == nullptr) {
    temporary = CreatePPDUIOptionWithCFKey(ppd, key);
    option = temporary.get();
    if (option == nullptr) {
      return;
    }
  }

  // 3. The control's value, a choice of the option.
  const int value = PDEControlDataGetIntValue(record, true);
  const PPDUIChoice* choice = PPDUIOptionGetChoice(option, value);
  if (choice == nullptr) {
    DeletePPDUIOption(std::move(temporary));
    return;
  }

  // 4. Current choice, model dictionary entry and mark.
  option->curIndex = static_cast<std::int16_t>(value);
  if (choice->key) {
    if (const qv::DictionaryRef model = PDECoreGetModelDictionary(session)) {
      model->set(*key, *choice->key);
    }
    const std::optional<std::string> keyword = ToKeywordBuffer(*key);
    const std::optional<std::string> choiceKey = ToKeywordBuffer(*choice->key);
    if (ppd != nullptr && keyword && choiceKey) {
      qv::MarkPPDChoice(ppd, keyword->c_str(), choiceKey->c_str());
    }
  }
  DeletePPDUIOption(std::move(temporary));
}
