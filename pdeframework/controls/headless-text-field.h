// The headless text field (static text, entry field or secure entry field):
// its text, colour and selection, and the user's editing with the field editor
// and the delegate's callbacks.
#pragma once

#include <memory>
#include <string>

#include "pdeframework/controls/text-field.h"
#include "pdeframework/controls/user-action.h"

namespace qv {

class HeadlessTextField final : public TextField {
 public:
  // `kind` is StaticText, TextField or SecureTextField.
  HeadlessTextField(ControlKind kind, std::string name = {});

  ControlKind kind() const override { return kind_; }

  // Setting the text puts the insertion point at its end.
  std::string stringValue() const override;
  void setStringValue(std::string_view text) override;
  int intValue() const override { return LeadingIntValue(stringValue()); }
  void setIntValue(int value) override { setStringValue(std::to_string(value)); }

  TextColor textColor() const override { return color_; }
  void setTextColor(TextColor color) override { color_ = color; }

  TextRange selectedRange() const override { return selection_; }
  void setSelectedRange(TextRange range) override;

  bool isEditing() const override { return editor_ != nullptr; }
  FieldEditor* currentEditor() override { return editor_.get(); }
  bool abortEditing() override;

  // The user's editing. Each starts editing first when it has not started
  // (asking the delegate), and is ignored on a disabled or hidden field and
  // on a static text.
  //
  // Starts editing with the insertion point at the end of the text.
  UserActionResult userBeginEditing() override;
  // Moves the selection (clamped to the text).
  UserActionResult userSelect(TextRange range);
  // Types the text one character (code point) at a time: each replaces the
  // selection, leaves the insertion point after it and calls textDidChange.
  UserActionResult userType(std::string_view text) override;
  // Pastes the text as one change.
  UserActionResult userPaste(std::string_view text) override;
  // Erases the selection, or else the character before (backward) or after
  // (forward) the insertion point; one change. Nothing to erase: no change.
  UserActionResult userDeleteBackward() override;
  UserActionResult userDeleteForward();
  // Ends editing (Return, or leaving the field): the delegate may refuse; on
  // success the action is sent. Ignored when the field is not being edited.
  UserActionResult userEndEditing() override;

 private:
  UserActionResult ensureEditing();
  void replaceSelection(std::u16string_view units);
  void changed();

  ControlKind kind_;
  std::u16string text_;
  TextRange selection_;
  TextColor color_ = TextColor::Black;
  std::unique_ptr<FieldEditor> editor_;
};

}  // namespace qv
