// The headless widget factory: interface-file objects made into the platform's
// own widgets.

#include "pdeframework/controls/headless-check-box.h"
#include "pdeframework/controls/headless-pop-up-button.h"
#include "pdeframework/controls/headless-text-field.h"
#include "pdeframework/controls/view.h"
#include "pdeframework/controls/widget-factory.h"
#include "pdeframework/host/unicode-text.h"

namespace qv {

// The control kind of an object's class.
ControlKind InterfaceObjectKind(const InterfaceObject& object) {
  // Names must match exactly, case included. LoadInterfaceFile compares each widget's kind() with
  // this result, so the factory's widget must agree with it.
  if (object.className == "GtkComboBoxText") {
    return ControlKind::PopUpButton;
  }
  if (object.className == "GtkCheckButton") {
    return ControlKind::CheckBox;
  }
  if (object.className == "GtkEntry") {
    // Without a "visibility" property the entry is an ordinary one; any value InterfaceBoolean
    // does not accept, even an empty one, makes it secure.
    const auto visibility = object.properties.find("visibility");
    const bool secure =
        visibility != object.properties.end() && !InterfaceBoolean(visibility->second);
    return secure ? ControlKind::SecureTextField : ControlKind::TextField;
  }
  if (object.className == "GtkLabel") {
    return ControlKind::StaticText;
  }
  // An unknown class becomes a view, so the objects inside it are still made.
  return ControlKind::View;
}

// Reads a GtkBuilder boolean.
bool InterfaceBoolean(std::string_view text) {
  // Case is ignored, so "True" and "YES" count; any other text, the empty one included, is false.
  for (const char* yes : {"true", "yes", "t", "y", "1"}) {
    if (EqualIgnoringCase(text, yes)) {
      return true;
    }
  }
  return false;
}

namespace {

// Makes one object's widget and, for a view, its children's.
std::unique_ptr<Control> MakeHeadless(const InterfaceObject& object) {
  // 1. The widget of its kind, with the properties of that kind.
  auto property = [&](const char* name) -> std::optional<std::string> {
    // Keeps an absent property apart from an empty one: absent leaves the widget's default, while
    // an empty "active" is still applied.
    const auto found = object.properties.find(name);
    return found != object.properties.end() ? std::optional(found->second) : std::nullopt;
  };
  std::unique_ptr<Control> control;
  switch (const ControlKind kind = InterfaceObjectKind(object)) {
    case ControlKind::PopUpButton: {
      auto popUp = std::make_unique<HeadlessPopUpButton>(object.id);
      for (const auto& [id, title] : object.items) {
        popUp->addItemWithTitle(title);
        // The item just added is the last one. Without an id it represents nothing, and
        // indexOfItemWithRepresentedObject passes over it.
        if (id) {
          popUp->itemAtIndex(popUp->numberOfItems() - 1)->setRepresentedObject(*id);
        }
      }
      // Must follow the items, since an index out of range is ignored: with three items 2 selects
      // the last, while 3 leaves the first selected, as adding it did.
      if (property("active")) {
        popUp->setIntValue(LeadingIntValue(*property("active")));
      }
      control = std::move(popUp);
      break;
    }
    case ControlKind::CheckBox: {
      auto box = std::make_unique<HeadlessCheckBox>(object.id);
      box->setTitle(property("label").value_or(""));
      if (property("active")) {
        box->setState(InterfaceBoolean(*property("active")) ? NSOnState : NSOffState);
      }
      // Read after "active" so that it wins: with both true the box ends up mixed, not on.
      if (property("inconsistent") && InterfaceBoolean(*property("inconsistent"))) {
        box->setState(NSMixedState);
      }
      control = std::move(box);
      break;
    }
    case ControlKind::TextField:
    case ControlKind::SecureTextField: {
      auto field = std::make_unique<HeadlessTextField>(kind, object.id);
      field->setStringValue(property("text").value_or(""));
      control = std::move(field);
      break;
    }
    case ControlKind::StaticText: {
      auto label = std::make_unique<HeadlessTextField>(ControlKind::StaticText, object.id);
      label->setStringValue(property("label").value_or(""));
      control = std::move(label);
      break;
    }
    case ControlKind::View: {
      auto view = std::make_unique<View>(object.id);
      // Subviews are added in the order of the children, because Connect pairs the two lists by
      // index. Only this case descends, so objects inside other kinds get no widget.
      for (const InterfaceObject& child : object.children) {
        view->addSubview(MakeHeadless(child));
      }
      control = std::move(view);
      break;
    }
  }

  // 2. The properties every object has.
  if (property("sensitive")) {
    control->setEnabled(InterfaceBoolean(*property("sensitive")));
  }
  // The property states the opposite of hidden, hence the negation.
  if (property("visible")) {
    control->setHidden(!InterfaceBoolean(*property("visible")));
  }
  return control;
}

}  // namespace

// Makes the headless widgets of a file's objects.
std::vector<std::unique_ptr<Control>> HeadlessWidgetFactory::makeWidgets(
    const std::string& /*path*/, const std::vector<InterfaceObject>& objects) {
  std::vector<std::unique_ptr<Control>> controls;
  // One control for each object, in the same order, as Connect requires.
  for (const InterfaceObject& object : objects) {
    controls.push_back(MakeHeadless(object));
  }
  return controls;
}

}  // namespace qv
