// The control table (CTbl): one PDEControlData record for every control that
// takes part in PPD constraints (pop-ups and check boxes bound to PPD options,
// and the static-text labels grayed with them), with lookups, enabling of
// controls and of single pop-up items, and values as choice indexes.
//
// Every operation accepts a missing table or record and answers a neutral
// value instead of failing.
#pragma once

#include <cups/ppd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pdeframework/controls/control.h"
#include "pdeframework/host/pm-status.h"
#include "pdeframework/ppd/ppd-ui-option.h"

namespace qv {

// A four-character code: the letters packed first letter highest.
constexpr std::int32_t FourCharCode(const char (&letters)[5]) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(letters[0]) << 24 | static_cast<std::uint32_t>(letters[1]) << 16 |
      static_cast<std::uint32_t>(letters[2]) << 8 | static_cast<std::uint32_t>(letters[3]));
}

}  // namespace qv

// Control kinds of the records.
inline constexpr std::int32_t PDEControlKindPopup = qv::FourCharCode("popb");
inline constexpr std::int32_t PDEControlKindCheckBox = qv::FourCharCode("cbox");
inline constexpr std::int32_t PDEControlKindStaticText = qv::FourCharCode("stxt");

// One creation row of CTblCreate.
struct CTblCreationRow {
  std::int16_t id = 0;             // positive, unique within a panel
  qv::Control* control = nullptr;  // not owned
  std::int32_t kind = 0;           // PDEControlKind...
  std::optional<std::string> key;  // the PPD option keyword, or none
};

// One record. Invariant: `PPDInfo` is present only when the table was made
// with a PPD, the key is present, the kind is not PDEControlKindStaticText
// and the PPD has that option.
struct PDEControlData {
  std::int32_t ID = 0;
  qv::Control* control = nullptr;  // not owned
  std::int32_t kind = 0;
  std::optional<std::string> key;
  std::unique_ptr<PPDUIOption> PPDInfo;  // the option as read when the table was made
};

// The table handle. Invariant: `records` holds `count` records (count 0 and
// no records when memory could not be had).
struct CTbl {
  std::unique_ptr<PDEControlData[]> records;
  std::int16_t count = 0;
};

// Makes a table of `count` records from the rows (at most 32767): copies id,
// control, kind and key; with a PPD, gives keyed records that are not static
// texts their option (CreatePPDUIOption); turns off automatic item enabling
// of pop-ups. paramErr without an out place, else 0.
OSStatus CTblCreate(std::unique_ptr<CTbl>* table, const CTblCreationRow* rows, int count,
                    ppd_file_t* ppd);

// Releases the records' options, the records and the handle; the reference
// becomes none. A null reference is ignored.
void CTblRelease(std::unique_ptr<CTbl>* table);

// The ID of the first record of `control`; -1 when none (0 without a table).
std::int32_t CTblGetID(const CTbl* table, const qv::Control* control);
// The number of records (0 without a table).
std::int16_t PDEControlDataTblGetCount(const CTbl* table);
// The record at a zero-based index; null out of range or without a table.
PDEControlData* PDEControlDataGetByIndex(CTbl* table, int index);
// The first record with that ID; null when none.
PDEControlData* PDEControlDataGetByID(CTbl* table, std::int32_t id);

// A record's fields: 0, null, null and -1 for a null record.
std::int32_t PDEControlDataID(const PDEControlData* record);
const std::string* PDEControlDataKey(const PDEControlData* record);
PPDUIOption* PDEControlDataPPDInfo(const PDEControlData* record);
std::int32_t PDEControlDataKind(const PDEControlData* record);

// Enables or disables the control; a static text is grayed (or made black)
// instead, and stays an enabled control.
void PDEControlDataSetEnabled(PDEControlData* record, bool enabled);
// The control's enabled state; false for a null record.
bool PDEControlDataIsEnabled(const PDEControlData* record);

// The number of items of a pop-up record; -1 for other kinds (and null).
int PDEControlDataItemGetCount(const PDEControlData* record);
// The enabled flag of pop-up item n (one-based; 0 counts as 1). False, and
// nothing set, when the item does not exist or the record is not a pop-up.
bool PDEControlDataItemIsEnabled(const PDEControlData* record, int n);
void PDEControlDataItemSetEnabled(PDEControlData* record, int n, bool enabled);

// The control's value as an index. Pop-up: the selected item, zero-based when
// `zeroBased` is set, else one-based; -1 when the record has no PPD info.
// Other kinds: the control's intValue (a check box's state), whatever the
// flag. -1 for a null record.
int PDEControlDataGetIntValue(const PDEControlData* record, bool zeroBased);
// Sets the value: a pop-up with PPD info selects item `value` (or value - 1
// when not zero-based); a pop-up without is left alone; other kinds take
// `value` as their intValue.
void PDEControlDataSetIntValue(PDEControlData* record, int value, bool zeroBased);
