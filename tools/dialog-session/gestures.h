// What a user does to the open panels' controls: choosing a pop-up's item,
// clicking a check box, typing, pasting, erasing and ending the editing in an
// entry field. Each gesture goes through the widget's user actions, so a
// control the user could not reach ignores it, and the field being edited is
// left (asked, then sent its action) when the user turns to another control.
#pragma once

#include <optional>
#include <string>

#include "pdeframework/controls/control.h"
#include "pdeframework/controls/text-field.h"
#include "tools/dialog-session/plugin-set.h"
#include "tools/dialog-session/step-record.h"

namespace qv::session {

enum class EntryGesture { Type, Paste, Erase, Commit };

class Gestures {
 public:
  explicit Gestures(PlugInSet& plugIns) : plugIns_(plugIns) {}

  // Chooses an item of a pop-up by its keyword, or by "#N" its index.
  void select(const std::string& field, const std::string& choice, StepRecord& record);
  void check(const std::string& field, bool on, StepRecord& record);
  // Types or pastes `text`, erases `count` characters before the caret, or
  // ends the editing (Commit) in an entry field.
  void entry(const std::string& field, EntryGesture gesture, const std::string& text, long count,
             StepRecord& record);
  // Ends the editing of the field being edited, as a window does when the
  // user turns elsewhere.
  void endEditing(StepRecord& record);
  // Forgets the field being edited (its panel is going).
  void forget();

  // The kind of a field's control in the open panels; none when no open panel
  // has it.
  std::optional<qv::ControlKind> kindOf(const std::string& field) const;
  // The entry field of a name, and its panel; throws UsageError.
  qv::TextField& findEntry(const std::string& field, std::string* panel);

 private:
  struct Found {
    PlugIn* plugIn = nullptr;
    qv::Control* control = nullptr;
  };
  Found findField(const std::string& field, qv::ControlKind wanted1, qv::ControlKind wanted2,
                  const char* what);
  qv::Control* reach(const std::string& field, qv::ControlKind kind, const char* what,
                     StepRecord& record);

  PlugInSet& plugIns_;
  qv::TextField* editing_ = nullptr;  // the entry field being edited, if any
  std::string editingName_;
};

}  // namespace qv::session
