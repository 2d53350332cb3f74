// Widget factories: what makes the widgets of a panel's interface file. The
// platform layer reads the file and connects the panel's fields and actions;
// the factory decides what the widgets are. The headless factory makes the
// platform's own widgets; a desktop host installs a factory of real widgets
// (PlatformProcess::setWidgetFactory), so the plug-ins show real controls
// without linking any toolkit themselves.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pdeframework/controls/control.h"

namespace qv {

// One <object> of an interface file, as read.
struct InterfaceObject {
  std::string className;
  std::string id;                                 // "" when the object has none
  std::map<std::string, std::string> properties;  // <property name="...">value</property>
  // A pop-up's <items>: each item's id (its represented string) and title.
  std::vector<std::pair<std::optional<std::string>, std::string>> items;
  std::vector<std::string> handlers;      // the handlers of its <signal>s
  std::vector<InterfaceObject> children;  // the objects of its <child> elements
};

// The kind of control an object of a class becomes: GtkComboBoxText a pop-up
// button, GtkCheckButton a check box, GtkEntry an entry field (a secure one
// with "visibility" False), GtkLabel a static text, anything else a view.
ControlKind InterfaceObjectKind(const InterfaceObject& object);

// A GtkBuilder boolean: true, yes, t, y or 1, in any letter case.
bool InterfaceBoolean(std::string_view text);

class WidgetFactory {
 public:
  virtual ~WidgetFactory() = default;

  // Makes the widgets of the interface file at `path`, whose top-level
  // objects are `objects`: one control per object, in order, of the kind
  // InterfaceObjectKind gives, each view holding the controls of its object's
  // children in order (the children of other objects are not made). Every
  // property the file gives is applied, "sensitive" and "visible" included.
  // Empty, with a log line, when the widgets cannot be made.
  virtual std::vector<std::unique_ptr<Control>> makeWidgets(
      const std::string& path, const std::vector<InterfaceObject>& objects) = 0;
};

// The platform's own widgets, with no display behind them.
class HeadlessWidgetFactory final : public WidgetFactory {
 public:
  std::vector<std::unique_ptr<Control>> makeWidgets(
      const std::string& path, const std::vector<InterfaceObject>& objects) override;
};

}  // namespace qv
