// Locating and making the model dictionary.

#include "pdeframework/context/model-dictionary.h"

#include "pdeframework/context/print-settings-access.h"
#include "pdeframework/context/system-log.h"

namespace {

// The dictionary under `key` in `parent`, storing a new empty mutable one
// first when nothing is stored there. A value of another kind gives none.
qv::DictionaryRef ChildDictionary(const qv::DictionaryRef& parent, const std::string& key) {
  if (!parent->contains(key)) {
    parent->set(key, qv::Dictionary::create());
  }
  return parent->get(key).asDictionary();
}

}  // namespace

// The model dictionary for the queue fixed at panel creation.
qv::DictionaryRef PDECoreGetModelDictionary(PDESession* session) {
  // 1. Model key, queue id and print settings.
  PDECoreContext* context = QVPDECoreGetContextArgument(session);
  PMPrintSettings settings = nullptr;
  const OSStatus status = QVGetPrintSettings(session, &settings);

  // 2. Print settings and model key are needed for the per-model dictionary.
  qv::Value perModel;
  if (status != noErr || settings == nullptr || context == nullptr ||
      context->ppdProductName.empty()) {
    NSLog("PDECoreGetModelDictionary error1:%d", static_cast<int>(status));
  } else {
    // 3. Make the per-model dictionary when nothing is stored yet.
    if (!QVIsPrintSettingsItem(settings, context->ppdProductName)) {
      PMPrintSettingsSetValue(settings, context->ppdProductName, qv::Dictionary::create(), false);
    }
    PMPrintSettingsGetValue(settings, context->ppdProductName, &perModel);
  }

  // 4. Without it, or without a queue id, there is no model dictionary.
  if (perModel.isNone() || context == nullptr || context->printQueueName.empty()) {
    NSLog("PDECoreGetModelDictionary error3");
    return nullptr;
  }

  // 5. and 6. The queue's dictionary, made when missing.
  const qv::DictionaryRef models = perModel.asDictionary();
  if (!models) {
    return nullptr;
  }
  return ChildDictionary(models, context->printQueueName);
}

// The current printer's queue id.
std::optional<std::string> ticketGetPrintQueueName(PMPrintSession session) {
  PMPrinter printer = nullptr;
  if (PMSessionGetCurrentPrinter(session, &printer) != noErr) {
    return std::nullopt;
  }
  return PMPrinterGetID(printer);
}

// The model dictionary for the current destination.
qv::DictionaryRef ticketGetModelDictionary(PMPrintSettings settings, PMPrintSession session,
                                           std::string_view modelKey) {
  // 1. The queue id, asked now.
  const std::optional<std::string> queue = ticketGetPrintQueueName(session);

  // 2. The per-model dictionary, made when nothing is stored.
  qv::Value perModel;
  if (PMPrintSettingsGetValue(settings, modelKey, &perModel) != noErr && perModel.isNone()) {
    PMPrintSettingsSetValue(settings, modelKey, qv::Dictionary::create(), false);
    PMPrintSettingsGetValue(settings, modelKey, &perModel);
  }

  // 3. A value of another kind counts as none.
  const qv::DictionaryRef models = perModel.asDictionary();
  if (!models || !queue) {
    return nullptr;
  }

  // 4. and 5. The queue's dictionary, made when missing.
  return ChildDictionary(models, *queue);
}
