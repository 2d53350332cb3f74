// qvprint's window.

#include "tools/qvprint/print-window.h"

#include <unistd.h>

#include <filesystem>

#include "pdeframework/controls/gtk/gtk-widget-link.h"
#include "pdeframework/host/platform-process.h"
#include "tools/dialog-session/presets.h"
#include "tools/dialog-session/script.h"
#include "tools/dialog-session/state-json.h"
#include "tools/qvprint/alert-dialog.h"
#include "tools/qvprint/screenshot.h"
#include "tools/qvprint/window-text.h"

namespace qv::qvprint {

namespace {

// The print-settings key CUPS reads the number of copies from.
constexpr const char* kCopiesKey = "copies";

// How often a submitted job's state is asked for.
constexpr guint kJobPollMilliseconds = 250;

// Counts drawn frames, for Settle.
gboolean CountFrame(GtkWidget* /*widget*/, GdkFrameClock* /*clock*/, gpointer frames) {
  ++*static_cast<int*>(frames);
  return G_SOURCE_CONTINUE;
}

// A label with a mnemonic tied to `target`.
GtkWidget* MnemonicLabel(const char* text, GtkWidget* target) {
  GtkWidget* label = gtk_label_new_with_mnemonic(text);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), target);
  gtk_label_set_xalign(GTK_LABEL(label), 1);
  return label;
}

}  // namespace

PrintWindow::PrintWindow(qv::session::DialogSession& session, bool autoAlerts,
                         const std::vector<std::string>& notes)
    : session_(session) {
  build();
  qv::PlatformProcess::current().setAlertPresenter([this, autoAlerts](const qv::Alert& alert) {
    return RunAlertDialog(window_, alert, autoAlerts);
  });
  session_.setPanelsObserver([this](bool opened) {
    if (opened) {
      rebuildPages();
      showDestination();
    } else {
      removePages();
    }
  });
  rebuildPages();
  fillPrinters();
  fillPapers();
  fillPresets();
  for (const std::string& note : notes) {
    notes_ += (notes_.empty() ? "" : "\n") + note;
  }
  for (const std::string& missing : session_.missingPanels()) {
    notes_ += (notes_.empty() ? "" : "\n") + missing;
  }
  setStatus(message_);
}

PrintWindow::~PrintWindow() {
  if (jobTimer_ != 0) {
    g_source_remove(jobTimer_);
  }
  session_.setPanelsObserver(nullptr);
  qv::PlatformProcess::current().setAlertPresenter(nullptr);
  removePages();
  gtk_window_destroy(window_);
}

