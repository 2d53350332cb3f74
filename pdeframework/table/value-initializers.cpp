// Filling a panel's controls when it is built, and the PPD's defaults.

#include <algorithm>
#include <cstring>

#include "pdeframework/context/system-log.h"
#include "pdeframework/controls/check-box.h"
#include "pdeframework/controls/pop-up-button.h"
#include "pdeframework/controls/text-field.h"
#include "pdeframework/host/bundle.h"
#include "pdeframework/host/unicode-text.h"
#include "pdeframework/ppd/ppd-ui-option.h"
#include "pdeframework/ppd/two-sided-option.h"
#include "pdeframework/table/value-helpers.h"

namespace {

// The control of a row when it is of `kind`; null otherwise.
template <typename Widget>
Widget* WidgetOf(const PanelValueTableRow* row, std::initializer_list<qv::ControlKind> kinds) {
  if (row == nullptr || row->control == nullptr) {
    return nullptr;
  }
  for (qv::ControlKind kind : kinds) {
    if (row->control->kind() == kind) {
      return static_cast<Widget*>(row->control);
    }
  }
  return nullptr;
}

// The translation of a row's title from the plug-in's default strings; none
// when the bundle is not loaded.
std::optional<std::string> TranslatedTitle(const PanelValueTableRow* row,
                                           std::string_view bundleIdentifier) {
  const std::shared_ptr<qv::Bundle> bundle = qv::Bundle::bundleWithIdentifier(bundleIdentifier);
  if (!bundle) {
    return std::nullopt;
  }
  return bundle->localizedStringForKey(*row->title, nullptr, nullptr);
}

}  // namespace

// Fills the controls of every row.
void initializeUI(ppd_file_t* ppd, PanelValueTableRow* table, std::string_view bundleIdentifier) {
  if (table == nullptr) {
    return;
  }
  for (PanelValueTableRow* row = table; row->itemKind != PanelItemEnd; ++row) {
    switch (row->itemKind) {
      case PanelItemPopup:
        initializePopup(ppd, row);
        break;
      case PanelItemCheckBox:
        initializeCheckBox(row, bundleIdentifier);
        break;
      case PanelItemEditText:
        if (row->control != nullptr) {
          row->control->setStringValue("");
        }
        break;
      case PanelItemStaticText:
        initializeStaticText(row, bundleIdentifier);
        break;
      default:
        break;
    }
  }
}

// Fills a pop-up with the choices of its PPD option, as many as the option's
// record holds, so every item shown can be chosen.
void initializePopup(ppd_file_t* ppd, PanelValueTableRow* row) {
  qv::PopUpButton* popUp = WidgetOf<qv::PopUpButton>(row, {qv::ControlKind::PopUpButton});
  if (popUp == nullptr || row->key == nullptr) {
    return;
  }
  popUp->removeAllItems();
  ppd_option_t* option = ppd != nullptr ? ppdFindOption(ppd, row->key) : nullptr;
  if (option == nullptr) {
    NSLog("init Popup Error!");
    popUp->setHidden(true);
    return;
  }
  const int count = std::min(option->num_choices, kPPDUIOptionMaxChoices);
  for (int i = 0; i < count; ++i) {
    const ppd_choice_t& choice = option->choices[i];
    // A text that is not UTF-8 gives an empty title; a keyword that is not
    // ASCII represents nothing, so no value selects it.
    popUp->addItemWithTitle(qv::DecodeText(choice.text, qv::TextEncoding::UTF8).value_or(""));
    if (qv::MenuItem* item = popUp->itemAtIndex(popUp->numberOfItems() - 1)) {
      item->setRepresentedObject(qv::DecodeText(choice.choice, qv::TextEncoding::ASCII));
    }
  }
}

// Titles a check box from the plug-in's strings.
void initializeCheckBox(PanelValueTableRow* row, std::string_view bundleIdentifier) {
  qv::CheckBox* checkBox = WidgetOf<qv::CheckBox>(row, {qv::ControlKind::CheckBox});
  if (checkBox == nullptr || !row->title) {
    return;
  }
  std::optional<std::string> title = TranslatedTitle(row, bundleIdentifier);
  if (!title) {
    NSLog("init CheckBox Error!");
    checkBox->setHidden(true);
    return;
  }
  checkBox->setTitle(std::move(*title));
}

// Sets a label from the plug-in's strings.
void initializeStaticText(PanelValueTableRow* row, std::string_view bundleIdentifier) {
  qv::TextField* text = WidgetOf<qv::TextField>(
      row,
      {qv::ControlKind::StaticText, qv::ControlKind::TextField, qv::ControlKind::SecureTextField});
  if (text == nullptr || !row->title) {
    return;
  }
  std::optional<std::string> title = TranslatedTitle(row, bundleIdentifier);
  if (!title) {
    NSLog("init StaticText Error!");
    text->setHidden(false);
    return;
  }
  if (row->labelFlag != 0) {
    title->append(":");
  }
  text->setStringValue(*title);
}

// The PPD's default choice keyword of an option.
std::optional<std::string> getDefaultValueFromPPD(ppd_file_t* ppd, const char* key) {
  if (ppd == nullptr || key == nullptr) {
    return std::nullopt;
  }
  const ppd_option_t* option = ppdFindOption(ppd, key);
  if (option == nullptr && std::strcmp(key, qv::kTwoSidedKeyword) == 0 &&
      qv::TwoSidedIsDuplex(ppd)) {
    return qv::TwoSidedChoiceForDuplex(ppdFindOption(ppd, qv::kDuplexKeyword)->defchoice);
  }
  if (option == nullptr) {
    return std::nullopt;
  }
  // Keywords are ASCII; the platform's 8-bit encoding reads any byte.
  return qv::DecodeText(option->defchoice, qv::TextEncoding::MacRoman);
}

// Puts the PPD's defaults into the rows and their controls.
void setDefaults(ppd_file_t* ppd, PanelValueTableRow* table) {
  if (table == nullptr) {
    return;
  }
  for (PanelValueTableRow* row = table; row->itemKind != PanelItemEnd; ++row) {
    std::optional<std::string> value = getDefaultValueFromPPD(ppd, row->key);
    if (!value) {
      if (row->itemKind == PanelItemCheckBox) {
        value = "False";
      } else if (row->itemKind == PanelItemEditText) {
        value = "";
      }
    }
    row->value = value;
    setPPDValueToControl(row, value);
  }
}
