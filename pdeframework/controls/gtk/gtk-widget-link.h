// What every GTK-backed control shares: a reference to its GTK widget, and
// the enabled and hidden states passed on to it. Our control classes prefixed
// "Gtk" live in namespace qv; GTK's own types are the global C ones.
#pragma once

#include <gtk/gtk.h>

#include "pdeframework/controls/control.h"
#include "pdeframework/controls/gtk/gobject-ref.h"

namespace qv {

class GtkWidgetLink {
 public:
  // Holds a reference to `widget`; the control connects its signals with
  // itself as data, and they are disconnected when the link goes.
  explicit GtkWidgetLink(GtkWidget* widget) : widget_(RefObject(widget)) {}
  ~GtkWidgetLink() = default;
  GtkWidgetLink(const GtkWidgetLink&) = delete;
  GtkWidgetLink& operator=(const GtkWidgetLink&) = delete;

  GtkWidget* widget() const { return widget_.get(); }

 protected:
  // Reads the states GtkBuilder gave the widget into the control.
  static void ReadStates(Control& control, GtkWidget* widget) {
    control.Control::setEnabled(gtk_widget_get_sensitive(widget));
    control.Control::setHidden(!gtk_widget_get_visible(widget));
  }

 private:
  GObjectRef<GtkWidget> widget_;
};

// The GTK widget of a control made by the GTK widget factory, else null.
GtkWidget* GtkWidgetOf(const Control* control);

}  // namespace qv