// The window's widgets.
void PrintWindow::build() {
  // 1. The window, a column of choices, the pages and the buttons.
  window_ = GTK_WINDOW(gtk_window_new());
  gtk_window_set_title(window_, Text("Print"));
  gtk_window_set_default_size(window_, 620, 560);
  g_signal_connect(window_, "close-request", G_CALLBACK(OnCloseRequest), this);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_margin_top(column, 12);
  gtk_widget_set_margin_bottom(column, 12);
  gtk_widget_set_margin_start(column, 12);
  gtk_widget_set_margin_end(column, 12);
  gtk_window_set_child(window_, column);

  // 2. Printer, paper and copies, each with a label naming it.
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  printers_ = gtk_combo_box_text_new();
  gtk_widget_set_hexpand(printers_, TRUE);
  // A drop-down makes rows only for what its list shows: a printer's PPD may
  // name tens of thousands of sizes.
  papers_ = gtk_drop_down_new_from_strings(nullptr);
  copies_ = gtk_spin_button_new_with_range(1, 999, 1);
  gtk_widget_set_halign(copies_, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(grid), MnemonicLabel(Text("_Printer:"), printers_), 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), printers_, 1, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), MnemonicLabel(Text("Paper _size:"), papers_), 0, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), papers_, 1, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), MnemonicLabel(Text("_Copies:"), copies_), 0, 2, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), copies_, 1, 2, 1, 1);

  // 3. Presets: a name, typed or chosen among the stored ones, and what to do
  // with it.
  presets_ = gtk_combo_box_text_new_with_entry();
  gtk_widget_set_hexpand(presets_, TRUE);
  GtkWidget* presetRow = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  presetLoad_ = gtk_button_new_with_label(Text("Load"));
  presetSave_ = gtk_button_new_with_label(Text("Save"));
  presetDelete_ = gtk_button_new_with_label(Text("Delete"));
  gtk_box_append(GTK_BOX(presetRow), presets_);
  for (GtkWidget* button : {presetLoad_, presetSave_, presetDelete_}) {
    gtk_box_append(GTK_BOX(presetRow), button);
  }
  gtk_grid_attach(GTK_GRID(grid), MnemonicLabel(Text("Pr_eset:"), presets_), 0, 3, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), presetRow, 1, 3, 1, 1);
  g_signal_connect(presetLoad_, "clicked", G_CALLBACK(OnPresetLoad), this);
  g_signal_connect(presetSave_, "clicked", G_CALLBACK(OnPresetSave), this);
  g_signal_connect(presetDelete_, "clicked", G_CALLBACK(OnPresetDelete), this);
  choices_ = grid;
  gtk_box_append(GTK_BOX(column), grid);
  g_signal_connect(printers_, "changed", G_CALLBACK(OnPrinterChanged), this);
  g_signal_connect(papers_, "notify::selected", G_CALLBACK(OnPaperChanged), this);

  // 4. The panels' pages and the summary page.
  notebook_ = gtk_notebook_new();
  gtk_widget_set_vexpand(notebook_, TRUE);
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook_), TRUE);
  summary_ = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(summary_), 4);
  gtk_grid_set_column_spacing(GTK_GRID(summary_), 12);
  gtk_widget_set_margin_top(summary_, 12);
  gtk_widget_set_margin_start(summary_, 12);
  gtk_widget_set_margin_end(summary_, 12);
  GtkWidget* scrolled = gtk_scrolled_window_new();
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), summary_);
  gtk_notebook_append_page(GTK_NOTEBOOK(notebook_), scrolled, gtk_label_new(Text("Summary")));
  g_signal_connect(notebook_, "switch-page", G_CALLBACK(OnPageSwitched), this);
  gtk_box_append(GTK_BOX(column), notebook_);

  // 5. What the dialog has to say, then Cancel and Print.
  status_ = gtk_label_new("");
  gtk_label_set_wrap(GTK_LABEL(status_), TRUE);
  gtk_label_set_xalign(GTK_LABEL(status_), 0);
  gtk_accessible_update_property(GTK_ACCESSIBLE(status_), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 Text("Status"), -1);
  gtk_box_append(GTK_BOX(column), status_);
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(buttons, GTK_ALIGN_END);
  cancelButton_ = gtk_button_new_with_mnemonic(Text("Ca_ncel"));
  printButton_ = gtk_button_new_with_mnemonic(Text("P_rint"));
  gtk_widget_add_css_class(printButton_, "suggested-action");
  g_signal_connect(cancelButton_, "clicked", G_CALLBACK(OnCancel), this);
  g_signal_connect(printButton_, "clicked", G_CALLBACK(OnPrint), this);
  gtk_box_append(GTK_BOX(buttons), cancelButton_);
  gtk_box_append(GTK_BOX(buttons), printButton_);
  gtk_box_append(GTK_BOX(column), buttons);
  gtk_window_set_default_widget(window_, printButton_);
}

// The scheduler's queues, the default first, each with its make and model;
// without a scheduler, the dialog's own queue id.
void PrintWindow::fillPrinters() {
  filling_ = true;
  gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(printers_));
  queueIds_.clear();
  printerTitles_.clear();
  std::vector<qv::session::Destination> listed;
  if (session_.printsToQueue()) {
    try {
      listed = session_.destinations();
    } catch (const qv::session::HostError& error) {
      setStatus(error.what());
    }
  }
  bool current = false;
  for (const qv::session::Destination& destination : listed) {
    current = current || destination.name == session_.queueId();
  }
  if (!current) {
    listed.insert(listed.begin(), qv::session::Destination{session_.queueId(), "", "", false});
  }
  for (const qv::session::Destination& destination : listed) {
    const std::string title = destination.makeAndModel.empty()
                                  ? destination.name
                                  : destination.name + " \u2014 " + destination.makeAndModel;
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(printers_), title.c_str());
    if (destination.name == session_.queueId()) {
      gtk_combo_box_set_active(GTK_COMBO_BOX(printers_), static_cast<int>(queueIds_.size()));
    }
    queueIds_.push_back(destination.name);
    printerTitles_.push_back(title);
  }
  filling_ = false;
}

