// Interface files into GTK widgets.

#include "pdeframework/controls/gtk/gtk-widget-factory.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string_view>

#include "pdeframework/controls/gtk/gtk-check-box.h"
#include "pdeframework/controls/gtk/gtk-pop-up-button.h"
#include "pdeframework/controls/gtk/gtk-text-field.h"
#include "pdeframework/controls/gtk/gtk-view.h"
#include "pdeframework/host/system-log.h"

namespace qv {

namespace {

// The ids given to objects the file leaves unnamed, so that each can be found.
constexpr const char* kAnonymousPrefix = "qv-anonymous-";

struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

bool IsElement(const xmlNode* node, std::string_view name) {
  return node != nullptr && node->type == XML_ELEMENT_NODE && node->name != nullptr &&
         name == reinterpret_cast<const char*>(node->name);
}

// The properties of a GtkComboBoxText that a GtkDropDown lacks. "active" and
// the <items> reach the pop-up button from the file as read.
constexpr std::string_view kComboBoxProperties[] = {
    "active",     "active-id", "button-sensitivity", "child", "entry-text-column",
    "has-entry",  "has-frame", "id-column",          "model", "popup-fixed-width",
    "popup-shown"};

// Whether an element is a <property> of a GtkComboBoxText only.
bool IsComboBoxOnly(xmlNode* node) {
  if (IsElement(node, "items")) {
    return true;
  }
  if (!IsElement(node, "property")) {
    return false;
  }
  xmlChar* name = xmlGetProp(node, reinterpret_cast<const xmlChar*>("name"));
  bool only = false;
  if (name != nullptr) {
    for (const std::string_view property : kComboBoxProperties) {
      only = only || property == reinterpret_cast<const char*>(name);
    }
  }
  xmlFree(name);
  return only;
}

// Drops the <signal>s (the platform layer connects the actions), names the
// unnamed objects in the order the platform layer reads them, and makes each
// pop-up a GtkDropDown: its rows are made only for what its list shows, where
// a combo box builds a menu widget for every item at once.
void PrepareObject(xmlNode* object, int* anonymous) {
  xmlChar* className = xmlGetProp(object, reinterpret_cast<const xmlChar*>("class"));
  const bool popUp =
      className != nullptr &&
      std::string_view(reinterpret_cast<const char*>(className)) == "GtkComboBoxText";
  xmlFree(className);
  if (popUp) {
    xmlSetProp(object, reinterpret_cast<const xmlChar*>("class"),
               reinterpret_cast<const xmlChar*>("GtkDropDown"));
  }
  if (xmlHasProp(object, reinterpret_cast<const xmlChar*>("id")) == nullptr) {
    const std::string id = kAnonymousPrefix + std::to_string((*anonymous)++);
    xmlSetProp(object, reinterpret_cast<const xmlChar*>("id"),
               reinterpret_cast<const xmlChar*>(id.c_str()));
  }
  for (xmlNode* node = object->children; node != nullptr;) {
    xmlNode* next = node->next;
    if (IsElement(node, "signal") || (popUp && IsComboBoxOnly(node))) {
      xmlUnlinkNode(node);
      xmlFreeNode(node);
    } else if (IsElement(node, "child")) {
      for (xmlNode* inner = node->children; inner != nullptr; inner = inner->next) {
        if (IsElement(inner, "object")) {
          PrepareObject(inner, anonymous);
        }
      }
    }
    node = next;
  }
}

// The interface file as GtkBuilder is to read it; "" when it cannot be read.
std::string PreparedFile(const std::string& path) {
  const std::unique_ptr<xmlDoc, DocumentFree> document(xmlReadFile(
      path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
  if (root == nullptr) {
    return {};
  }
  int anonymous = 0;
  for (xmlNode* node = root->children; node != nullptr; node = node->next) {
    if (IsElement(node, "object")) {
      PrepareObject(node, &anonymous);
    }
  }
  xmlChar* text = nullptr;
  int size = 0;
  xmlDocDumpMemory(document.get(), &text, &size);
  std::string prepared(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
  xmlFree(text);
  return prepared;
}

// What wrapping the builder's objects needs.
struct Wrapping {
  GtkBuilder* builder = nullptr;
  std::shared_ptr<MnemonicLetters> letters;
  int anonymous = 0;
  std::vector<GtkTextField*> labels;
};

// Wraps one object and the objects of its children; null when the builder's
// object is missing or of another kind than the file says.
std::unique_ptr<Control> Wrap(const InterfaceObject& object, Wrapping* wrapping) {
  const std::string id =
      object.id.empty() ? kAnonymousPrefix + std::to_string(wrapping->anonymous++) : object.id;
  GObject* built = gtk_builder_get_object(wrapping->builder, id.c_str());
  if (built == nullptr || !GTK_IS_WIDGET(built)) {
    NSLog("interface file: object %s is not a widget", id.c_str());
    return nullptr;
  }
  switch (InterfaceObjectKind(object)) {
    case ControlKind::PopUpButton:
      if (GTK_IS_DROP_DOWN(built)) {
        const auto active = object.properties.find("active");
        return std::make_unique<GtkPopUpButton>(
            object.id, GTK_DROP_DOWN(built), object.items,
            active != object.properties.end() ? LeadingIntValue(active->second) : -1);
      }
      break;
    case ControlKind::CheckBox:
      if (GTK_IS_CHECK_BUTTON(built)) {
        return std::make_unique<GtkCheckBox>(object.id, GTK_CHECK_BUTTON(built), wrapping->letters);
      }
      break;
    case ControlKind::TextField:
    case ControlKind::SecureTextField:
      if (GTK_IS_ENTRY(built)) {
        return std::make_unique<GtkTextField>(
            object.id, GTK_ENTRY(built),
            InterfaceObjectKind(object) == ControlKind::SecureTextField);
      }
      break;
    case ControlKind::StaticText:
      if (GTK_IS_LABEL(built)) {
        auto label = std::make_unique<GtkTextField>(object.id, GTK_LABEL(built), wrapping->letters);
        wrapping->labels.push_back(label.get());
        return label;
      }
      break;
    case ControlKind::View: {
      auto view = std::make_unique<GtkView>(object.id, GTK_WIDGET(built));
      for (const InterfaceObject& child : object.children) {
        std::unique_ptr<Control> control = Wrap(child, wrapping);
        if (!control) {
          return nullptr;
        }
        view->addSubview(std::move(control));
      }
      return view;
    }
  }
  NSLog("interface file: object %s is not a %s", id.c_str(), object.className.c_str());
  return nullptr;
}

// Whether a widget is one a label can lead to.
bool IsLabelTarget(GtkWidget* widget) {
  return widget != nullptr && (GTK_IS_DROP_DOWN(widget) || GTK_IS_ENTRY(widget) ||
                               GTK_IS_CHECK_BUTTON(widget) || GTK_IS_SPIN_BUTTON(widget));
}

// The control a label stands beside: in a grid, the next cell of its row;
// elsewhere its next sibling.
GtkWidget* ControlBeside(GtkWidget* label) {
  GtkWidget* parent = gtk_widget_get_parent(label);
  if (parent != nullptr && GTK_IS_GRID(parent)) {
    int column = 0;
    int row = 0;
    int width = 1;
    gtk_grid_query_child(GTK_GRID(parent), label, &column, &row, &width, nullptr);
    return gtk_grid_get_child_at(GTK_GRID(parent), column + width, row);
  }
  return gtk_widget_get_next_sibling(label);
}

}  // namespace

// Loads a file into GTK widgets.
std::vector<std::unique_ptr<Control>> GtkWidgetFactory::makeWidgets(
    const std::string& path, const std::vector<InterfaceObject>& objects) {
  // 1. The builder's widgets, from the file without its handlers.
  const std::string prepared = PreparedFile(path);
  const GObjectRef<GtkBuilder> builder(gtk_builder_new());
  GError* error = nullptr;
  if (prepared.empty() ||
      !gtk_builder_add_from_string(builder.get(), prepared.c_str(),
                                   static_cast<gssize>(prepared.size()), &error)) {
    NSLog("interface file %s: GtkBuilder cannot load it: %s", path.c_str(),
          error != nullptr ? error->message : "not readable");
    g_clear_error(&error);
    return {};
  }

  // 2. Our controls around them; each keeps its widget alive past the builder.
  Wrapping wrapping;
  wrapping.builder = builder.get();
  wrapping.letters = std::make_shared<MnemonicLetters>(reserved_);
  std::vector<std::unique_ptr<Control>> controls;
  for (const InterfaceObject& object : objects) {
    std::unique_ptr<Control> control = Wrap(object, &wrapping);
    if (!control) {
      return {};
    }
    controls.push_back(std::move(control));
  }

  // 3. Labels lead to the control beside them (unless the file ties them
  //    itself), which gives them a mnemonic and names the control.
  for (GtkTextField* field : wrapping.labels) {
    GtkLabel* label = GTK_LABEL(field->widget());
    GtkWidget* target = gtk_label_get_mnemonic_widget(label);
    if (target == nullptr) {
      target = ControlBeside(GTK_WIDGET(label));
      if (!IsLabelTarget(target)) {
        continue;
      }
      gtk_label_set_mnemonic_widget(label, target);
    }
    gtk_accessible_update_relation(GTK_ACCESSIBLE(target), GTK_ACCESSIBLE_RELATION_LABELLED_BY,
                                   label, nullptr, -1);
    field->setStringValue(field->stringValue());
  }
  return controls;
}

// The gray and black of static texts.
void GtkWidgetFactory::InstallStyle() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) {
    return;
  }
  const GObjectRef<GtkCssProvider> provider(gtk_css_provider_new());
  static constexpr const char kStyle[] =
      "label.qv-gray { color: #808080; } label.qv-black { color: #000000; }";
  gtk_css_provider_load_from_data(provider.get(), kStyle, -1);
  gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider.get()),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace qv
