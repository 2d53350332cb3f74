// Writing choices into the job ticket and publishing it.

#include "pdeframework/context/job-ticket.h"

#include <new>
#include <vector>

#include "pdeframework/context/model-dictionary.h"
#include "pdeframework/context/system-log.h"
#include "pdeframework/ppd/two-sided-option.h"

namespace {

// The size of the buffers the option and choice keywords are marked from.
constexpr std::size_t kMarkBufferSize = 255;

// Text as an ASCII C string that fits a 255-byte buffer; none otherwise.
std::optional<std::string> ToMarkBuffer(const std::string& text) {
  std::optional<std::string> ascii = qv::EncodeText(text, qv::TextEncoding::ASCII);
  if (!ascii || ascii->size() >= kMarkBufferSize || ascii->find('\0') != std::string::npos) {
    return std::nullopt;
  }
  return ascii;
}

}  // namespace

// Stores and marks the choice the user picked.
void UpdateTicketWithPPDOption(PDESession* session, PPDUIOption* option, int choiceIndex) {
  // 1. Session and option.
  if (session == nullptr || option == nullptr) {
    return;
  }

  // 2. The dialog's PPD.
  ppd_file_t* ppd = nullptr;
  GetPPDReference(session, &ppd);
  if (ppd == nullptr) {
    return;
  }

  // 3. A choice of the option.
  const PPDUIChoice* choice = PPDUIOptionGetChoice(option, choiceIndex);
  if (choice == nullptr || !choice->key) {
    return;
  }

  // 4. The model dictionary entry.
  if (const qv::DictionaryRef model = PDECoreGetModelDictionary(session)) {
    model->set(option->keyword, *choice->key);
  }

  // 5. The mark in the PPD.
  const std::optional<std::string> keyword = ToMarkBuffer(option->keyword);
  const std::optional<std::string> key = ToMarkBuffer(*choice->key);
  if (keyword && key) {
    qv::MarkPPDChoice(ppd, keyword->c_str(), key->c_str());
  }
}

// Reads a string from the model dictionary.
int PDECustomGetJobTicketPPDDict(PDESession* session, const std::string* key, std::string* value) {
  const qv::DictionaryRef model = PDECoreGetModelDictionary(session);
  if (!model) {
    NSLog("PDECoreGetModelDictionary ERR");
    return -1;
  }
  if (key == nullptr) {
    return -1;
  }
  const qv::Value entry = model->get(*key);
  const std::string* stored = entry.asString();
  if (stored == nullptr) {
    return -1;
  }
  if (value != nullptr) {
    *value = *stored;
  }
  return 0;
}

// Publishes the model dictionary at the top level.
void ticketCopyToRoot(PMPrintSettings settings, PMPrintSession session, std::string_view modelKey) {
  if (const qv::DictionaryRef model = ticketGetModelDictionary(settings, session, modelKey)) {
    ticketCFDictionaryMapToTicket(settings, model);
  }
}

// Copies string-keyed entries to the top level.
int ticketCFDictionaryMapToTicket(PMPrintSettings settings, const qv::DictionaryRef& dictionary) {
  if (!dictionary) {
    return 0;
  }
  // The entries are taken first, so that the copy does not depend on the
  // dictionary staying as it is while the settings change.
  std::vector<qv::Dictionary::Entry> entries;
  try {
    entries = dictionary->entries();
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (const qv::Dictionary::Entry& entry : entries) {
    if (const std::string* key = entry.first.asString()) {
      PMPrintSettingsSetValue(settings, *key, entry.second, false);
    }
  }
  return 0;
}