// The chooser and the paper sizes follow the session's destination, also
// when a script's step changed it.
void PrintWindow::showDestination() {
  if (queueIds_.empty()) {
    return;  // the window is still being made
  }
  filling_ = true;
  for (std::size_t i = 0; i < queueIds_.size(); ++i) {
    if (queueIds_[i] == session_.queueId()) {
      gtk_combo_box_set_active(GTK_COMBO_BOX(printers_), static_cast<int>(i));
    }
  }
  filling_ = false;
  fillPapers();
}

// The destination PPD's paper sizes, the document's selected, put into the
// list in one splice.
void PrintWindow::fillPapers() {
  filling_ = true;
  paperNames_.clear();
  ppd_file_t* ppd = session_.ppd();
  for (int i = 0; ppd != nullptr && i < ppd->num_sizes; ++i) {
    const ppd_size_t& size = ppd->sizes[i];
    if (std::string(size.name) != "Custom") {
      paperNames_.emplace_back(size.name);
    }
  }
  std::vector<const char*> names;
  guint selected = GTK_INVALID_LIST_POSITION;
  for (const std::string& name : paperNames_) {
    if (name == session_.paperName() && selected == GTK_INVALID_LIST_POSITION) {
      selected = static_cast<guint>(names.size());
    }
    names.push_back(name.c_str());
  }
  names.push_back(nullptr);
  GListModel* list = gtk_drop_down_get_model(GTK_DROP_DOWN(papers_));
  gtk_string_list_splice(GTK_STRING_LIST(list), 0, g_list_model_get_n_items(list), names.data());
  gtk_drop_down_set_selected(GTK_DROP_DOWN(papers_), selected);
  filling_ = false;
}

// The stored presets' names; the name typed stays.
void PrintWindow::fillPresets() {
  const std::string typed = presetName();
  gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(presets_));
  try {
    for (const std::string& name : session_.presetNames()) {
      gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(presets_), name.c_str());
    }
  } catch (const qv::session::HostError& error) {
    setStatus(error.what());
  }
  GtkWidget* entry = gtk_combo_box_get_child(GTK_COMBO_BOX(presets_));
  gtk_editable_set_text(GTK_EDITABLE(entry), typed.c_str());
}

// The preset name in the box.
std::string PrintWindow::presetName() const {
  GtkWidget* entry = gtk_combo_box_get_child(GTK_COMBO_BOX(presets_));
  return gtk_editable_get_text(GTK_EDITABLE(entry));
}

// One page per open panel, titled as the plug-in says, before the summary.
void PrintWindow::rebuildPages() {
  removePages();
  int index = 0;
  for (const qv::session::DialogSession::OpenPanel& open : session_.openPanels()) {
    GtkWidget* view = qv::GtkWidgetOf(open.panel->panelView());
    if (view == nullptr) {
      continue;
    }
    GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_margin_top(page, 12);
    gtk_widget_set_margin_bottom(page, 12);
    gtk_widget_set_margin_start(page, 12);
    gtk_widget_set_margin_end(page, 12);
    if (GtkWidget* parent = gtk_widget_get_parent(view)) {
      gtk_box_remove(GTK_BOX(parent), view);
    }
    gtk_box_append(GTK_BOX(page), view);
    g_object_set_data_full(G_OBJECT(page), "qv-panel-name", g_strdup(open.name.c_str()), g_free);
    gtk_notebook_insert_page(GTK_NOTEBOOK(notebook_), page,
                             gtk_label_new(open.panel->panelName().c_str()), index++);
    panelPages_.push_back(page);
  }
  gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook_), 0);
}

// Takes the panels' pages out (their widgets stay with the panels).
void PrintWindow::removePages() {
  for (GtkWidget* page : panelPages_) {
    const int index = gtk_notebook_page_num(GTK_NOTEBOOK(notebook_), page);
    if (GtkWidget* view = gtk_widget_get_first_child(page)) {
      gtk_box_remove(GTK_BOX(page), view);
    }
    if (index >= 0) {
      gtk_notebook_remove_page(GTK_NOTEBOOK(notebook_), index);
    }
  }
  panelPages_.clear();
}

