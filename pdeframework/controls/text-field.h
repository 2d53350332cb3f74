// Text fields: static texts (labels), entry fields and secure entry fields.
// Positions and lengths of selections count UTF-16 code units, as the text
// fields' users measure their text.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "pdeframework/controls/control.h"
#include "pdeframework/controls/user-action.h"

namespace qv {

class TextField;

// The text colours a static text shows: black when enabled, gray when not.
enum class TextColor { Black, Gray };

// A selection: `location` and `length` in UTF-16 code units; a length of 0 is
// an insertion point.
struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  bool operator==(const TextRange&) const = default;
};

// The field editor: the text object a field is edited with while editing
// lasts. It is valid only during that editing.
class FieldEditor {
 public:
  explicit FieldEditor(TextField& field) : field_(field) {}
  TextField& field() const { return field_; }
  std::string string() const;
  TextRange selectedRange() const;

 private:
  TextField& field_;
};

// What a field asks its delegate while the user edits it. Each default answers
// as the platform does alone.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  // Editing starts; false refuses it.
  virtual bool textShouldBeginEditing(TextField& /*field*/, FieldEditor& /*editor*/) {
    return true;
  }
  // After every change of the text by the user.
  virtual void textDidChange(TextField& /*field*/) {}
  // Editing ends; false keeps the user editing.
  virtual bool textShouldEndEditing(TextField& /*field*/, FieldEditor& /*editor*/) { return true; }
};

// Its stringValue is the text as shown; its intValue the text's leading integer.
class TextField : public Control {
 public:
  using Control::Control;

  // Static texts are not editable; secure fields mask what they show.
  bool isEditable() const { return kind() != ControlKind::StaticText; }
  bool isSecure() const { return kind() == ControlKind::SecureTextField; }

  virtual TextColor textColor() const = 0;
  virtual void setTextColor(TextColor color) = 0;

  // The selection; setting it clamps it to the text.
  virtual TextRange selectedRange() const = 0;
  virtual void setSelectedRange(TextRange range) = 0;

  // Whether the user is editing the field, and its field editor then (else null).
  virtual bool isEditing() const = 0;
  virtual FieldEditor* currentEditor() = 0;
  // Abandons editing without asking the delegate; the text stays as it is.
  // False when the field was not being edited.
  virtual bool abortEditing() = 0;

  // The user's editing. Each starts editing first when it has not started
  // (asking the delegate), and is ignored on a disabled or hidden field and
  // on a static text.
  //
  // Starts editing with the insertion point at the end of the text.
  virtual UserActionResult userBeginEditing() = 0;
  // Types the text one character (code point) at a time: each replaces the
  // selection, leaves the insertion point after it and calls textDidChange.
  virtual UserActionResult userType(std::string_view text) = 0;
  // Pastes the text as one change.
  virtual UserActionResult userPaste(std::string_view text) = 0;
  // Erases the selection, or else the character before the insertion point;
  // one change. Nothing to erase: no change.
  virtual UserActionResult userDeleteBackward() = 0;
  // Ends editing (Return, or leaving the field): the delegate may refuse; on
  // success the action is sent. Ignored when the field is not being edited.
  virtual UserActionResult userEndEditing() = 0;

  // The field owns its delegate; null removes it.
  void setDelegate(std::unique_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
  TextFieldDelegate* delegate() const { return delegate_.get(); }

 private:
  std::unique_ptr<TextFieldDelegate> delegate_;
};

}  // namespace qv
