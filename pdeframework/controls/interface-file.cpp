// GtkBuilder interface files read with libxml2; the widgets come from the
// process's widget factory.

#include "pdeframework/controls/interface-file.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

#include "pdeframework/controls/widget-factory.h"
#include "pdeframework/host/platform-process.h"
#include "pdeframework/host/system-log.h"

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

// What the reader collects while it reads a file.
struct LoadState {
  std::string path;
  std::set<std::string> ids;
  bool failed = false;

  void fail(const std::string& reason) {
    if (!failed) {
      NSLog("interface file %s: %s", path.c_str(), reason.c_str());
    }
    failed = true;
  }
};

// Reads one <object> and everything inside it; none after a failure.
std::optional<InterfaceObject> ReadObject(xmlNode* element, int depth, LoadState* state) {
  // 1. Class and id (once in the file).
  if (depth > kMaxDepth) {
    state->fail("objects nested too deep");
    return std::nullopt;
  }
  InterfaceObject object;
  object.className = Attribute(element, "class").value_or("");
  if (object.className.empty()) {
    state->fail("an object has no class");
    return std::nullopt;
  }
  object.id = Attribute(element, "id").value_or("");

  // 2. Properties, signal handlers, a pop-up's items and the objects inside.
  for (xmlNode* node = element->children; node != nullptr; node = node->next) {
    const std::string_view name = ElementName(node);
    if (name == "property") {
      if (const std::optional<std::string> property = Attribute(node, "name")) {
        object.properties[*property] = Content(node);
      }
    } else if (name == "signal") {
      if (const std::optional<std::string> handler = Attribute(node, "handler")) {
        object.handlers.push_back(*handler);
      }
    } else if (name == "items") {
      for (xmlNode* item = node->children; item != nullptr; item = item->next) {
        if (ElementName(item) == "item") {
          object.items.emplace_back(Attribute(item, "id"), Content(item));
        }
      }
    } else if (name == "child") {
      for (xmlNode* inner = node->children; inner != nullptr; inner = inner->next) {
        if (ElementName(inner) == "object") {
          std::optional<InterfaceObject> child = ReadObject(inner, depth + 1, state);
          if (!child) {
            return std::nullopt;
          }
          object.children.push_back(std::move(*child));
        }
      }
    }
  }
  if (!object.id.empty() && !state->ids.insert(object.id).second) {
    state->fail("two objects have the id " + object.id);
    return std::nullopt;
  }
  return object;
}

// Walks the objects and the controls made of them side by side, connecting
// each named control to the owner's field and each handler to its action.
// False when the controls do not match the objects.
bool Connect(const std::vector<InterfaceObject>& objects,
             const std::vector<std::unique_ptr<Control>>& controls, NibOwner& owner,
             const std::string& path) {
  if (objects.size() != controls.size()) {
    return false;
  }
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const InterfaceObject& object = objects[i];
    Control* control = controls[i].get();
    if (control == nullptr || control->kind() != InterfaceObjectKind(object)) {
      return false;
    }
    if (control->kind() == ControlKind::View &&
        !Connect(object.children, static_cast<View*>(control)->subviews(), owner, path)) {
      return false;
    }
    if (!object.id.empty()) {
      owner.connectOutlet(object.id, *control);
    }
    for (const std::string& handler : object.handlers) {
      ControlAction action = owner.actionNamed(handler);
      if (!action) {
        NSLog("interface file %s: the owner has no handler %s", path.c_str(), handler.c_str());
        continue;
      }
      control->setAction(std::move(action));
    }
  }
  return true;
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

  // 2. Read every top-level object; any failure drops them all.
  std::vector<InterfaceObject> objects;
  for (xmlNode* node = root->children; node != nullptr; node = node->next) {
    if (ElementName(node) != "object") {
      continue;
    }
    std::optional<InterfaceObject> object = ReadObject(node, 1, &state);
    if (!object) {
      return false;
    }
    objects.push_back(std::move(*object));
  }

  // 3. The widgets, made by the process's factory.
  std::vector<std::unique_ptr<Control>> controls =
      PlatformProcess::current().widgetFactory().makeWidgets(path, objects);
  if (controls.empty() && !objects.empty()) {
    state.fail("its widgets cannot be made");
    return false;
  }

  // 4. Connect the fields and the actions, in document order.
  if (!Connect(objects, controls, owner, path)) {
    state.fail("the widgets made do not match its objects");
    return false;
  }

  // 5. The owner keeps the objects.
  owner.adoptTopLevelObjects(std::move(controls));
  return true;
}

}  // namespace qv