// The summary page: every panel's summary, in its display order.
void PrintWindow::refreshSummary() {
  while (GtkWidget* child = gtk_widget_get_first_child(summary_)) {
    gtk_grid_remove(GTK_GRID(summary_), child);
  }
  int row = 0;
  for (const qv::session::DialogSession::OpenPanel& open : session_.openPanels()) {
    GtkWidget* heading = gtk_label_new(open.panel->panelName().c_str());
    gtk_widget_add_css_class(heading, "heading");
    gtk_label_set_xalign(GTK_LABEL(heading), 0);
    gtk_grid_attach(GTK_GRID(summary_), heading, 0, row++, 2, 1);
    const qv::session::Json summary = qv::session::SummaryToJson(open.panel->summaryInfo());
    if (!summary["order"].is_array()) {
      continue;
    }
    for (const qv::session::Json& title : summary["order"]) {
      const qv::session::Json& value = summary["entries"][title.get<std::string>()];
      GtkWidget* name = gtk_label_new(title.get<std::string>().c_str());
      gtk_label_set_xalign(GTK_LABEL(name), 1);
      GtkWidget* shown = gtk_label_new(value.is_string() ? value.get<std::string>().c_str() : "");
      gtk_label_set_xalign(GTK_LABEL(shown), 0);
      gtk_label_set_selectable(GTK_LABEL(shown), TRUE);
      gtk_grid_attach(GTK_GRID(summary_), name, 0, row, 1, 1);
      gtk_grid_attach(GTK_GRID(summary_), shown, 1, row++, 1, 1);
    }
  }
}

// Shows a line of status.
// What is missing stays above it.
void PrintWindow::setStatus(const std::string& text) {
  message_ = text;
  const std::string shown = notes_ + (notes_.empty() || text.empty() ? "" : "\n") + text;
  gtk_label_set_text(GTK_LABEL(status_), shown.c_str());
}

std::string PrintWindow::status() const {
  return gtk_label_get_text(GTK_LABEL(status_));
}

// Runs one of the session's operations for a choice made in the window;
// false, with the error shown, when it failed.
bool PrintWindow::act(const std::function<qv::session::StepRecord()>& operation) {
  try {
    setStatus(operation().reason);
  } catch (const std::exception& error) {
    setStatus(error.what());
    return false;
  }
  return true;
}

// Print: copies into the settings, then the panels' print-time checks and
// the submission. A refusal or a job that could not be submitted keeps the
// window open as it was; a submitted job is followed in the status line.
void PrintWindow::print() {
  // 1. The copies.
  const int copies = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(copies_));
  if (copies != 1) {
    session_.printSettings()->set(kCopiesKey, std::to_string(copies));
  } else {
    session_.printSettings()->remove(qv::Value(kCopiesKey));
  }

  // 2. The print step, as qvdialog's: checks, job options, submission.
  const qv::session::Json before =
      session_.job() ? (*session_.job())["id"] : qv::session::Json(nullptr);
  qv::session::StepRecord printed;
  try {
    printed = session_.print("Print button");
  } catch (const std::exception& error) {
    outcome_ = Outcome::Failed;
    setStatus(error.what());
    return;
  }
  if (session_.printRefused()) {
    outcome_ = Outcome::PrintRefused;
    setStatus(Text("Printing was refused: {}", {printed.reason}));
    return;
  }

  // 3. A job to follow, or the job options given out and the dialog done.
  outcome_ = Outcome::Printed;
  if (session_.job() && (*session_.job())["id"] != before) {
    followJob();
    return;
  }
  setStatus(printed.reason.empty() ? Text("Printed.") : printed.reason);
  finish(Outcome::Printed);
}

// After a submission: the choices can no longer change the job, Cancel
// becomes Close (the job stays), and the job's state shows until it ends.
void PrintWindow::followJob() {
  jobSubmitted_ = true;
  for (GtkWidget* widget : {choices_, notebook_, printButton_}) {
    gtk_widget_set_sensitive(widget, FALSE);
  }
  gtk_button_set_label(GTK_BUTTON(cancelButton_), Text("Close"));
  if (showJobProgress()) {
    jobTimer_ = g_timeout_add(kJobPollMilliseconds, OnJobTimer, this);
  }
}

// Shows where the job is; false once it has ended (or cannot be asked).
bool PrintWindow::showJobProgress() {
  const qv::session::Json& job = *session_.job();
  const std::string name = Text(
      "Job {}", {job["queue"].get<std::string>() + "-" + std::to_string(job["id"].get<int>())});
  qv::session::JobOutcome outcome;
  try {
    outcome = session_.queryJob();
  } catch (const qv::session::HostError& error) {
    jobEnded_ = true;
    outcome_ = Outcome::Failed;
    setStatus(name + ": " + error.what());
    return false;
  }
  setStatus(name + ": " + outcome.state +
            (outcome.message.empty() ? "" : " \u2014 " + outcome.message));
  if (outcome.ended) {
    jobEnded_ = true;
    if (!outcome.completed) {
      outcome_ = Outcome::Failed;
    }
  }
  return !outcome.ended;
}

