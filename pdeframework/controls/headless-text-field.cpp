// The headless text field and the user's editing.

#include "pdeframework/controls/headless-text-field.h"

#include <algorithm>

#include "pdeframework/host/unicode-text.h"

namespace qv {

namespace {

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

// A field of a kind; anything but the three text kinds is taken as an entry field.
HeadlessTextField::HeadlessTextField(ControlKind kind, std::string name)
    : TextField(std::move(name)),
      kind_(kind == ControlKind::StaticText || kind == ControlKind::SecureTextField
                ? kind
                : ControlKind::TextField) {}

// The text as UTF-8.
std::string HeadlessTextField::stringValue() const {
  return FromUTF16(text_);
}

// Replaces the text; the insertion point goes to its end.
void HeadlessTextField::setStringValue(std::string_view text) {
  text_ = ToUTF16(text);
  selection_ = {text_.size(), 0};
}

// Sets the selection, clamped to the text.
void HeadlessTextField::setSelectedRange(TextRange range) {
  range.location = std::min(range.location, text_.size());
  range.length = std::min(range.length, text_.size() - range.location);
  selection_ = range;
}

// Abandons editing.
bool HeadlessTextField::abortEditing() {
  if (!editor_) {
    return false;
  }
  editor_.reset();
  return true;
}

// Starts editing when needed.
UserActionResult HeadlessTextField::ensureEditing() {
  if (const UserActionResult can = UserCanAct(*this); can != UserActionResult::Done) {
    return can;
  }
  if (!isEditable()) {
    return UserActionResult::IgnoredNotEditable;
  }
  if (editor_) {
    return UserActionResult::Done;
  }
  auto editor = std::make_unique<FieldEditor>(*this);
  if (delegate() != nullptr && !delegate()->textShouldBeginEditing(*this, *editor)) {
    return UserActionResult::Refused;
  }
  editor_ = std::move(editor);
  return UserActionResult::Done;
}

// Replaces the selection and leaves the insertion point after the new text.
void HeadlessTextField::replaceSelection(std::u16string_view units) {
  setSelectedRange(selection_);
  text_.replace(selection_.location, selection_.length, units);
  selection_ = {selection_.location + units.size(), 0};
}

// Tells the delegate of a change by the user.
void HeadlessTextField::changed() {
  if (delegate() != nullptr) {
    delegate()->textDidChange(*this);
  }
}

// Starts editing.
UserActionResult HeadlessTextField::userBeginEditing() {
  const bool wasEditing = isEditing();
  const UserActionResult result = ensureEditing();
  if (result == UserActionResult::Done && !wasEditing) {
    selection_ = {text_.size(), 0};
  }
  return result;
}

// Moves the selection.
UserActionResult HeadlessTextField::userSelect(TextRange range) {
  if (const UserActionResult result = userBeginEditing(); result != UserActionResult::Done) {
    return result;
  }
  setSelectedRange(range);
  return UserActionResult::Done;
}

// Types character by character.
UserActionResult HeadlessTextField::userType(std::string_view text) {
  if (const UserActionResult result = userBeginEditing(); result != UserActionResult::Done) {
    return result;
  }
  const std::u16string units = ToUTF16(text);
  for (std::size_t i = 0; i < units.size(); ++i) {
    // A surrogate pair is one character.
    const std::size_t count =
        IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1]) ? 2 : 1;
    replaceSelection(std::u16string_view(units).substr(i, count));
    i += count - 1;
    changed();
    // The delegate may end editing or the field may be disabled by a change.
    if (!isEditing()) {
      return UserActionResult::IgnoredNotEditing;
    }
  }
  return UserActionResult::Done;
}

// Pastes as one change.
UserActionResult HeadlessTextField::userPaste(std::string_view text) {
  if (const UserActionResult result = userBeginEditing(); result != UserActionResult::Done) {
    return result;
  }
  replaceSelection(ToUTF16(text));
  changed();
  return UserActionResult::Done;
}

// Erases backward.
UserActionResult HeadlessTextField::userDeleteBackward() {
  if (const UserActionResult result = userBeginEditing(); result != UserActionResult::Done) {
    return result;
  }
  setSelectedRange(selection_);
  if (selection_.length == 0) {
    if (selection_.location == 0) {
      return UserActionResult::Done;
    }
    std::size_t start = selection_.location - 1;
    if (start > 0 && IsLowSurrogate(text_[start]) && IsHighSurrogate(text_[start - 1])) {
      --start;
    }
    selection_ = {start, selection_.location - start};
  }
  replaceSelection(u"");
  changed();
  return UserActionResult::Done;
}

// Erases forward.
UserActionResult HeadlessTextField::userDeleteForward() {
  if (const UserActionResult result = userBeginEditing(); result != UserActionResult::Done) {
    return result;
  }
  setSelectedRange(selection_);
  if (selection_.length == 0) {
    if (selection_.location >= text_.size()) {
      return UserActionResult::Done;
    }
    std::size_t end = selection_.location + 1;
    if (end < text_.size() && IsHighSurrogate(text_[end - 1]) && IsLowSurrogate(text_[end])) {
      ++end;
    }
    selection_.length = end - selection_.location;
  }
  replaceSelection(u"");
  changed();
  return UserActionResult::Done;
}

// Ends editing and sends the action.
UserActionResult HeadlessTextField::userEndEditing() {
  if (const UserActionResult can = UserCanAct(*this); can != UserActionResult::Done) {
    return can;
  }
  if (!editor_) {
    return UserActionResult::IgnoredNotEditing;
  }
  if (delegate() != nullptr && !delegate()->textShouldEndEditing(*this, *editor_)) {
    return UserActionResult::Refused;
  }
  editor_.reset();
  sendAction();
  return UserActionResult::Done;
}

}  // namespace qv
