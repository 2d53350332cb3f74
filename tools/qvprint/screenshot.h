// Pictures of a widget rendered by GTK itself (no screen grab): the widget's
// snapshot rendered to a texture by its window's renderer, saved as PNG.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace qv::qvprint {

// Writes `widget` as it is now drawn to `path`, at the widget's size. Returns
// "" on success, else what went wrong.
std::string SaveWidgetPNG(GtkWidget* widget, const std::string& path);

}  // namespace qv::qvprint
