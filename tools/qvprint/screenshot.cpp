// Rendering a widget to PNG.

#include "tools/qvprint/screenshot.h"

#include "pdeframework/controls/gtk/gobject-ref.h"

namespace qv::qvprint {

namespace {

struct RenderNodeUnref {
  void operator()(GskRenderNode* node) const { gsk_render_node_unref(node); }
};

}  // namespace

// Snapshot, render, save.
std::string SaveWidgetPNG(GtkWidget* widget, const std::string& path) {
  // 1. The widget's drawing as a render node.
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  GtkNative* native = gtk_widget_get_native(widget);
  GskRenderer* renderer = native != nullptr ? gtk_native_get_renderer(native) : nullptr;
  if (width <= 0 || height <= 0 || renderer == nullptr) {
    return "the window is not on screen";
  }
  const qv::GObjectRef<GdkPaintable> paintable(gtk_widget_paintable_new(widget));
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable.get(), snapshot, width, height);
  const std::unique_ptr<GskRenderNode, RenderNodeUnref> node(gtk_snapshot_free_to_node(snapshot));
  if (!node) {
    return "nothing is drawn";
  }

  // 2. The node rendered to a texture of the widget's size, then saved.
  const graphene_rect_t viewport =
      GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
  const qv::GObjectRef<GdkTexture> texture(
      gsk_renderer_render_texture(renderer, node.get(), &viewport));
  if (!texture) {
    return "the renderer made no picture";
  }
  if (!gdk_texture_save_to_png(texture.get(), path.c_str())) {
    return "cannot be written";
  }
  return {};
}

}  // namespace qv::qvprint
