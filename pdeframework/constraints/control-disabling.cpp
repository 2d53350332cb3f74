// Disabling in the panel's controls: what one applying constraint forbids in
// the control of its option2, the single-choice rule and the related-controls
// rule.

#include <algorithm>
#include <cstring>

#include "pdeframework/constraints/constraints-internal.h"
#include "pdeframework/constraints/constraints-trace.h"
#include "pdeframework/constraints/ui-constraints.h"
#include "pdeframework/table/control-binding.h"
#include "pdeframework/table/control-table.h"

namespace {

// The zero-based index of the first choice of an option whose key is the
// keyword; -1 when none.
int ChoiceIndex(const PPDUIOption& option, const char* keyword) {
  for (int i = 0; i < option.numChoices; ++i) {
    const PPDUIChoice* choice = PPDUIOptionGetChoice(&option, i);
    if (choice != nullptr && choice->key && *choice->key == keyword) {
      return i;
    }
  }
  return -1;
}

// Moves a pop-up off a forbidden item: to the first item still enabled, or,
// when none is, to the first item with the whole pop-up disabled.
void MovePopUpToFirstEnabledItem(PDEControlData* record) {
  const int items = PDEControlDataItemGetCount(record);
  for (int n = 1; n <= items; ++n) {
    if (PDEControlDataItemIsEnabled(record, n)) {
      PDEControlDataSetIntValue(record, n - 1, true);
      return;
    }
  }
  PDEControlDataSetIntValue(record, 0, true);
  PDEControlDataSetEnabled(record, false);
}

}  // namespace

namespace qv {

// Disables what one constraint forbids in one control.
void DisableSingleControlOrItem(PDEControlData* record, const UIConstraintRecord& constraint,
                                UpdateLookups& lookups) {
  ConstraintsTrace trace(record, "UIConstraintsPPDDisableSingleControlOrItemArgument()");
  if (record == nullptr) {
    _ErrorLog(trace.get(), "Invalid Parameter");
    return;
  }

  // 1. Only pop-ups and check boxes have choices; anything else goes whole.
  const auto kind = PDEControlDataKind(record);
  const bool isPopUp = kind == PDEControlKindPopup;
  const bool isCheckBox = kind == PDEControlKindCheckBox;
  if (!isPopUp && !isCheckBox) {
    _DebugLog(trace.get(), "Undifined ControlType");
    PDEControlDataSetEnabled(record, false);
    return;
  }

  // 2. A constraint on every choice disables the whole control and leaves
  //    its selection and the ticket alone.
  if (constraint.choice2[0] == '\0') {
    _DebugLog(trace.get(), "No choice2 (CST ALL)");
    PDEControlDataSetEnabled(record, false);
    return;
  }

  // 3. The forbidden choice, found in the option of the control's key.
  const std::string* key = PDEControlDataKey(record);
  const PPDUIOption* option = nullptr;
  if (key != nullptr && key->size() < kPPDKeywordBufferSize &&
      key->find('\0') == std::string::npos) {
    option = lookups.option(key->c_str());
  }
  const int forbidden = option != nullptr ? ChoiceIndex(*option, constraint.choice2) : -1;
  if (forbidden >= 0) {
    // 3.1 Its item can no longer be chosen.
    PDEControlDataItemSetEnabled(record, forbidden + 1, false);

    // 3.2 Only a control whose ticket holds the forbidden choice moves.
    const std::optional<std::string> held = lookups.ticketValue(*key);
    if (held && *held == constraint.choice2) {
      // 3.3 To the first enabled item, or to the other state of a check box.
      if (isPopUp) {
        MovePopUpToFirstEnabledItem(record);
      } else {
        PDEControlDataSetIntValue(record, forbidden == 0 ? 1 : 0, true);
      }
      // 3.4 The move goes to the ticket and the PPD's marks.
      PDECustomSetJobTicketWithArgument(record, lookups.session());
      lookups.invalidate();
    }
  }

  // 4. A check box with one forbidden state has only one state left.
  if (isCheckBox) {
    PDEControlDataSetEnabled(record, false);
  }
}

}  // namespace qv

// Disables what one constraint forbids in one control, on its own.
void UIConstraintsPPDDisableSingleControlOrItemArgument(PDEControlData* record, ppd_file_t* ppd,
                                                        const UIConstraintRecord* constraint,
                                                        PDESession* session) {
  if (constraint == nullptr) {
    qv::ConstraintsTrace trace(record, "UIConstraintsPPDDisableSingleControlOrItemArgument()");
    _ErrorLog(trace.get(), "Invalid Parameter");
    return;
  }
  qv::UpdateLookups lookups(ppd, session);
  qv::DisableSingleControlOrItem(record, *constraint, lookups);
}

// Disables a pop-up left with exactly one enabled item.
void vDisableBody(PDEControlData* record) {
  qv::ConstraintsTrace trace(record, "vDisableBody()");
  const int items = PDEControlDataItemGetCount(record);
  int enabled = 0;
  for (int n = 1; n <= items; ++n) {
    if (PDEControlDataItemIsEnabled(record, n)) {
      ++enabled;
    }
  }
  if (enabled == 1) {
    PDEControlDataSetEnabled(record, false);
  }
}

// Disables the controls that follow a disabled control.
void UIConstraintsPPDDisableRelatedControl(CTbl* controlTable, PDEControlData* record,
                                           const UIConstraintsKeyTableRow* keyTable,
                                           std::int32_t keyTableRows) {
  qv::ConstraintsTrace trace(record, "UIConstraintsPPDDisableRelatedControl()");

  // 1. Only a disabled control takes others with it.
  if (record == nullptr) {
    _DebugLog(trace.get(), "control is NULL.");
    return;
  }
  if (PDEControlDataIsEnabled(record)) {
    _DebugLog(trace.get(), "Base control is enable.");
    return;
  }

  // 2. Its key-table row, among the rows the panel counts (and never past the
  //    row that ends the table).
  const std::int32_t id = PDEControlDataID(record);
  const UIConstraintsRelatedControls* related = nullptr;
  for (std::int32_t row = 0; keyTable != nullptr && row < keyTableRows; ++row) {
    if (keyTable[row].keyword[0] == '\0') {
      break;
    }
    if (keyTable[row].controlID == id) {
      related = keyTable[row].related;
      break;
    }
  }
  if (related == nullptr) {
    _DebugLog(trace.get(), "no related controls.");
    return;
  }

  // 3. Every listed control, at most kUIConstraintsMaxRelatedControls.
  _DebugLog(trace.get(), "related control table count=%d", related->count);
  const std::int32_t count = std::min(related->count, kUIConstraintsMaxRelatedControls);
  for (std::int32_t i = 0; related->ids != nullptr && i < count; ++i) {
    _DebugLog(trace.get(), "related control cid=%d", related->ids[i]);
    if (PDEControlData* follower = PDEControlDataGetByID(controlTable, related->ids[i])) {
      PDEControlDataSetEnabled(follower, false);
    }
  }
}
