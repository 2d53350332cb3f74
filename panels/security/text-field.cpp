// The entry fields' edit rule and their set-up on the panel value table.

#include "panels/security/text-field.h"

#include <algorithm>

#include "panels/security/edit-info-table.h"
#include "panels/security/entry-filters.h"
#include "panels/security/entry-text.h"
#include "pdeframework/host/unicode-text.h"

namespace {

// The insertion point `location` moved back by what a text lost, from
// `before` to `after` code units (moved forward when it grew), and kept at
// or after the start.
std::size_t MovedBack(std::size_t location, std::size_t before, std::size_t after) {
  const long long moved = static_cast<long long>(location) -
                          (static_cast<long long>(before) - static_cast<long long>(after));
  return static_cast<std::size_t>(std::max(moved, 0LL));
}

}  // namespace

// Editing starts.
bool QVTextField::textShouldBeginEditing(qv::TextField& field, qv::FieldEditor& editor) {
  oldValue = field.stringValue();
  textObj = &editor;
  return qv::TextFieldDelegate::textShouldBeginEditing(field, editor);
}

// The edit rule, after every change.
//
// The width is measured before filtering, so a change that is too wide is
// undone as a whole even when filtering would have made it fit. Positions
// move by UTF-16 lengths, as selections count.
void QVTextField::textDidChange(qv::TextField& field) {
  // 1. The text in Form C.
  const std::u16string text = qv::ToUTF16(field.stringValue());
  const std::u16string newText = stringConvertNormalize(text).value_or(text);
  const qv::TextRange selection = field.selectedRange();

  // 2. and 3. Too wide: the last accepted text comes back, with the
  //    insertion point where the change began; nothing else changes.
  const int width = CFStringGetEastAsianWidth(newText);
  if (width > maxLen) {
    field.setStringValue(oldValue);
    field.setSelectedRange(
        {MovedBack(selection.location, newText.size(), qv::UTF16Length(oldValue)), 0});
    return;
  }

  // 4. Only the characters the entry allows stay; the insertion point moves
  //    back by as many units as were removed.
  if (width > 0) {
    const char* key = ctrlTable != nullptr ? ctrlTable->key : nullptr;
    const std::u16string filtered =
        CheckUniCharString(newText.data(), newText.size(), key).value_or(std::u16string());
    field.setStringValue(qv::FromUTF16(filtered));
    field.setSelectedRange({MovedBack(selection.location, newText.size(), filtered.size()), 0});
  }

  // 5. The field's text is now the accepted one.
  oldValue = field.stringValue();
  if (ctrlTable != nullptr) {
    ctrlTable->value = oldValue;
  }
}

// Editing ends: the last accepted text is shown and is the row's value.
bool QVTextField::textShouldEndEditing(qv::TextField& field, qv::FieldEditor& editor) {
  field.setStringValue(oldValue);
  if (ctrlTable != nullptr) {
    ctrlTable->value = oldValue;
  }
  textObj = nullptr;
  return qv::TextFieldDelegate::textShouldEndEditing(field, editor);
}

// Editing of a secure field ends: its text stays as it is.
bool QVSecureTextField::textShouldEndEditing(qv::TextField& field, qv::FieldEditor& editor) {
  textObj = nullptr;
  return qv::TextFieldDelegate::textShouldEndEditing(field, editor);
}

namespace qv {

// Gives an entry field its behaviour.
QVTextField* TextFieldAttach(Control* control) {
  if (control == nullptr || (control->kind() != ControlKind::TextField &&
                             control->kind() != ControlKind::SecureTextField)) {
    return nullptr;
  }
  auto* field = static_cast<TextField*>(control);
  std::unique_ptr<QVTextField> behaviour;
  if (field->isSecure()) {
    behaviour = std::make_unique<QVSecureTextField>();
  } else {
    behaviour = std::make_unique<QVTextField>();
  }
  QVTextField* attached = behaviour.get();
  field->setDelegate(std::move(behaviour));
  return attached;
}

// The behaviour of an entry field.
QVTextField* TextFieldOf(Control* control) {
  if (control == nullptr || (control->kind() != ControlKind::TextField &&
                             control->kind() != ControlKind::SecureTextField)) {
    return nullptr;
  }
  return dynamic_cast<QVTextField*>(static_cast<TextField*>(control)->delegate());
}

}  // namespace qv

// Rows and widths to the entry fields.
void QVTextFieldSetup(PanelValueTableRow* table) {
  if (table == nullptr) {
    return;
  }
  for (PanelValueTableRow* row = table; row->itemKind != PanelItemEnd; ++row) {
    if (row->itemKind != PanelItemEditText || row->key == nullptr) {
      continue;
    }
    if (QVTextField* field = qv::TextFieldOf(row->control)) {
      field->setTable(row);
      field->setMaxLength(static_cast<std::int16_t>(GetEditTextMaxLength(row->key)));
    }
  }
}

// Hides password fields that would show what is typed.
void QVTextFieldClassCheck(PanelValueTableRow* table) {
  if (table == nullptr) {
    return;
  }
  for (PanelValueTableRow* row = table; row->itemKind != PanelItemEnd; ++row) {
    if (row->control != nullptr && IsEditTextPassword(row->key) &&
        row->control->kind() != qv::ControlKind::SecureTextField) {
      row->control->setHidden(true);
    }
  }
}
