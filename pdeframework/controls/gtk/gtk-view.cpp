// A view on a GTK container widget.

#include "pdeframework/controls/gtk/gtk-view.h"

#include "pdeframework/controls/gtk/gtk-check-box.h"
#include "pdeframework/controls/gtk/gtk-pop-up-button.h"
#include "pdeframework/controls/gtk/gtk-text-field.h"

namespace qv {

GtkView::GtkView(std::string name, GtkWidget* widget)
    : View(std::move(name)), GtkWidgetLink(widget) {
  ReadStates(*this, widget);
}

// Disables the widget (and so everything in it) too.
void GtkView::setEnabled(bool enabled) {
  View::setEnabled(enabled);
  gtk_widget_set_sensitive(widget(), enabled);
}

// Hides the widget (and so everything in it) too.
void GtkView::setHidden(bool hidden) {
  View::setHidden(hidden);
  gtk_widget_set_visible(widget(), !hidden);
}

// The GTK widget of a control the GTK factory made.
GtkWidget* GtkWidgetOf(const Control* control) {
  const GtkWidgetLink* link = nullptr;
  if (const auto* view = dynamic_cast<const GtkView*>(control)) {
    link = view;
  } else if (const auto* popUp = dynamic_cast<const GtkPopUpButton*>(control)) {
    link = popUp;
  } else if (const auto* box = dynamic_cast<const GtkCheckBox*>(control)) {
    link = box;
  } else if (const auto* field = dynamic_cast<const GtkTextField*>(control)) {
    link = field;
  }
  return link != nullptr ? link->widget() : nullptr;
}

}  // namespace qv
