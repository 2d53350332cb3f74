// The security panel's tables, its refresh with the enabling rules, its
// action, its summary, and leaving it.

#include "panels/security/security-pane.h"

#include <cstring>

#include "panels/security/text-field.h"
#include "pdeframework/table/control-binding.h"
#include "pdeframework/table/value-helpers.h"

namespace {

// The job handling's label is grayed with its pop-up; the check boxes have none.
constexpr std::int32_t si32RelatedWaitMode[] = {450, -1};
constexpr UIConstraintsRelatedControls stRelatedWaitMode = {1, si32RelatedWaitMode};

// The options the constraints engine watches, with their controls' ids.
const UIConstraintsKeyTableRow SetupPPDKeyTableSecurity[] = {
    {"WaitMode", 400, &stRelatedWaitMode},
    {"QVAuthentication", 401, nullptr},
    {"QVSectionManagement", 402, nullptr},
    {"", 0, nullptr},
};
constexpr std::int32_t kSecurityKeyTableRows = 3;

// The job-handling positions whose entry fields apply.
constexpr std::int32_t kSecurePrintPosition = 1;
constexpr std::int32_t kStoreInBoxPosition = 2;
constexpr std::int32_t kStoreInBoxAndPrintPosition = 3;

// The summary's entry that lists its titles in display order.
constexpr const char* kSummaryDisplayOrderKey = "Summary Display Order";

// The panel's entry fields, which the interface file connects.
constexpr const char* kEntryFieldNames[] = {
    "secureIDEditText", "securePasswordEditText", "boxFileNameEditText", "boxNumberEditText",
    "userNameEditText", "userPasswordEditText",   "sectionNameEditText", "sectionPasswordEditText",
};

// Enables or disables entry fields, with their labels black or gray.
void EnableGroup(bool enabled, std::initializer_list<qv::TextField*> fields,
                 std::initializer_list<qv::TextField*> labels) {
  for (qv::TextField* field : fields) {
    if (field != nullptr) {
      field->setEnabled(enabled);
    }
  }
  for (qv::TextField* label : labels) {
    if (label != nullptr) {
      label->setTextColor(enabled ? qv::TextColor::Black : qv::TextColor::Gray);
    }
  }
}

}  // namespace

// Names the control fields for the interface file.
SecurityPane::SecurityPane_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15()
    : QVPanelTemplate(qv::kSecurityPaneLiterals) {
  outlets_.add("waitModePopUp", waitModePopUp)
      .add("userAuthenticationCheckBox", userAuthenticationCheckBox)
      .add("sectionManagementCheckBox", sectionManagementCheckBox)
      .add("secureIDEditText", secureIDEditText)
      .add("securePasswordEditText", securePasswordEditText)
      .add("boxFileNameEditText", boxFileNameEditText)
      .add("boxNumberEditText", boxNumberEditText)
      .add("userNameEditText", userNameEditText)
      .add("userPasswordEditText", userPasswordEditText)
      .add("sectionNameEditText", sectionNameEditText)
      .add("sectionPasswordEditText", sectionPasswordEditText)
      .add("waitModeStaticText", waitModeStaticText)
      .add("secureTitleStaticText", secureTitleStaticText)
      .add("secureIDStaticText", secureIDStaticText)
      .add("securePasswordStaticText", securePasswordStaticText)
      .add("boxTitleStaticText", boxTitleStaticText)
      .add("boxFileNameStaticText", boxFileNameStaticText)
      .add("boxNumberStaticText", boxNumberStaticText)
      .add("userNameStaticText", userNameStaticText)
      .add("userPasswordStaticText", userPasswordStaticText)
      .add("sectionNameStaticText", sectionNameStaticText)
      .add("sectionPasswordStaticText", sectionPasswordStaticText);
}

// Releases everything while the panel's fields still exist.
SecurityPane::~SecurityPane_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15() {
  dealloc();
}

// The interface file's handler "SecurityAction" is the panel's action.
qv::ControlAction SecurityPane::actionNamed(std::string_view handler) {
  if (handler != "SecurityAction") {
    return nullptr;
  }
  return [this](qv::Control& sender) { SecurityAction(sender); };
}