// Runs the window until the submitted job has ended.
void PrintWindow::waitForJob() {
  while (jobSubmitted_ && !jobEnded_) {
    g_main_context_iteration(nullptr, TRUE);
  }
}

// Ends the run.
void PrintWindow::finish(Outcome outcome) {
  outcome_ = outcome;
  done_ = true;
}

// Shows the window and waits until it is drawn.
void PrintWindow::present() {
  gtk_window_present(window_);
  Settle(true);
}

// Lets GTK handle what is pending, and with `drawn` also lay out and draw: a
// few frames of the window's clock, or half a second at most.
void PrintWindow::Settle(bool drawn) {
  if (!drawn) {
    while (g_main_context_pending(nullptr)) {
      g_main_context_iteration(nullptr, FALSE);
    }
    return;
  }
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* any = windows != nullptr ? GTK_WIDGET(windows->data) : nullptr;
  g_list_free(windows);
  int frames = 0;
  const guint tick =
      any != nullptr ? gtk_widget_add_tick_callback(any, CountFrame, &frames, nullptr) : 0;
  const gint64 until = g_get_monotonic_time() + 500 * 1000;
  while ((frames < 2 || g_main_context_pending(nullptr)) && g_get_monotonic_time() < until) {
    g_main_context_iteration(nullptr, FALSE);
    if (!g_main_context_pending(nullptr)) {
      g_usleep(2000);
    }
  }
  if (tick != 0) {
    gtk_widget_remove_tick_callback(any, tick);
  }
}

// Runs the window.
Outcome PrintWindow::runUntilDone() {
  while (!done_) {
    g_main_context_iteration(nullptr, TRUE);
  }
  return outcome_;
}

// Presses a button through its own "clicked".
void PrintWindow::press(const std::string& button) {
  const std::size_t equals = button.find('=');
  if (equals != std::string::npos) {
    const std::string action = button.substr(0, equals);
    GtkWidget* entry = gtk_combo_box_get_child(GTK_COMBO_BOX(presets_));
    gtk_editable_set_text(GTK_EDITABLE(entry), button.substr(equals + 1).c_str());
    g_signal_emit_by_name(action == "load-preset"   ? presetLoad_
                          : action == "save-preset" ? presetSave_
                                                    : presetDelete_,
                          "clicked");
    return;
  }
  g_signal_emit_by_name(button == "print" ? printButton_ : cancelButton_, "clicked");
}

// One picture per page.
std::vector<std::string> PrintWindow::screenshots(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::vector<std::string> files;
  const int pages = gtk_notebook_get_n_pages(GTK_NOTEBOOK(notebook_));
  const int current = gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook_));
  for (int i = 0; i < pages; ++i) {
    GtkWidget* page = gtk_notebook_get_nth_page(GTK_NOTEBOOK(notebook_), i);
    const char* name = static_cast<const char*>(g_object_get_data(G_OBJECT(page), "qv-panel-name"));
    const std::string file =
        (std::filesystem::path(folder) / (std::string(name != nullptr ? name : "summary") + ".png"))
            .string();
    gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook_), i);
    Settle(true);
    const std::string failure = SaveWidgetPNG(GTK_WIDGET(window_), file);
    if (!failure.empty()) {
      throw qv::session::HostError("--screenshot " + file + ": " + failure);
    }
    files.push_back(file);
  }
  gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook_), current);
  return files;
}

int PrintWindow::width() const {
  return gtk_widget_get_width(GTK_WIDGET(window_));
}

int PrintWindow::height() const {
  return gtk_widget_get_height(GTK_WIDGET(window_));
}

