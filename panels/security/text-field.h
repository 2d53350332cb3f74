// The security panel's entry fields: the platform's entry field and secure
// entry field, with the behaviour the panel gives them as its delegate. While
// the user types, an entry keeps to its maximum width (a change that makes it
// too wide is undone as a whole) and to the characters of its entry type
// (others are removed), and its value table row always holds the field's
// last accepted text.
//
// The interface file makes the platform's fields; when it connects one of the
// panel's entry fields, the panel gives it a QVTextField (ordinary field) or a
// QVSecureTextField (secure field), which the field owns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pdeframework/controls/text-field.h"
#include "pdeframework/table/panel-value-table.h"

// An ordinary entry field's behaviour. Invariant: once set up, the row's value
// is the last accepted text (the field's text after its last change that was
// kept).
class QVTextField_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15 : public qv::TextFieldDelegate {
 public:
  QVTextField_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15() = default;

  // The field's value table row (its key names the entry); not owned.
  void setTable(PanelValueTableRow* row) { ctrlTable = row; }
  // The maximum width in width units.
  void setMaxLength(std::int16_t maxLength) { maxLen = maxLength; }
  // The last accepted text, as the panel fills the field.
  void setOldValue(std::string_view text) { oldValue = std::string(text); }

  // Editing starts: the field's text is the last accepted one.
  bool textShouldBeginEditing(qv::TextField& field, qv::FieldEditor& editor) override;
  // After every change by the user: the edit rule.
  void textDidChange(qv::TextField& field) override;
  // Editing ends: the field shows the last accepted text again.
  bool textShouldEndEditing(qv::TextField& field, qv::FieldEditor& editor) override;

  const PanelValueTableRow* table() const { return ctrlTable; }
  std::int16_t maxLength() const { return maxLen; }
  const std::string& lastAcceptedText() const { return oldValue; }

 protected:
  PanelValueTableRow* ctrlTable = nullptr;
  std::int16_t maxLen = 0;
  std::string oldValue;
  qv::FieldEditor* textObj = nullptr;  // the field editor while editing lasts
};

// A secure entry field's behaviour: the same, except that ending the edit
// leaves the field's text as it is.
class QVSecureTextField_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15
    : public QVTextField_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15 {
 public:
  bool textShouldEndEditing(qv::TextField& field, qv::FieldEditor& editor) override;
};

using QVTextField = QVTextField_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15;
using QVSecureTextField = QVSecureTextField_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15;

namespace qv {

// Gives an entry field the behaviour of its class (QVSecureTextField for a
// secure field) and returns it; null, and nothing changes, for a control
// that is not an entry field.
QVTextField* TextFieldAttach(Control* control);

// The behaviour a control was given; null for any other control.
QVTextField* TextFieldOf(Control* control);

}  // namespace qv

// Hands every entry-field row with a key its row and its maximum width.
void QVTextFieldSetup(PanelValueTableRow* table);

// Hides the control of every password row that is not a secure entry field,
// so that no password is ever typed where it shows.
void QVTextFieldClassCheck(PanelValueTableRow* table);