// Connects a control to its field; an entry field gets the behaviour of its
// class (a secure field the secure one).
bool SecurityPane::connectOutlet(std::string_view name, qv::Control& object) {
  if (!QVPanelTemplate::connectOutlet(name, object)) {
    return false;
  }
  for (const char* entry : kEntryFieldNames) {
    if (name == entry) {
      qv::TextFieldAttach(&object);
    }
  }
  return true;
}

// The 22 value table rows: the pop-up, the check boxes, the entry fields,
// then the labels.
std::vector<PanelValueTableRow> SecurityPane::valueTableRows() const {
  return {
      {waitModePopUp, PanelItemPopup, "WaitMode", "WaitMode", std::nullopt, 0},
      {userAuthenticationCheckBox, PanelItemCheckBox, "QVAuthentication", "QVAuthentication",
       std::nullopt, 0},
      {sectionManagementCheckBox, PanelItemCheckBox, "QVSectionManagement", "QVSectionManagement",
       std::nullopt, 0},
      {secureIDEditText, PanelItemEditText, "talverin.printers.770.secureName", "SecureID",
       std::nullopt, 0},
      {securePasswordEditText, PanelItemEditText, "talverin.printers.770.secureKey", "SecurePass",
       std::nullopt, 0},
      {boxFileNameEditText, PanelItemEditText, "talverin.printers.770.boxFileName", "BoxFileName",
       std::nullopt, 0},
      {boxNumberEditText, PanelItemEditText, "talverin.printers.770.boxNumber", "BoxNumber",
       std::nullopt, 0},
      {userNameEditText, PanelItemEditText, "talverin.printers.770.userName", "UserName",
       std::nullopt, 0},
      {userPasswordEditText, PanelItemEditText, "talverin.printers.770.userKey", "UserPass",
       std::nullopt, 0},
      {sectionNameEditText, PanelItemEditText, "talverin.printers.770.sectionName", "SectionName",
       std::nullopt, 0},
      {sectionPasswordEditText, PanelItemEditText, "talverin.printers.770.sectionKey",
       "SectionPass", std::nullopt, 0},
      {waitModeStaticText, PanelItemStaticText, nullptr, "WaitMode", std::nullopt,
       kPanelLabelWithColon},
      {secureTitleStaticText, PanelItemStaticText, nullptr, "SecureTitle", std::nullopt, 0},
      {secureIDStaticText, PanelItemStaticText, nullptr, "SecureID", std::nullopt,
       kPanelLabelWithColon},
      {securePasswordStaticText, PanelItemStaticText, nullptr, "SecurePass", std::nullopt,
       kPanelLabelWithColon},
      {boxTitleStaticText, PanelItemStaticText, nullptr, "BoxTitle", std::nullopt, 0},
      {boxFileNameStaticText, PanelItemStaticText, nullptr, "BoxFileName", std::nullopt,
       kPanelLabelWithColon},
      {boxNumberStaticText, PanelItemStaticText, nullptr, "BoxNumber", std::nullopt,
       kPanelLabelWithColon},
      {userNameStaticText, PanelItemStaticText, nullptr, "UserName", std::nullopt,
       kPanelLabelWithColon},
      {userPasswordStaticText, PanelItemStaticText, nullptr, "UserPass", std::nullopt,
       kPanelLabelWithColon},
      {sectionNameStaticText, PanelItemStaticText, nullptr, "SectionName", std::nullopt,
       kPanelLabelWithColon},
      {sectionPasswordStaticText, PanelItemStaticText, nullptr, "SectionPass", std::nullopt,
       kPanelLabelWithColon},
  };
}

// The 4 control-table rows: the pop-up, the check boxes and the pop-up's
// label. The entry fields and the other labels are the panel's own.
std::vector<CTblCreationRow> SecurityPane::creationRows() const {
  return {
      {400, waitModePopUp, PDEControlKindPopup, "WaitMode"},
      {401, userAuthenticationCheckBox, PDEControlKindCheckBox, "QVAuthentication"},
      {402, sectionManagementCheckBox, PDEControlKindCheckBox, "QVSectionManagement"},
      {450, waitModeStaticText, PDEControlKindStaticText, "WaitMode"},
  };
}

