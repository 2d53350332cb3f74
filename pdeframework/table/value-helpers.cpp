// Moving values between rows and controls, summary texts, table lookups and
// enabling before constraints.

#include "pdeframework/table/value-helpers.h"

#include <cstring>

#include "pdeframework/context/system-log.h"
#include "pdeframework/controls/check-box.h"
#include "pdeframework/controls/pop-up-button.h"
#include "pdeframework/controls/text-field.h"
#include "pdeframework/host/unicode-text.h"

namespace {

// The row's control when it has the kind its item kind asks for; null
// otherwise (a row with a control of another kind is left alone).
qv::Control* ControlOf(const PanelValueTableRow* row) {
  // Callers test only the returned control and then read row->itemKind, so a null row has to come
  // back as null from here.
  if (row == nullptr || row->control == nullptr) {
    return nullptr;
  }
  const qv::ControlKind kind = row->control->kind();
  switch (row->itemKind) {
    case PanelItemPopup:
      // This kind test is what makes the static_casts in the callers valid. A pop-up row holding a
      // check box gives null instead of being cast to the wrong class.
      return kind == qv::ControlKind::PopUpButton ? row->control : nullptr;
    case PanelItemCheckBox:
      return kind == qv::ControlKind::CheckBox ? row->control : nullptr;
    case PanelItemEditText:
    case PanelItemStaticText:
      // Entry and static rows accept the same three kinds, because callers use them only through
      // string methods of the base control.
      return kind == qv::ControlKind::TextField || kind == qv::ControlKind::SecureTextField ||
                     kind == qv::ControlKind::StaticText
                 ? row->control
                 : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

// Shows a value in a control.
int setPPDValueToControl(PanelValueTableRow* row, const std::optional<std::string>& value) {
  qv::Control* control = ControlOf(row);
  // A missing value leaves the control as it was and still counts as success. setDefaults relies
  // on this for a pop-up whose option has no default.
  if (control == nullptr || !value) {
    return 0;
  }
  switch (row->itemKind) {
    case PanelItemCheckBox: {
      auto* checkBox = static_cast<qv::CheckBox*>(control);
      // The match is exact: "true" or an empty string changes nothing, logs the error and returns
      // 1.
      if (*value == "True") {
        checkBox->setState(qv::NSOnState);
      } else if (*value == "False") {
        checkBox->setState(qv::NSOffState);
      } else {
        NSLog("[CheckBox] Error!");
        return 1;
      }
      return 0;
    }
    case PanelItemEditText:
      control->setStringValue(*value);
      return 0;
    case PanelItemPopup: {
      auto* popUp = static_cast<qv::PopUpButton*>(control);
      // Items are found by the choice keyword that initializePopup attached to them, not by their
      // translated title, so the display language does not matter.
      const int index = popUp->indexOfItemWithRepresentedObject(*value);
      if (index < 0) {
        NSLog("[PopUp] index is Not Found");
        return 1;
      }
      popUp->selectItemAtIndex(index);
      return 0;
    }
    // Static rows pass ControlOf and end up here, so a value never overwrites the label set by
    // initializeStaticText.
    default:
      return 0;
  }
}

// Reads a control's value string.
std::optional<std::string> getPPDValueFromControl(const PanelValueTableRow* row) {
  qv::Control* control = ControlOf(row);
  if (control == nullptr) {
    return std::nullopt;
  }
  switch (row->itemKind) {
    case PanelItemCheckBox: {
      const int state = static_cast<qv::CheckBox*>(control)->state();
      // The strings mirror those setPPDValueToControl accepts, so a value read here can be shown
      // again unchanged.
      if (state == qv::NSOffState) {
        return "False";
      }
      if (state == qv::NSOnState) {
        return "True";
      }
      // A mixed box is an expected state and gives no value silently; another unknown state gives
      // no value too, but is logged.
      if (state != qv::NSMixedState) {
        NSLog("Error!(%d)", state);
      }
      return std::nullopt;
    }
    case PanelItemEditText:
      return control->stringValue();
    case PanelItemPopup: {
      auto* popUp = static_cast<qv::PopUpButton*>(control);
      const qv::MenuItem* item = popUp->itemAtIndex(popUp->indexOfSelectedItem());
      // An item can exist without a keyword, since initializePopup attaches none when the keyword
      // is not ASCII. The result is then none, as it is without an item.
      return item != nullptr ? item->representedObject() : std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// The translation text of a choice.
std::optional<std::string> getLocalizeValueFromPPD(ppd_file_t* ppd, const char* key,
                                                   const char* choice) {
  if (ppd == nullptr || key == nullptr || choice == nullptr) {
    return std::nullopt;
  }
  const ppd_option_t* option = ppdFindOption(ppd, key);
  if (option == nullptr) {
    return std::nullopt;
  }
  // The scan covers all choices of the option, while initializePopup stops at
  // kPPDUIOptionMaxChoices, so a choice absent from the pop-up can still be translated here.
  for (int i = 0; i < option->num_choices; ++i) {
    if (std::strcmp(option->choices[i].choice, choice) == 0) {
      return qv::DecodeText(option->choices[i].text, qv::TextEncoding::UTF8);
    }
  }
  return std::nullopt;
}

// The summary text of a control.
std::optional<std::string> getLocalizeValueFromControl(const PanelValueTableRow* row,
                                                       ppd_file_t* ppd) {
  qv::Control* control = ControlOf(row);
  if (control == nullptr) {
    return std::nullopt;
  }
  switch (row->itemKind) {
    case PanelItemCheckBox: {
      const int state = static_cast<qv::CheckBox*>(control)->state();
      if (state == qv::NSOnState) {
        // The fallback covers a null PPD, a null key, an option the PPD lacks and an option with
        // no "True" choice alike.
        return getLocalizeValueFromPPD(ppd, row->key, "True").value_or("On");
      }
      if (state == qv::NSOffState) {
        return getLocalizeValueFromPPD(ppd, row->key, "False").value_or("Off");
      }
      return std::nullopt;
    }
    case PanelItemEditText:
      return control->stringValue();
    case PanelItemPopup:
      // This is the title the user sees; getPPDValueFromControl returns the keyword behind the
      // same item.
      return static_cast<qv::PopUpButton*>(control)->titleOfSelectedItem();
    default:
      return std::nullopt;
  }
}

// The keys the panel handles.
std::vector<std::string> CustomSupportedPPDOptionKeys(const PanelValueTableRow* table) {
  std::vector<std::string> keys;
  if (table == nullptr) {
    return keys;
  }
  // The end row is the only bound on this walk, so a table without one would be read past its end.
  for (const PanelValueTableRow* row = table; row->itemKind != PanelItemEnd; ++row) {
    // Skipped rows leave no gap, so a position in the result is not a table index. With a static
    // text in row 0, the title of row 1 becomes entry 0.
    if (row->itemKind != PanelItemStaticText && row->title) {
      keys.push_back(*row->title);
    }
  }
  return keys;
}

// The index of a control's row.
int searchTableIndex(const PanelValueTableRow* table, const qv::Control* control) {
  if (table == nullptr || control == nullptr) {
    return -1;
  }
  for (int i = 0; table[i].itemKind != PanelItemEnd; ++i) {
    // Controls are compared by address, so the third row's control gives 2, and a second row
    // sharing that control is never reached.
    if (table[i].control == control) {
      return i;
    }
  }
  return -1;
}

// Enables the whole control table.
void mEnableALL(CTbl* table) {
  const int count = PDEControlDataTblGetCount(table);
  for (int i = 0; i < count; ++i) {
    PDEControlData* record = PDEControlDataGetByIndex(table, i);
    PDEControlDataSetEnabled(record, true);
    if (PDEControlDataKind(record) == PDEControlKindPopup) {
      const int items = PDEControlDataItemGetCount(record);
      // Items count from 1 while records count from 0: a pop-up with three items is visited as n =
      // 1, 2, 3.
      for (int n = 1; n <= items; ++n) {
        PDEControlDataItemSetEnabled(record, n, true);
      }
    }
  }
}
