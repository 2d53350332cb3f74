// GtkBuilder interface files read with libxml2 into headless widgets.

#include "pdeframework/controls/interface-file.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "pdeframework/controls/headless-check-box.h"
#include "pdeframework/controls/headless-pop-up-button.h"
#include "pdeframework/controls/headless-text-field.h"
#include "pdeframework/host/system-log.h"
#include "pdeframework/host/unicode-text.h"

namespace qv {

// Connects an object to the field of its name.
bool OutletTable::connect(std::string_view name, Control& object) const {
  for (const Outlet& outlet : outlets_) {
    if (outlet.name != name) {
      continue;
    }
    if (!outlet.fits(object.kind())) {
      NSLog("interface file: object %s is a %s, which its field cannot hold",
            std::string(name).c_str(), ControlKindName(object.kind()));
      return false;
    }
    outlet.assign(object);
    return true;
  }
  return false;
}

namespace {

constexpr int kMaxDepth = 64;

struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

// The name of an element, or "" for other nodes.
std::string_view ElementName(const xmlNode* node) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE || node->name == nullptr) {
    return {};
  }
  return reinterpret_cast<const char*>(node->name);
}

// An attribute's value, or none.
std::optional<std::string> Attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) {
    return std::nullopt;
  }
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// The text inside an element.
std::string Content(xmlNode* node) {
  xmlChar* value = xmlNodeGetContent(node);
  if (value == nullptr) {
    return {};
  }
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// A GtkBuilder boolean: true, yes, t, y or 1, in any letter case.
bool BooleanValue(std::string_view text) {
  for (const char* yes : {"true", "yes", "t", "y", "1"}) {
    if (EqualIgnoringCase(text, yes)) {
      return true;
    }
  }
  return false;
}

// What the reader collects before anything is handed to the owner.
struct LoadState {
  std::string path;
  std::map<std::string, Control*> byId;
  std::vector<std::pair<Control*, std::string>> handlers;
  bool failed = false;

  void fail(const std::string& reason) {
    if (!failed) {
      NSLog("interface file %s: %s", path.c_str(), reason.c_str());
    }
    failed = true;
  }
};

std::unique_ptr<Control> BuildObject(xmlNode* element, int depth, LoadState* state);

// Makes the widget of a class, given the object's properties.
std::unique_ptr<Control> MakeWidget(const std::string& className, const std::string& id,
                                    const std::map<std::string, std::string>& properties) {
  auto property = [&](const char* name) -> std::optional<std::string> {
    const auto found = properties.find(name);
    return found != properties.end() ? std::optional(found->second) : std::nullopt;
  };
  if (className == "GtkComboBoxText") {
    return std::make_unique<HeadlessPopUpButton>(id);
  }
  if (className == "GtkCheckButton") {
    auto box = std::make_unique<HeadlessCheckBox>(id);
    box->setTitle(property("label").value_or(""));
    if (property("active")) {
      box->setState(BooleanValue(*property("active")) ? NSOnState : NSOffState);
    }
    if (property("inconsistent") && BooleanValue(*property("inconsistent"))) {
      box->setState(NSMixedState);
    }
    return box;
  }
  if (className == "GtkEntry") {
    const bool secure = property("visibility") && !BooleanValue(*property("visibility"));
    auto field = std::make_unique<HeadlessTextField>(
        secure ? ControlKind::SecureTextField : ControlKind::TextField, id);
    field->setStringValue(property("text").value_or(""));
    return field;
  }
  if (className == "GtkLabel") {
    auto label = std::make_unique<HeadlessTextField>(ControlKind::StaticText, id);
    label->setStringValue(property("label").value_or(""));
    return label;
  }
  return std::make_unique<View>(id);
}

// Fills a pop-up from its <items> element.
void AddItems(xmlNode* items, HeadlessPopUpButton* popUp) {
  for (xmlNode* item = items->children; item != nullptr; item = item->next) {
    if (ElementName(item) != "item") {
      continue;
    }
    popUp->addItemWithTitle(Content(item));
    if (const std::optional<std::string> id = Attribute(item, "id")) {
      popUp->itemAtIndex(popUp->numberOfItems() - 1)->setRepresentedObject(*id);
    }
  }
}

// Builds one <object> and everything inside it; null after a failure.
std::unique_ptr<Control> BuildObject(xmlNode* element, int depth, LoadState* state) {
  // 1. Class and id.
  if (depth > kMaxDepth) {
    state->fail("objects nested too deep");
    return nullptr;
  }
  const std::optional<std::string> className = Attribute(element, "class");
  if (!className || className->empty()) {
    state->fail("an object has no class");
    return nullptr;
  }
  const std::string id = Attribute(element, "id").value_or("");

  // 2. Properties and signal handlers.
  std::map<std::string, std::string> properties;
  std::vector<std::string> handlers;
  for (xmlNode* node = element->children; node != nullptr; node = node->next) {
    if (ElementName(node) == "property") {
      if (const std::optional<std::string> name = Attribute(node, "name")) {
        properties[*name] = Content(node);
      }
    } else if (ElementName(node) == "signal") {
      if (const std::optional<std::string> handler = Attribute(node, "handler")) {
        handlers.push_back(*handler);
      }
    }
  }

  // 3. The widget, with the properties every object has.
  std::unique_ptr<Control> control = MakeWidget(*className, id, properties);
  if (properties.count("sensitive") != 0) {
    control->setEnabled(BooleanValue(properties["sensitive"]));
  }
  if (properties.count("visible") != 0) {
    control->setHidden(!BooleanValue(properties["visible"]));
  }

  // 4. Items of a pop-up, then its selection; children of a view.
  for (xmlNode* node = element->children; node != nullptr; node = node->next) {
    if (ElementName(node) == "items" && control->kind() == ControlKind::PopUpButton) {
      AddItems(node, static_cast<HeadlessPopUpButton*>(control.get()));
    } else if (ElementName(node) == "child" && control->kind() == ControlKind::View) {
      for (xmlNode* inner = node->children; inner != nullptr; inner = inner->next) {
        if (ElementName(inner) == "object") {
          std::unique_ptr<Control> child = BuildObject(inner, depth + 1, state);
          if (!child) {
            return nullptr;
          }
          static_cast<View*>(control.get())->addSubview(std::move(child));
        }
      }
    }
  }
  if (control->kind() == ControlKind::PopUpButton && properties.count("active") != 0) {
    control->setIntValue(LeadingIntValue(properties["active"]));
  }

  // 5. Remember the id (once) and the handlers.
  if (!id.empty()) {
    if (!state->byId.emplace(id, control.get()).second) {
      state->fail("two objects have the id " + id);
      return nullptr;
    }
  }
  for (std::string& handler : handlers) {
    state->handlers.emplace_back(control.get(), std::move(handler));
  }
  return control;
}

}  // namespace

