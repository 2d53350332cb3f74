// The widget boundary: what the framework and the panels do with a panel's
// controls. Control is the base of every widget: its field name, enabled and
// hidden state, the view it sits in and its action.
//
// The framework drives controls through the programmatic operations declared
// here and in the widget headers; they never fire actions or editing
// callbacks. A user (or a dialog host acting as one) drives the headless
// widgets through their separate user-action operations, which a disabled or
// hidden control ignores.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qv {

class Control;
class View;

enum class ControlKind { View, PopUpButton, CheckBox, TextField, SecureTextField, StaticText };

// The name of a kind, as a dialog host prints it.
const char* ControlKindName(ControlKind kind);

// The action a control sends its owner when the user changes it.
using ControlAction = std::function<void(Control& sender)>;

class Control {
 public:
  explicit Control(std::string name = {}) : name_(std::move(name)) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  virtual ControlKind kind() const = 0;

  // The interface file's id of the control: the panel field it is connected to.
  const std::string& name() const { return name_; }

  // A disabled control ignores the user.
  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }

  // A hidden control is not shown, and neither is anything inside a hidden view.
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden) { hidden_ = hidden; }
  // Whether neither the control nor a view around it is hidden.
  bool isShown() const;

  // The control's value as text and as an integer (each widget says what they mean).
  virtual std::string stringValue() const = 0;
  virtual void setStringValue(std::string_view text) = 0;
  virtual int intValue() const = 0;
  virtual void setIntValue(int value) = 0;

  // The action sent when the user changes the control.
  void setAction(ControlAction action) { action_ = std::move(action); }
  bool hasAction() const { return static_cast<bool>(action_); }

  // The view the control sits in, or null.
  View* superview() const { return superview_; }

 protected:
  // Sends the action, if any (user actions only).
  void sendAction();

 private:
  friend class View;
  std::string name_;
  bool enabled_ = true;
  bool hidden_ = false;
  View* superview_ = nullptr;
  ControlAction action_;
};

// Reads the leading integer of a text as NSString intValue does: leading
// white space, an optional sign, then digits; 0 when there are none; clamped
// to the int range.
int LeadingIntValue(std::string_view text);

}  // namespace qv