// Another printer: the session's destination step, which opens the panels
// for its PPD. A queue that is gone leaves the panels as they were and is
// dropped from the list.
void PrintWindow::OnPrinterChanged(GtkComboBox* combo, gpointer self) {
  auto* window = static_cast<PrintWindow*>(self);
  const int index = gtk_combo_box_get_active(combo);
  if (window->filling_ || index < 0 || index >= static_cast<int>(window->queueIds_.size())) {
    return;
  }
  const std::string queue = window->queueIds_[static_cast<std::size_t>(index)];
  if (queue == window->session_.queueId()) {
    return;
  }
  if (!window->act([&]() { return window->session_.openDestination(queue, "window"); })) {
    const std::string failure = window->message_;
    window->fillPrinters();
    window->setStatus(failure);
  }
  window->fillPapers();
}

// Another paper: the session's paper operation, which tells the panels.
void PrintWindow::OnPaperChanged(GObject* papers, GParamSpec* /*property*/, gpointer self) {
  auto* window = static_cast<PrintWindow*>(self);
  const guint index = gtk_drop_down_get_selected(GTK_DROP_DOWN(papers));
  const char* name =
      index < window->paperNames_.size() ? window->paperNames_[index].c_str() : nullptr;
  ppd_file_t* ppd = window->session_.ppd();
  ppd_size_t* size = ppd != nullptr && name != nullptr ? ppdPageSize(ppd, name) : nullptr;
  if (window->filling_ || size == nullptr) {
    return;
  }
  qv::session::PaperSpec paper;
  paper.name = name;
  paper.width = static_cast<int>(size->width);
  paper.length = static_cast<int>(size->length);
  window->act([&]() { return window->session_.setPaper(paper, "window"); });
}

// The summary page is made afresh whenever it is shown.
void PrintWindow::OnPageSwitched(GtkNotebook* /*notebook*/, GtkWidget* page, guint /*index*/,
                                 gpointer self) {
  auto* window = static_cast<PrintWindow*>(self);
  if (g_object_get_data(G_OBJECT(page), "qv-panel-name") == nullptr) {
    window->refreshSummary();
  }
}

// Load: the preset's settings, the panels made afresh on them.
void PrintWindow::OnPresetLoad(GtkButton* /*button*/, gpointer self) {
  auto* window = static_cast<PrintWindow*>(self);
  const std::string name = window->presetName();
  try {
    window->session_.loadPresetNamed(name);
    window->setStatus(Text("Preset {} loaded.", {name}));
  } catch (const qv::session::HostError& error) {
    window->setStatus(error.what());
  }
}

// Save: the panels' values kept under the name typed.
void PrintWindow::OnPresetSave(GtkButton* /*button*/, gpointer self) {
  auto* window = static_cast<PrintWindow*>(self);
  const std::string name = window->presetName();
  if (!qv::session::IsPresetName(name)) {
    window->setStatus(Text("\"{}\" cannot name a preset (it becomes a file name).", {name}));
    return;
  }
  try {
    window->session_.storePresetAs(name);
    window->fillPresets();
    window->setStatus(Text("Saved as preset {}.", {name}));
  } catch (const qv::session::HostError& error) {
    window->setStatus(error.what());
  }
}

// Delete: the stored preset of that name.
void PrintWindow::OnPresetDelete(GtkButton* /*button*/, gpointer self) {
  auto* window = static_cast<PrintWindow*>(self);
  const std::string name = window->presetName();
  try {
    window->session_.deletePresetNamed(name);
    window->fillPresets();
    window->setStatus(Text("Preset {} deleted.", {name}));
  } catch (const qv::session::HostError& error) {
    window->setStatus(error.what());
  }
}

// Asks for the job's state again, until it has ended.
gboolean PrintWindow::OnJobTimer(gpointer self) {
  auto* window = static_cast<PrintWindow*>(self);
  if (window->showJobProgress()) {
    return G_SOURCE_CONTINUE;
  }
  window->jobTimer_ = 0;
  return G_SOURCE_REMOVE;
}

void PrintWindow::OnPrint(GtkButton* /*button*/, gpointer self) {
  static_cast<PrintWindow*>(self)->print();
}

// Cancel submits nothing; once a job was submitted it is Close, and the job
// goes on.
void PrintWindow::OnCancel(GtkButton* /*button*/, gpointer self) {
  auto* window = static_cast<PrintWindow*>(self);
  window->finish(window->jobSubmitted_ ? window->outcome_ : Outcome::Cancelled);
}

// Closing the window is Cancel (or Close).
gboolean PrintWindow::OnCloseRequest(GtkWindow* /*window*/, gpointer self) {
  OnCancel(nullptr, self);
  return TRUE;
}

}  // namespace qv::qvprint
