// The input checks: a required entry that is missing while its field applies
// is reported in one alert; at print time printing is refused, when the
// panel is left the choice that required it is switched back.

#include "panels/security/input-checks.h"

#include <algorithm>

#include "panels/security/edit-info-table.h"
#include "panels/security/security-pane.h"
#include "panels/security/security-util.h"
#include "pdeframework/table/value-helpers.h"

namespace {

// The entry field of a row; null for any other control.
qv::TextField* EntryFieldOf(const PanelValueTableRow& row) {
  if (row.control == nullptr || (row.control->kind() != qv::ControlKind::TextField &&
                                 row.control->kind() != qv::ControlKind::SecureTextField)) {
    return nullptr;
  }
  return static_cast<qv::TextField*>(row.control);
}

}  // namespace

// An empty field.
bool IsEmptyEditText(const qv::TextField* field) {
  return field != nullptr && field->stringValue().empty();
}

// A field whose number is 0.
bool IsZeroEditText(const qv::TextField* field) {
  return field != nullptr && field->intValue() == 0;
}

// The check, at print time or when the panel is left.
//
// The rows are visited in table order, so the message lists the secure ID,
// the box number, the user name and the section name in that order (the
// first two never together). At print time a password that was typed but
// could not be stored, because the driver's cipher configuration is missing
// or unreadable, refuses printing too.
bool SecurityPane::SecurityErrorCheck(bool printTime) {
  // 1. and 2. The table and an empty message.
  PanelValueTableRow* table = SecurityTable.get();
  std::string message;

  // 3. Every required row whose field applies.
  if (table != nullptr) {
    for (PanelValueTableRow* row = table; row->itemKind != PanelItemEnd; ++row) {
      qv::TextField* field = EntryFieldOf(*row);
      if (!IsEditTextRequired(row->key) || field == nullptr || !field->isEnabled()) {
        continue;
      }
      // 3.1 Missing: empty, or a box number of 0.
      const bool empty = IsEmptyEditText(field);
      if (!empty && !(field == boxNumberEditText && IsZeroEditText(field))) {
        continue;
      }
      // 3.2 to 3.4 Its text, the switch-back when leaving, the message.
      const std::string text = missingEntryText(*row, empty, printTime);
      if (!printTime) {
        switchBack(*row);
      }
      if (!text.empty()) {
        message += text + "\n";
      }
    }
    if (printTime) {
      bool unstored = false;
      for (PanelValueTableRow* row = table; row->itemKind != PanelItemEnd; ++row) {
        unstored = unstored || (row->itemKind == PanelItemEditText && row->control != nullptr &&
                                row->control->isEnabled() &&
                                std::find(unstoredPasswords_.begin(), unstoredPasswords_.end(),
                                          row->key) != unstoredPasswords_.end());
      }
      if (unstored) {
        message += SecurityUtil::CipherUnavailableAlert(qv::kSecurityPaneLiterals.panelKind) + "\n";
      }
    }
  }

  // 4. Nothing missing.
  if (message.empty()) {
    return true;
  }

  // 5. One alert; when leaving, the switched-back choices are written and shown.
  SecurityUtil::showAlert(message);
  if (!printTime) {
    updateUI();
  }
  return false;
}

// The alert text of a missing entry, from the plug-in's strings or else in
// English, so that a missing entry is always reported.
std::string SecurityPane::missingEntryText(const PanelValueTableRow& row, bool empty,
                                           bool printTime) {
  const char* bundle = qv::kSecurityPaneLiterals.panelKind;
  const char* action = nullptr;
  const char* item = nullptr;
  if (row.control == secureIDEditText) {
    action = "SecurePrint";
    item = "SecureID";
  } else if (row.control == boxNumberEditText) {
    if (!empty) {
      return SecurityUtil::BoxNumberZeroValueAlert(bundle).value_or(
          SecurityUtil::BuiltInBoxNumberZeroValueAlert());
    }
    action = "StoreInBox";
    item = "BoxNumber";
  } else if (row.control == userNameEditText) {
    action = "QVAuthentication";
    item = "UserName";
  } else if (row.control == sectionNameEditText) {
    action = "QVSectionManagement";
    item = "SectionName";
  } else {
    return {};
  }
  return SecurityUtil::SecurityEmptyAlert(bundle, action, item, printTime)
      .value_or(SecurityUtil::BuiltInEmptyAlert(action, item, printTime));
}

// Switches back what required the entry: the check box of a user or section
// name, else the job handling to the PPD's default.
void SecurityPane::switchBack(const PanelValueTableRow& row) {
  PanelValueTableRow* table = SecurityTable.get();
  auto setValue = [table](qv::Control* control, std::optional<std::string> value) {
    const int index = searchTableIndex(table, control);
    if (index >= 0 && value) {
      table[index].value = std::move(value);
    }
  };
  if (row.control == userNameEditText) {
    setValue(userAuthenticationCheckBox, "False");
  } else if (row.control == sectionNameEditText) {
    setValue(sectionManagementCheckBox, "False");
  } else {
    setValue(waitModePopUp, getDefaultValueFromPPD(ppd, "WaitMode"));
  }
}