// The key table and its 3 rows.
const UIConstraintsKeyTableRow* SecurityPane::keyTable() const {
  return SetupPPDKeyTableSecurity;
}
std::int32_t SecurityPane::keyTableRowCount() const {
  return kSecurityKeyTableRows;
}

// Both tables, then the entry fields' rows and widths; a password field that
// would show what is typed is hidden.
void SecurityPane::ControlTable() {
  QVPanelTemplate::ControlTable();
  QVTextFieldSetup(SecurityTable.get());
  QVTextFieldClassCheck(SecurityTable.get());
}

// The end of creation: the stored values are in the rows; the refresh writes
// them first.
void SecurityPane::firstRefresh() {
  updateUI();
}

// Refreshes the panel: the rows into the model dictionary, the constraints,
// the model dictionary back into the rows and controls, then the enabling
// rules.
//
// Writing first puts what the user typed or chose since the last refresh
// into the model dictionary before anything is read back.
void SecurityPane::updateUI() {
  // 1. to 3. Write, constraints, read.
  writePPDSettingsToPrintSettings();
  UpdateCST();
  getPPDSettingsFromPrintSettings();

  // 4. Without a table there is nothing to show.
  PanelValueTableRow* table = SecurityTable.get();
  if (table == nullptr) {
    return;
  }

  // 5. The values into the controls; an entry field's row keeps what the
  //    field shows, which is also its last accepted text.
  for (PanelValueTableRow* row = table; row->itemKind != PanelItemEnd; ++row) {
    if (!row->value) {
      continue;
    }
    setPPDValueToControl(row, row->value);
    if (row->itemKind == PanelItemEditText) {
      row->value = getPPDValueFromControl(row);
      if (QVTextField* field = qv::TextFieldOf(row->control)) {
        field->setOldValue(row->value.value_or(""));
      }
    }
  }

  // 6. Which entry fields apply.
  SecurityEnableControls();
}

// The position of the selected job handling.
std::int32_t SecurityPane::jobHandlingPosition() const {
  return waitModePopUp != nullptr ? static_cast<std::int32_t>(waitModePopUp->indexOfSelectedItem())
                                  : -1;
}

// The enabling rules: the secure-print fields for secure print, the box
// fields for the two ways of storing in a box (never both), and the name and
// password of user authentication and of section management when their check
// box is on (a mixed state counts as off).
void SecurityPane::SecurityEnableControls() {
  const std::int32_t position = jobHandlingPosition();
  EnableGroup(position == kSecurePrintPosition, {secureIDEditText, securePasswordEditText},
              {secureTitleStaticText, secureIDStaticText, securePasswordStaticText});
  EnableGroup(position == kStoreInBoxPosition || position == kStoreInBoxAndPrintPosition,
              {boxFileNameEditText, boxNumberEditText},
              {boxTitleStaticText, boxFileNameStaticText, boxNumberStaticText});
  EnableGroup(
      userAuthenticationCheckBox != nullptr && userAuthenticationCheckBox->state() == qv::NSOnState,
      {userNameEditText, userPasswordEditText}, {userNameStaticText, userPasswordStaticText});
  EnableGroup(
      sectionManagementCheckBox != nullptr && sectionManagementCheckBox->state() == qv::NSOnState,
      {sectionNameEditText, sectionPasswordEditText},
      {sectionNameStaticText, sectionPasswordStaticText});
}

// The user changed a control: a pop-up's or check box's choice goes into the
// model dictionary and the PPD, the sender's value into its row, then the
// panel refreshes.
void SecurityPane::SecurityAction(qv::Control& sender) {
  // 1. A control of the control table (the pop-up or a check box).
  CTbl* controls = mCTLtableRef.get();
  if (PDEControlData* record = PDEControlDataGetByID(controls, CTblGetID(controls, &sender))) {
    UpdateTicketWithPDEControl(record, mQVSession);
  }

  // 2. Without a table, no refresh.
  PanelValueTableRow* table = SecurityTable.get();
  if (table == nullptr) {
    return;
  }

  // 3. The sender's value into its row.
  const int index = searchTableIndex(table, &sender);
  if (index >= 0 && table[index].itemKind != PanelItemStaticText) {
    table[index].value = getPPDValueFromControl(&table[index]);
  }

  // 4. Refresh.
  updateUI();
}