// Loads an interface file for an owner.
bool LoadInterfaceFile(const std::string& path, NibOwner& owner) {
  LoadState state;
  state.path = path;

  // 1. Parse a readable file without network access, entity substitution or
  //    error printing.
  std::error_code status;
  if (!std::filesystem::is_regular_file(path, status)) {
    state.fail("cannot be read");
    return false;
  }
  const std::unique_ptr<xmlDoc, DocumentFree> document(xmlReadFile(
      path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!document) {
    const xmlError* error = xmlGetLastError();
    std::string reason = "cannot be read or is not well formed";
    if (error != nullptr && error->message != nullptr) {
      std::string message = error->message;
      while (!message.empty() && message.back() == '\n') {
        message.pop_back();
      }
      reason = "not well formed: line " + std::to_string(error->line) + ": " + message;
    }
    state.fail(reason);
    return false;
  }
  xmlNode* root = xmlDocGetRootElement(document.get());
  if (ElementName(root) != "interface") {
    state.fail("the root element is not <interface>");
    return false;
  }

  // 2. Build every top-level object; any failure drops them all.
  std::vector<std::unique_ptr<Control>> objects;
  for (xmlNode* node = root->children; node != nullptr; node = node->next) {
    if (ElementName(node) != "object") {
      continue;
    }
    std::unique_ptr<Control> object = BuildObject(node, 1, &state);
    if (!object) {
      return false;
    }
    objects.push_back(std::move(object));
  }

  // 3. Connect the fields and the actions.
  for (const auto& [id, control] : state.byId) {
    owner.connectOutlet(id, *control);
  }
  for (const auto& [control, handler] : state.handlers) {
    ControlAction action = owner.actionNamed(handler);
    if (!action) {
      NSLog("interface file %s: the owner has no handler %s", path.c_str(), handler.c_str());
      continue;
    }
    control->setAction(std::move(action));
  }

  // 4. The owner keeps the objects.
  owner.adoptTopLevelObjects(std::move(objects));
  return true;
}

}  // namespace qv
