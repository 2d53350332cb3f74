// The control table: creation, release, lookups, enabling and index values.

#include "pdeframework/table/control-table.h"

#include <limits>
#include <new>

#include "pdeframework/controls/pop-up-button.h"
#include "pdeframework/controls/text-field.h"

namespace {

// The pop-up button of a pop-up record; null for other records or controls.
qv::PopUpButton* PopUpOf(const PDEControlData* record) {
  if (record == nullptr || record->kind != PDEControlKindPopup || record->control == nullptr ||
      record->control->kind() != qv::ControlKind::PopUpButton) {
    return nullptr;
  }
  return static_cast<qv::PopUpButton*>(record->control);
}

// The text field of a record's control; null when it is not one.
qv::TextField* TextFieldOf(const PDEControlData* record) {
  if (record == nullptr || record->control == nullptr) {
    return nullptr;
  }
  switch (record->control->kind()) {
    case qv::ControlKind::StaticText:
    case qv::ControlKind::TextField:
    case qv::ControlKind::SecureTextField:
      return static_cast<qv::TextField*>(record->control);
    default:
      return nullptr;
  }
}

// The menu item a one-based item number names (0 counts as 1); null when the
// record is not a pop-up or the item does not exist.
qv::MenuItem* ItemOf(const PDEControlData* record, int n) {
  qv::PopUpButton* popUp = PopUpOf(record);
  if (popUp == nullptr) {
    return nullptr;
  }
  const int index = (n == 0 ? 1 : n) - 1;
  return index >= 0 && index < popUp->numberOfItems() ? popUp->itemAtIndex(index) : nullptr;
}

}  // namespace

// Makes the table and binds keyed controls to their PPD options.
OSStatus CTblCreate(std::unique_ptr<CTbl>* table, const CTblCreationRow* rows, int count,
                    ppd_file_t* ppd) {
  if (table == nullptr) {
    return paramErr;
  }
  // 1. The handle and the zero-filled records (none when memory runs out).
  table->reset(new (std::nothrow) CTbl());
  if (!*table) {
    return noErr;
  }
  if (rows == nullptr || count <= 0) {
    return noErr;
  }
  const int size = std::min(count, int{std::numeric_limits<std::int16_t>::max()});
  (*table)->records.reset(new (std::nothrow) PDEControlData[static_cast<std::size_t>(size)]);
  if (!(*table)->records) {
    return noErr;
  }
  (*table)->count = static_cast<std::int16_t>(size);

  // 2. Each row in order.
  for (int i = 0; i < size; ++i) {
    const CTblCreationRow& row = rows[i];
    PDEControlData& record = (*table)->records[static_cast<std::size_t>(i)];
    record.ID = row.id;
    record.control = row.control;
    record.kind = row.kind;
    record.key = row.key;
    if (ppd != nullptr && row.key && row.kind != PDEControlKindStaticText) {
      record.PPDInfo = CreatePPDUIOption(ppd, row.key->c_str());
    }
    // The framework enables single items; the pop-up must keep what it sets.
    if (qv::PopUpButton* popUp = PopUpOf(&record)) {
      popUp->setAutoenablesItems(false);
    }
  }
  return noErr;
}

// Releases the table.
void CTblRelease(std::unique_ptr<CTbl>* table) {
  if (table == nullptr || !*table) {
    return;
  }
  for (int i = 0; i < (*table)->count; ++i) {
    DeletePPDUIOption(std::move((*table)->records[static_cast<std::size_t>(i)].PPDInfo));
  }
  table->reset();
}

// The ID of a control's first record.
std::int32_t CTblGetID(const CTbl* table, const qv::Control* control) {
  if (table == nullptr) {
    return 0;
  }
  for (int i = 0; i < table->count; ++i) {
    if (table->records[static_cast<std::size_t>(i)].control == control) {
      return table->records[static_cast<std::size_t>(i)].ID;
    }
  }
  return -1;
}

