// Modal alert dialogs.

#include "tools/qvprint/alert-dialog.h"

#include <string>
#include <vector>

namespace qv::qvprint {

namespace {

// What the dialog's loop waits for.
struct AlertRun {
  // Created and released by RunAlertDialog; the callbacks only quit it.
  GMainLoop* loop = nullptr;
  int result = qv::NSAlertDefaultReturn;
  GtkWidget* defaultButton = nullptr;
};

// A button press: its code, and the loop ends.
void OnButton(GtkButton* button, gpointer data) {
  auto* run = static_cast<AlertRun*>(data);
  // The code travels as an integer packed into the button's data pointer, so one handler serves
  // every button.
  run->result = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "qv-alert-code"));
  g_main_loop_quit(run->loop);
}

// Closing the dialog is its default button.
gboolean OnClose(GtkWindow* /*window*/, gpointer data) {
  auto* run = static_cast<AlertRun*>(data);
  run->result = qv::NSAlertDefaultReturn;
  g_main_loop_quit(run->loop);
  // TRUE stops GTK's own close handling, which would destroy the window here; RunAlertDialog
  // destroys it once the loop has ended.
  return TRUE;
}

// Presses the default button once the dialog is shown.
gboolean PressDefault(gpointer data) {
  auto* run = static_cast<AlertRun*>(data);
  // Activating the button emits "clicked", so the result and the end of the loop come through
  // OnButton, as with a real press.
  gtk_widget_activate(run->defaultButton);
  return G_SOURCE_REMOVE;
}

// Mapping can happen inside gtk_window_present, before the loop runs, and a quit at that point
// would be lost when g_main_loop_run starts. The idle callback puts the press off until the loop
// is dispatching.
void OnMap(GtkWidget* /*window*/, gpointer data) {
  g_idle_add(PressDefault, data);
}

}  // namespace

// Runs one alert modally.
int RunAlertDialog(GtkWindow* parent, const qv::Alert& alert, bool autoClose) {
  // 1. The dialog: message, informative text, buttons (default at the right).
  GtkWidget* window = gtk_window_new();
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  if (parent != nullptr) {
    gtk_window_set_transient_for(GTK_WINDOW(window), parent);
  }
  gtk_window_set_title(GTK_WINDOW(window), alert.messageText().c_str());
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_margin_top(box, 18);
  gtk_widget_set_margin_bottom(box, 18);
  gtk_widget_set_margin_start(box, 18);
  gtk_widget_set_margin_end(box, 18);
  GtkWidget* message = gtk_label_new(alert.messageText().c_str());
  gtk_widget_add_css_class(message, "title-4");
  gtk_label_set_wrap(GTK_LABEL(message), TRUE);
  gtk_box_append(GTK_BOX(box), message);
  if (!alert.informativeText().empty()) {
    GtkWidget* informative = gtk_label_new(alert.informativeText().c_str());
    gtk_label_set_wrap(GTK_LABEL(informative), TRUE);
    gtk_box_append(GTK_BOX(box), informative);
  }
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(buttons, GTK_ALIGN_END);
  // Lives on the stack while the signal handlers hold its address, so this function must not
  // return before the loop has ended and the window is destroyed.
  AlertRun run;
  run.loop = g_main_loop_new(nullptr, FALSE);
  // Filled in display order, left to right: an alert with an alternate but no other button gives
  // alternate, then default.
  std::vector<std::pair<std::string, int>> labels;
  if (alert.otherButton()) {
    labels.emplace_back(*alert.otherButton(), qv::NSAlertOtherReturn);
  }
  if (alert.alternateButton()) {
    labels.emplace_back(*alert.alternateButton(), qv::NSAlertAlternateReturn);
  }
  // Added unconditionally, so the loop below always sets run.defaultButton, which the focus call
  // and PressDefault rely on.
  labels.emplace_back(alert.defaultButton(), qv::NSAlertDefaultReturn);
  for (const auto& [label, code] : labels) {
    GtkWidget* button = gtk_button_new_with_label(label.c_str());
    g_object_set_data(G_OBJECT(button), "qv-alert-code", GINT_TO_POINTER(code));
    g_signal_connect(button, "clicked", G_CALLBACK(OnButton), &run);
    gtk_box_append(GTK_BOX(buttons), button);
    if (code == qv::NSAlertDefaultReturn) {
      run.defaultButton = button;
      gtk_widget_add_css_class(button, "suggested-action");
      gtk_window_set_default_widget(GTK_WINDOW(window), button);
    }
  }
  gtk_box_append(GTK_BOX(box), buttons);
  gtk_window_set_child(GTK_WINDOW(window), box);
  g_signal_connect(window, "close-request", G_CALLBACK(OnClose), &run);
  if (autoClose) {
    g_signal_connect(window, "map", G_CALLBACK(OnMap), &run);
  }

  // 2. Shown until a button or closing ends the loop.
  gtk_window_present(GTK_WINDOW(window));
  gtk_widget_grab_focus(run.defaultButton);
  // A nested loop on the default context: the caller blocks here, yet other windows' events,
  // timers and idle callbacks still run.
  g_main_loop_run(run.loop);
  g_main_loop_unref(run.loop);
  gtk_window_destroy(GTK_WINDOW(window));
  return run.result;
}

}  // namespace qv::qvprint
