// The user's gestures on the panels' controls.

#include "tools/dialog-session/gestures.h"

#include "pdeframework/controls/check-box.h"
#include "pdeframework/controls/pop-up-button.h"
#include "pdeframework/controls/user-action.h"
#include "pdeframework/host/unicode-text.h"
#include "tools/dialog-session/session-errors.h"

namespace qv::session {

// A field the user can no longer reach just stops being edited.
void Gestures::endEditing(StepRecord& record) {
  if (editing_ == nullptr) {
    return;
  }
  qv::TextField* field = editing_;
  if (field->isEditing()) {
    const qv::UserActionResult result = field->userEndEditing();
    if (result != qv::UserActionResult::Done && result != qv::UserActionResult::Refused) {
      field->abortEditing();
    }
    if (result != qv::UserActionResult::Done) {
      record.reason = "editing of " + editingName_ + " ended: " + qv::UserActionResultName(result);
    }
  }
  forget();
}

void Gestures::forget() {
  editing_ = nullptr;
  editingName_.clear();
}

// The first panel in opening order that has the field.
std::optional<qv::ControlKind> Gestures::kindOf(const std::string& field) const {
  for (const PlugIn& plugIn : plugIns_.plugIns()) {
    const qv::View* view = plugIn.panel ? plugIn.panel->panelView() : nullptr;
    const qv::Control* control = view != nullptr ? view->controlNamed(field) : nullptr;
    // Views are passed over as the gestures pass them over, so that the kind
    // is that of the control a gesture acts on (whether its text is secret).
    if (control != nullptr && control->kind() != qv::ControlKind::View) {
      return control->kind();
    }
  }
  return std::nullopt;
}

// The control of a field name in the open panels (the first panel in opening
// order that has it); throws UsageError when none has it or it is of another kind.
Gestures::Found Gestures::findField(const std::string& field, qv::ControlKind wanted1,
                                    qv::ControlKind wanted2, const char* what) {
  for (PlugIn& plugIn : plugIns_.plugIns()) {
    if (!plugIn.panel) {
      continue;
    }
    qv::View* view = plugIn.panel->panelView();
    qv::Control* control = view != nullptr ? view->controlNamed(field) : nullptr;
    if (control == nullptr || control->kind() == qv::ControlKind::View) {
      continue;
    }
    if (control->kind() != wanted1 && control->kind() != wanted2) {
      throw UsageError("field " + field + " of panel " + plugIn.name + " is a " +
                       qv::ControlKindName(control->kind()) + ", not " + what);
    }
    return {&plugIn, control};
  }
  throw UsageError("unknown field " + field + " (no open panel has it)");
}

qv::TextField& Gestures::findEntry(const std::string& field, std::string* panel) {
  const Found found = findField(field, qv::ControlKind::TextField, qv::ControlKind::SecureTextField,
                                "an entry field");
  if (panel != nullptr) {
    *panel = found.plugIn->name;
  }
  return static_cast<qv::TextField&>(*found.control);
}

// The control a user turns to: the field being edited ends first, and a
// control the user cannot reach ignores the gesture, whatever it asks (null,
// with the record saying why).
qv::Control* Gestures::reach(const std::string& field, qv::ControlKind kind, const char* what,
                             StepRecord& record) {
  const Found found = findField(field, kind, kind, what);
  record.panel = found.plugIn->name;
  if (editing_ != found.control) {
    endEditing(record);
  }
  if (const qv::UserActionResult can = qv::UserCanAct(*found.control);
      can != qv::UserActionResult::Done) {
    RecordResult(record, can);
    return nullptr;
  }
  return found.control;
}

void Gestures::select(const std::string& field, const std::string& choice, StepRecord& record) {
  qv::Control* control = reach(field, qv::ControlKind::PopUpButton, "a pop-up", record);
  if (control == nullptr) {
    return;
  }
  auto& popUp = static_cast<qv::PopUpButton&>(*control);
  int index = -1;
  if (choice.size() > 1 && choice[0] == '#' &&
      choice.find_first_not_of("0123456789", 1) == std::string::npos && choice.size() < 10) {
    index = std::stoi(choice.substr(1));
    if (index >= popUp.numberOfItems()) {
      throw UsageError("unknown choice " + choice + " of " + field + " (it has " +
                       std::to_string(popUp.numberOfItems()) + " items)");
    }
  } else {
    index = popUp.indexOfItemWithRepresentedObject(choice);
    if (index < 0) {
      throw UsageError("unknown choice " + choice + " of " + field);
    }
  }
  RecordResult(record, popUp.userSelectItem(index));
}

void Gestures::check(const std::string& field, bool on, StepRecord& record) {
  if (qv::Control* control = reach(field, qv::ControlKind::CheckBox, "a check box", record)) {
    RecordResult(record, static_cast<qv::CheckBox&>(*control).userSetChecked(on));
  }
}

void Gestures::entry(const std::string& field, EntryGesture gesture, const std::string& text,
                     long count, StepRecord& record) {
  // A user types characters: bytes that are no UTF-8 text are none. The
  // message never repeats the text, which may be a password.
  std::string panel;
  qv::TextField& entry = findEntry(field, &panel);
  if ((gesture == EntryGesture::Type || gesture == EntryGesture::Paste) && !qv::IsValidUTF8(text)) {
    throw UsageError(std::string(gesture == EntryGesture::Type ? "type" : "paste") + " " + field +
                     ": the text is not UTF-8");
  }
  record.panel = panel;
  if (editing_ != &entry) {
    endEditing(record);
  }
  if (const qv::UserActionResult can = qv::UserCanAct(entry); can != qv::UserActionResult::Done) {
    RecordResult(record, can);
    return;
  }
  qv::UserActionResult result = qv::UserActionResult::Done;
  switch (gesture) {
    case EntryGesture::Type:
      result = entry.userType(text);
      break;
    case EntryGesture::Paste:
      result = entry.userPaste(text);
      break;
    case EntryGesture::Erase:
      // Backspace at the beginning of the field deletes nothing, so a count
      // beyond the text stops there instead of pressing it on and on.
      result = entry.userBeginEditing();
      for (long n = count; n > 0 && result == qv::UserActionResult::Done &&
                           entry.selectedRange() != qv::TextRange{0, 0};
           --n) {
        result = entry.userDeleteBackward();
      }
      break;
    case EntryGesture::Commit:
      result = entry.userBeginEditing();
      if (result == qv::UserActionResult::Done) {
        result = entry.userEndEditing();
      }
      break;
  }
  RecordResult(record, result);
  editing_ = entry.isEditing() ? &entry : nullptr;
  editingName_ = entry.isEditing() ? field : std::string();
}

}  // namespace qv::session