// Leaving the panel abandons the editing of every enabled entry field.
bool SecurityPane::shouldHide() {
  PanelValueTableRow* table = SecurityTable.get();
  if (table == nullptr) {
    return true;
  }
  for (PanelValueTableRow* row = table; row->itemKind != PanelItemEnd; ++row) {
    if (row->itemKind != PanelItemEditText || row->control == nullptr ||
        !row->control->isEnabled()) {
      continue;
    }
    if (row->control->kind() == qv::ControlKind::TextField ||
        row->control->kind() == qv::ControlKind::SecureTextField) {
      static_cast<qv::TextField*>(row->control)->abortEditing();
    }
  }
  return true;
}

// The summary: the job handling with its ID or box file name and number,
// user authentication with its user name when on, section management with
// its section name when on. No password is ever part of it.
qv::DictionaryRef SecurityPane::summaryInfo() {
  // 1. An empty dictionary and order; without a table, no order entry.
  qv::DictionaryRef summary = qv::Dictionary::create();
  qv::ArrayRef order = qv::Array::create();
  PanelValueTableRow* table = SecurityTable.get();
  if (table == nullptr) {
    return summary;
  }

  // 2. The three choices, each followed by the entries that apply to it.
  for (std::int32_t i = 0; table[i].itemKind != PanelItemEnd; ++i) {
    const char* key = table[i].key;
    if (key == nullptr) {
      continue;
    }
    if (std::strcmp(key, "WaitMode") == 0) {
      summarySupport(i, summary, order);
      const std::int32_t position = jobHandlingPosition();
      if (position == kSecurePrintPosition) {
        summarySupport(searchTableIndex(table, secureIDEditText), summary, order);
      } else if (position == kStoreInBoxPosition || position == kStoreInBoxAndPrintPosition) {
        summarySupport(searchTableIndex(table, boxFileNameEditText), summary, order);
        summarySupport(searchTableIndex(table, boxNumberEditText), summary, order);
      }
    } else if (std::strcmp(key, "QVAuthentication") == 0 ||
               std::strcmp(key, "QVSectionManagement") == 0) {
      summarySupport(i, summary, order);
      if (getPPDValueFromControl(&table[i]) == "True") {
        qv::TextField* name =
            std::strcmp(key, "QVAuthentication") == 0 ? userNameEditText : sectionNameEditText;
        summarySupport(searchTableIndex(table, name), summary, order);
      }
    }
  }

  // 3. The display order.
  summary->set(kSummaryDisplayOrderKey, order);
  return summary;
}

// One summary entry: the translated title and the text the control shows;
// the box number as the decimal form of its integer value.
void SecurityPane::summarySupport(std::int32_t index, const qv::DictionaryRef& summaryDict,
                                  const qv::ArrayRef& summaryArray) {
  PanelValueTableRow* table = SecurityTable.get();
  if (table == nullptr || index < 0 || !summaryDict || !summaryArray) {
    return;
  }
  const PanelValueTableRow& row = table[index];

  // 1. and 2. Title and value, or nothing.
  if (!row.title) {
    return;
  }
  const std::string title =
      pluginBundle ? pluginBundle->localizedStringForKey(*row.title, nullptr, nullptr) : *row.title;
  std::optional<std::string> value = getLocalizeValueFromControl(&row, ppd);
  if (!value) {
    return;
  }

  // 3. The box number as a number: "007" is 7, no number is 0.
  if (*row.title == "BoxNumber") {
    value = std::to_string(qv::LeadingIntValue(*value));
  }

  // 4. The entry.
  summaryArray->append(title);
  summaryDict->set(title, *value);
}
