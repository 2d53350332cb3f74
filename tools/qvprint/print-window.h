// qvprint's window: printer chooser, paper, copies, presets, one page per
// panel with the title its plug-in gives, a summary page, a status line, Print
// and Cancel. It is a thin shell over the dialog session: every choice the
// user makes in the window becomes one of the session's typed operations, and
// the panels' own controls are the plug-ins' widgets, made by the GTK widget
// factory.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/dialog-session/dialog-session.h"

namespace qv::qvprint {

// How the window's run ended.
enum class Outcome { Cancelled, Printed, PrintRefused, Failed };

class PrintWindow {
 public:
  // `autoAlerts`: alerts close themselves with their default button (scripts).
  // `notes`: what is missing (scheduler, queues, plug-ins), shown at once.
  PrintWindow(qv::session::DialogSession& session, bool autoAlerts,
              const std::vector<std::string>& notes = {});
  ~PrintWindow();
  PrintWindow(const PrintWindow&) = delete;
  PrintWindow& operator=(const PrintWindow&) = delete;

  GtkWindow* window() const { return window_; }

  // Shows the window and waits until it is drawn.
  void present();
  // Runs until the user prints, cancels or closes the window.
  Outcome runUntilDone();
  // Presses a button as the user would: "print", "cancel", or a preset's
  // "load-preset=NAME", "save-preset=NAME", "delete-preset=NAME" (the name
  // typed into the preset box first).
  void press(const std::string& button);
  // The outcome so far.
  Outcome outcome() const { return outcome_; }
  // The printer chooser's entries, in its order.
  const std::vector<std::string>& printerTitles() const { return printerTitles_; }
  // What the status line says.
  std::string status() const;
  // Whether Print submitted a job, and runs until that job has ended.
  bool jobSubmitted() const { return jobSubmitted_; }
  void waitForJob();

  // Writes one PNG per open panel page (and the summary page) into `folder`,
  // named after the panels; returns the files written, or throws
  // qv::session::HostError.
  std::vector<std::string> screenshots(const std::string& folder);

  // Lets GTK handle everything pending; with `drawn`, until the window is
  // laid out and drawn too.
  static void Settle(bool drawn = false);

  // The window's size, as the screenshots have it.
  int width() const;
  int height() const;

 private:
  void build();
  void fillPrinters();
  void fillPapers();
  void showDestination();
  void fillPresets();
  std::string presetName() const;
  void rebuildPages();
  void removePages();
  void refreshSummary();
  void setStatus(const std::string& text);
  bool act(const std::function<qv::session::StepRecord()>& operation);
  void print();
  void followJob();
  bool showJobProgress();
  void finish(Outcome outcome);

  static void OnPrinterChanged(GtkComboBox* combo, gpointer self);
  static void OnPaperChanged(GObject* papers, GParamSpec* property, gpointer self);
  static void OnPageSwitched(GtkNotebook* notebook, GtkWidget* page, guint index, gpointer self);
  static void OnPresetLoad(GtkButton* button, gpointer self);
  static void OnPresetSave(GtkButton* button, gpointer self);
  static void OnPresetDelete(GtkButton* button, gpointer self);
  static gboolean OnJobTimer(gpointer self);
  static void OnPrint(GtkButton* button, gpointer self);
  static void OnCancel(GtkButton* button, gpointer self);
  static gboolean OnCloseRequest(GtkWindow* window, gpointer self);

  qv::session::DialogSession& session_;
  GtkWindow* window_ = nullptr;  // owned by GTK's list of top-level windows
  GtkWidget* printers_ = nullptr;
  GtkWidget* papers_ = nullptr;          // a drop-down over a string list
  std::vector<std::string> paperNames_;  // the sizes papers_ lists, in its order
  GtkWidget* copies_ = nullptr;
  GtkWidget* presets_ = nullptr;  // a combo box with an entry for the name
  GtkWidget* presetLoad_ = nullptr;
  GtkWidget* presetSave_ = nullptr;
  GtkWidget* presetDelete_ = nullptr;
  GtkWidget* choices_ = nullptr;  // the grid of printer, paper, copies and presets
  GtkWidget* notebook_ = nullptr;
  GtkWidget* summary_ = nullptr;
  GtkWidget* status_ = nullptr;
  std::string notes_;    // what is missing (scheduler, queues, plug-ins)
  std::string message_;  // the status line's latest message, shown below the notes
  GtkWidget* printButton_ = nullptr;
  GtkWidget* cancelButton_ = nullptr;
  std::vector<GtkWidget*> panelPages_;  // the notebook's pages of the open panels
  std::vector<std::string> queueIds_;   // the chooser's queues, in its order
  std::vector<std::string> printerTitles_;
  bool filling_ = false;  // the window fills a chooser itself
  bool done_ = false;
  bool jobSubmitted_ = false;
  bool jobEnded_ = false;
  guint jobTimer_ = 0;  // the source that asks for the job's state
  Outcome outcome_ = Outcome::Cancelled;
};

}  // namespace qv::qvprint
