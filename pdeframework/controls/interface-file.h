// Loading a panel's interface file: a GtkBuilder .ui file, read with libxml2;
// its widgets are made by the process's widget factory (headless ones unless
// the host installed another, see widget-factory.h).
//
//   GtkComboBoxText                 pop-up button; <items><item id="k">Title</item>
//                                   gives an item representing "k"; "active" selects
//   GtkCheckButton                  check box; "label", "active", "inconsistent"
//   GtkEntry                        entry field; "text"; with "visibility" False a
//                                   secure entry field
//   GtkLabel                        static text; "label"
//   anything else                   a view holding its <child> objects
//
// On every object "sensitive" False disables it and "visible" False hides it
// (objects are visible by default). Each object's id is the panel field it is
// connected to, and the handler of any of its <signal>s becomes its action.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdeframework/controls/check-box.h"
#include "pdeframework/controls/pop-up-button.h"
#include "pdeframework/controls/text-field.h"
#include "pdeframework/controls/view.h"

namespace qv {

// The object an interface file is loaded for (the panel).
class NibOwner {
 public:
  virtual ~NibOwner() = default;

  // Connects the object of that id to the owner's field of that name; false
  // when the owner has no such field or the field cannot hold the object.
  virtual bool connectOutlet(std::string_view name, Control& object) = 0;

  // The owner's operation of that handler name, or a null action.
  virtual ControlAction actionNamed(std::string_view handler) = 0;

  // Takes the loaded top-level objects (and with them every object inside).
  virtual void adoptTopLevelObjects(std::vector<std::unique_ptr<Control>> objects) = 0;
};

// A table of an owner's fields by name, for NibOwner::connectOutlet. A field
// typed View*, PopUpButton*, CheckBox*, TextField* (entry, secure or static
// text) or Control* accepts objects of those kinds.
class OutletTable {
 public:
  template <class T>
  OutletTable& add(std::string name, T*& field) {
    outlets_.push_back({std::move(name), &Fits<T>,
                        [&field](Control& object) { field = static_cast<T*>(&object); }});
    return *this;
  }

  // Connects an object to the field of its name. False when there is no such
  // field, and false with a log line when the field cannot hold the object.
  // The table refers to the owner's fields, so it lives in the owner.
  bool connect(std::string_view name, Control& object) const;

 private:
  struct Outlet {
    std::string name;
    bool (*fits)(ControlKind kind);
    std::function<void(Control& object)> assign;
  };

  template <class T>
  static bool Fits(ControlKind kind);

  std::vector<Outlet> outlets_;
};

template <>
inline bool OutletTable::Fits<Control>(ControlKind) {
  return true;
}
template <>
inline bool OutletTable::Fits<View>(ControlKind kind) {
  return kind == ControlKind::View;
}
template <>
inline bool OutletTable::Fits<PopUpButton>(ControlKind kind) {
  return kind == ControlKind::PopUpButton;
}
template <>
inline bool OutletTable::Fits<CheckBox>(ControlKind kind) {
  return kind == ControlKind::CheckBox;
}
template <>
inline bool OutletTable::Fits<TextField>(ControlKind kind) {
  return kind == ControlKind::TextField || kind == ControlKind::SecureTextField ||
         kind == ControlKind::StaticText;
}

// Loads the interface file at `path` for `owner`: builds its objects, connects
// them to the owner's fields and actions, and hands the top-level objects to
// the owner. A file that is missing or not well formed, a root that is not
// <interface>, an object without class, two objects with one id or nesting
// deeper than 64 levels: a log line, false, and nothing connected.
bool LoadInterfaceFile(const std::string& path, NibOwner& owner);

}  // namespace qv
