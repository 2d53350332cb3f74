// The security panel's values in the print settings: reading and writing its
// model dictionary with the entries encoded, restoring, saving, and the
// values it publishes when printing starts.

#include <string>
#include <utility>

#include "panels/security/remembered-entries.h"
#include "panels/security/security-pane.h"
#include "pdeframework/context/job-ticket.h"
#include "pdeframework/context/model-dictionary.h"
#include "pdeframework/host/user-info.h"
#include "pdeframework/table/value-helpers.h"

namespace {

// The key of the number entry, rewritten in decimal before printing.
constexpr const char* kBoxNumberKey = "talverin.printers.770.boxNumber";

}  // namespace

// The model dictionary of the current destination.
qv::DictionaryRef SecurityPane::modelDictionary() {
  if (pdePluginCallbackObject == nullptr) {
    return nullptr;
  }
  return ticketGetModelDictionary(pdePluginCallbackObject->printSettings(),
                                  pdePluginCallbackObject->printSession(),
                                  qv::kSecurityPaneLiterals.modelKey);
}

// Reads the rows' values from the model dictionary, decoding the entries.
//
// A stored entry that does not decode (another key's password, malformed
// text) is taken as it is stored; the empty string stays empty.
void SecurityPane::getPPDSettingsFromPrintSettings() {
  // 1. The model dictionary and the table.
  const qv::DictionaryRef model = modelDictionary();
  PanelValueTableRow* table = SecurityTable.get();
  if (!model || table == nullptr) {
    return;
  }

  // 2. Every keyed row that is not a label.
  for (PanelValueTableRow* row = table; row->itemKind != PanelItemEnd; ++row) {
    if (row->itemKind == PanelItemStaticText || row->key == nullptr) {
      continue;
    }
    std::optional<std::string> value = qv::StoredEntry(model, row->key);
    if (row->itemKind == PanelItemEditText && value && !value->empty()) {
      std::optional<std::string> decoded;
      switch (qv::EntryKindOfRow(*row)) {
        case qv::EntryKind::Number:
          LoadEditTextNumber(model, row->key, &decoded);
          break;
        case qv::EntryKind::Password:
          LoadEditTextPassword(model, row->key, qv::InstallationEntryCipher(), &decoded);
          break;
        case qv::EntryKind::Text:
          LoadEditText(model, row->key, &decoded);
          break;
      }
      if (decoded) {
        value = std::move(decoded);
      }
    }
    if (value) {
      row->value = std::move(value);
    }
  }
}

// Writes the rows' values into the model dictionary, the entries encoded and
// the passwords enciphered, and the user's full name.
//
// Entries are written whether or not their fields are enabled, so remembered
// values stay. A password is never stored in a weaker form: when it cannot be
// enciphered (no usable cipher configuration), its entry is removed and the
// print-time check refuses to print with it. A password row that still holds
// exactly the stored value (one that could not be read back) leaves that
// value as it is.
void SecurityPane::writePPDSettingsToPrintSettings() {
  // 1. The model dictionary; without it nothing at all.
  const qv::DictionaryRef model = modelDictionary();
  if (!model) {
    return;
  }

  // 2. Every keyed row that is not a label and has a value.
  unstoredPasswords_.clear();
  if (PanelValueTableRow* table = SecurityTable.get()) {
    for (PanelValueTableRow* row = table; row->itemKind != PanelItemEnd; ++row) {
      if (row->itemKind == PanelItemStaticText || row->key == nullptr || !row->value) {
        continue;
      }
      const std::string& value = *row->value;
      if (row->itemKind != PanelItemEditText || value.empty()) {
        model->set(std::string(row->key), value);
        continue;
      }
      switch (qv::EntryKindOfRow(*row)) {
        case qv::EntryKind::Number:
          SaveEditTextNumber(model, row->key, value);
          break;
        case qv::EntryKind::Text:
          SaveEditText(model, row->key, value);
          break;
        case qv::EntryKind::Password:
          if (qv::StoredEntry(model, row->key) == value) {
            break;
          }
          if (!SaveEditTextPassword(model, row->key, qv::InstallationEntryCipher(), value)) {
            model->remove(std::string(row->key));
            unstoredPasswords_.push_back(row->key);
          }
          break;
      }
    }
  }

  // 3. The user's full name, in every case.
  model->set(qv::kSecurityLoginNameKey, NSFullUserName());
}

// Back to the PPD defaults, except where the model dictionary holds a value,
// then a refresh (which writes the result).
bool SecurityPane::restoreValuesAndReturnError(std::string* /*error*/) {
  setDefaults(ppd, SecurityTable.get());
  if (SecurityTable) {
    getPPDSettingsFromPrintSettings();
  }
  updateUI();
  return true;
}

// Saves by refreshing, then runs the leave-time check, which switches back a
// choice whose required entry is missing; the error is never set.
bool SecurityPane::saveValuesAndReturnError(std::string* /*error*/) {
  updateUI();
  SecurityErrorCheck(false);
  return true;
}

// Printing starts: refresh, the print-time check (a missing entry refuses
// printing and publishes nothing), the box number in decimal, then every
// entry of the model dictionary to the top level of the print settings.
bool SecurityPane::shouldPrint() {
  // 1. and 2. Refresh and check.
  updateUI();
  if (!SecurityErrorCheck(true)) {
    return false;
  }

  // 3. The box number as the printer reads it.
  normalizeBoxNumber();

  // 4. and 5. Publish.
  if (pdePluginCallbackObject != nullptr) {
    ticketCopyToRoot(pdePluginCallbackObject->printSettings(),
                     pdePluginCallbackObject->printSession(), qv::kSecurityPaneLiterals.modelKey);
  }
  return true;
}

// Stores the box number again as the decimal form of its integer value, so
// "007" reaches the printer as 7.
void SecurityPane::normalizeBoxNumber() {
  const qv::DictionaryRef model = modelDictionary();
  std::optional<std::string> number;
  LoadEditTextNumber(model, kBoxNumberKey, &number);
  if (number && !number->empty()) {
    SaveEditTextNumber(model, kBoxNumberKey, std::to_string(qv::LeadingIntValue(*number)));
  }
}
