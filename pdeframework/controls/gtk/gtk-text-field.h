// Text fields on GTK widgets: a static text on a GtkLabel (gray or black, with
// a mnemonic when it labels a control), an entry field on a GtkEntry, a
// secure one on a GtkEntry that masks its text.
//
// The entry's own signals drive the delegate as AppKit's field editor does:
// the first change of an editing asks textShouldBeginEditing (and is dropped
// when refused), every change by the user (typing, pasting, erasing) calls
// textDidChange, and Return or leaving the field asks textShouldEndEditing
// and then sends the action. Changes made by the program call nothing.
#pragma once

#include <memory>
#include <string>

#include "pdeframework/controls/gtk/gtk-widget-link.h"
#include "pdeframework/controls/gtk/mnemonic-letters.h"
#include "pdeframework/controls/text-field.h"

namespace qv {

class GtkTextField final : public TextField, public GtkWidgetLink {
 public:
  // A static text on a label; `letters` (may be null) gives its mnemonic
  // when the label has a mnemonic widget.
  GtkTextField(std::string name, GtkLabel* label, std::shared_ptr<MnemonicLetters> letters);
  // An entry field, secure when `secure`.
  GtkTextField(std::string name, GtkEntry* entry, bool secure);
  ~GtkTextField() override;

  ControlKind kind() const override { return kind_; }
  void setEnabled(bool enabled) override;
  void setHidden(bool hidden) override;

  std::string stringValue() const override;
  // Replaces the text; the insertion point goes to its end.
  void setStringValue(std::string_view text) override;
  int intValue() const override { return LeadingIntValue(stringValue()); }
  void setIntValue(int value) override { setStringValue(std::to_string(value)); }

  TextColor textColor() const override { return color_; }
  void setTextColor(TextColor color) override;

  TextRange selectedRange() const override;
  void setSelectedRange(TextRange range) override;

  bool isEditing() const override { return editor_ != nullptr; }
  FieldEditor* currentEditor() override { return editor_.get(); }
  bool abortEditing() override;

  // The user's editing, through the entry's key-binding signals: typing one
  // character at a time ("insert-at-cursor"), a paste as one insertion,
  // Backspace ("backspace") and Return ("activate").
  UserActionResult userBeginEditing() override;
  UserActionResult userType(std::string_view text) override;
  UserActionResult userPaste(std::string_view text) override;
  UserActionResult userDeleteBackward() override;
  UserActionResult userEndEditing() override;

 private:
  static void OnInsertText(GtkEditable* editable, const char* text, int length, int* position,
                           gpointer self);
  static void OnInsertedText(GtkEditable* editable, const char* text, int length, int* position,
                             gpointer self);
  static void OnDeleteText(GtkEditable* editable, int start, int end, gpointer self);
  static void OnChanged(GtkEditable* editable, gpointer self);
  static void OnActivate(GtkEntry* entry, gpointer self);
  static void OnFocusLeave(GtkEventControllerFocus* controller, gpointer self);

  // Starts editing when the user's first change arrives; false when refused.
  bool beginEditing(GtkEditable* editable, const char* signal);
  UserActionResult endEditing();
  UserActionResult ensureEditing();
  GtkEditable* text() const;  // the entry's GtkText, where its signals come from

  ControlKind kind_;
  std::string labelText_;  // a static text's text, without its mnemonic mark
  TextColor color_ = TextColor::Black;
  std::shared_ptr<MnemonicLetters> letters_;
  std::unique_ptr<FieldEditor> editor_;
  int quiet_ = 0;              // above 0 while the program changes the text
  bool refused_ = false;       // the delegate refused the last start of editing
  int insertionEnd_ = -1;      // where the caret goes after the insertion under way
  int caretAfterChange_ = -1;  // where the delegate left the caret during an insertion
  UserActionResult lastEnd_ = UserActionResult::Done;
};

}  // namespace qv
