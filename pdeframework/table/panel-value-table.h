// The panel value table: one row for every control a panel shows, ended by a
// row of item kind PanelItemEnd. The value helpers fill the controls from it,
// and the job ticket operations move its values to and from the model
// dictionary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pdeframework/controls/control.h"

// Item kinds of a value table row.
inline constexpr std::int16_t PanelItemStaticText = 2;
inline constexpr std::int16_t PanelItemPopup = 3;
inline constexpr std::int16_t PanelItemCheckBox = 4;
inline constexpr std::int16_t PanelItemEditText = 6;
inline constexpr std::int16_t PanelItemEnd = -1;

// The label flag of a static-text row that shows its title followed by ":".
inline constexpr std::uintptr_t kPanelLabelWithColon = 1;

// One row. Pop-ups and check boxes are keyed by their PPD option keyword (and
// titled with it), entry fields by the print-settings key of their value;
// static texts have no key.
struct PanelValueTableRow {
  qv::Control* control = nullptr;  // not owned
  std::int16_t itemKind = PanelItemEnd;
  const char* key = nullptr;         // a C string with static life, or null
  std::optional<std::string> title;  // the localisation key of the control's texts
  std::optional<std::string> value;  // choice keyword, "True"/"False", or the field's text
  std::uintptr_t labelFlag = 0;      // static texts: kPanelLabelWithColon appends ":"
};
