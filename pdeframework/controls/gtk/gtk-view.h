// A view on any GTK widget that holds others (a box, a grid, a frame).
#pragma once

#include "pdeframework/controls/gtk/gtk-widget-link.h"
#include "pdeframework/controls/view.h"

namespace qv {

class GtkView final : public View, public GtkWidgetLink {
 public:
  GtkView(std::string name, GtkWidget* widget);

  void setEnabled(bool enabled) override;
  void setHidden(bool hidden) override;
};

}  // namespace qv