// The number of records.
std::int16_t PDEControlDataTblGetCount(const CTbl* table) {
  return table != nullptr ? table->count : 0;
}

// The record at an index.
PDEControlData* PDEControlDataGetByIndex(CTbl* table, int index) {
  if (table == nullptr || index < 0 || index >= table->count) {
    return nullptr;
  }
  return &table->records[static_cast<std::size_t>(index)];
}

// The first record with an ID.
PDEControlData* PDEControlDataGetByID(CTbl* table, std::int32_t id) {
  if (table == nullptr) {
    return nullptr;
  }
  for (int i = 0; i < table->count; ++i) {
    if (table->records[static_cast<std::size_t>(i)].ID == id) {
      return &table->records[static_cast<std::size_t>(i)];
    }
  }
  return nullptr;
}

// The record's ID.
std::int32_t PDEControlDataID(const PDEControlData* record) {
  return record != nullptr ? record->ID : 0;
}

// The record's key.
const std::string* PDEControlDataKey(const PDEControlData* record) {
  return record != nullptr && record->key ? &*record->key : nullptr;
}

// The record's option.
PPDUIOption* PDEControlDataPPDInfo(const PDEControlData* record) {
  return record != nullptr ? record->PPDInfo.get() : nullptr;
}

// The record's kind.
std::int32_t PDEControlDataKind(const PDEControlData* record) {
  return record != nullptr ? record->kind : -1;
}

// Enables a control, or colours a static text.
void PDEControlDataSetEnabled(PDEControlData* record, bool enabled) {
  if (record == nullptr || record->control == nullptr) {
    return;
  }
  if (record->kind == PDEControlKindStaticText) {
    if (qv::TextField* text = TextFieldOf(record)) {
      text->setTextColor(enabled ? qv::TextColor::Black : qv::TextColor::Gray);
    }
    return;
  }
  record->control->setEnabled(enabled);
}

// Whether the control is enabled.
bool PDEControlDataIsEnabled(const PDEControlData* record) {
  return record != nullptr && record->control != nullptr && record->control->isEnabled();
}

// The number of pop-up items.
int PDEControlDataItemGetCount(const PDEControlData* record) {
  const qv::PopUpButton* popUp = PopUpOf(record);
  return popUp != nullptr ? popUp->numberOfItems() : -1;
}

// Whether a pop-up item is enabled.
bool PDEControlDataItemIsEnabled(const PDEControlData* record, int n) {
  const qv::MenuItem* item = ItemOf(record, n);
  return item != nullptr && item->isEnabled();
}

// Enables or disables a pop-up item.
void PDEControlDataItemSetEnabled(PDEControlData* record, int n, bool enabled) {
  if (qv::MenuItem* item = ItemOf(record, n)) {
    item->setEnabled(enabled);
  }
}

// The value as an index.
int PDEControlDataGetIntValue(const PDEControlData* record, bool zeroBased) {
  if (record == nullptr || record->control == nullptr) {
    return -1;
  }
  if (record->kind == PDEControlKindPopup) {
    const qv::PopUpButton* popUp = PopUpOf(record);
    if (!record->PPDInfo || popUp == nullptr) {
      return -1;
    }
    const int index = popUp->indexOfSelectedItem();
    return zeroBased ? index : index + 1;
  }
  return record->control->intValue();
}

// Sets the value as an index.
void PDEControlDataSetIntValue(PDEControlData* record, int value, bool zeroBased) {
  if (record == nullptr || record->control == nullptr) {
    return;
  }
  if (record->kind == PDEControlKindPopup) {
    qv::PopUpButton* popUp = PopUpOf(record);
    if (record->PPDInfo && popUp != nullptr &&
        (zeroBased || value != std::numeric_limits<int>::min())) {
      popUp->selectItemAtIndex(zeroBased ? value : value - 1);
    }
    return;
  }
  record->control->setIntValue(value);
}
