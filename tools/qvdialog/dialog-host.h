// The dialog host: plays the printing system and the print dialog for the
// panel plug-ins. It loads their bundles, owns the print session, settings,
// page format and the destination's PPD, makes the panels through the plug-in
// protocol and acts on their controls as a user would, through the widgets'
// user actions.
#pragma once

#include <cups/ppd.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "pdeframework/controls/control.h"
#include "pdeframework/controls/text-field.h"
#include "pdeframework/controls/user-action.h"
#include "pdeframework/host/host-callback.h"
#include "pdeframework/host/pde-plugin.h"
#include "pdeframework/host/plugin-module.h"
#include "pdeframework/host/system-log.h"
#include "tools/qvdialog/options.h"
#include "tools/qvdialog/script.h"

namespace qvdialog {

using Json = nlohmann::ordered_json;

// The PPD or a plug-in could not be loaded, or a job not submitted (exit status 1).
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What one step did.
struct StepRecord {
  std::string text;    // the step as written (secret texts masked)
  std::string origin;  // where it was written
  std::string result;  // "ok", "ignored", "refused" or "error"
  std::string reason;  // why it was ignored or refused, or the error message
  std::string panel;   // the panel the step acted on, when one
};

// The state as indented JSON text, invalid UTF-8 replaced.
std::string StateText(const Json& state);

class DialogHost {
 public:
  explicit DialogHost(Options options);
  ~DialogHost();
  DialogHost(const DialogHost&) = delete;
  DialogHost& operator=(const DialogHost&) = delete;

  // Reads the starting print settings, loads the plug-ins and opens the
  // panels for the first destination. Throws UsageError (unreadable
  // settings) or HostError (PPD or plug-ins not loaded).
  void start();

  // Runs one step and records it. Throws UsageError for an unknown field,
  // panel or choice, HostError when a job cannot be submitted; the record
  // then holds the error.
  void run(const Step& step);

  // Whether the last print step was refused.
  bool printRefused() const { return printRefused_; }

  // The state as JSON.
  Json state();

  // Writes the print settings to a property list, mode 0600; throws UsageError.
  void saveSettings(const std::string& path);

  // Destroys the panels, the plug-ins and their modules, then the PPD.
  void shutDown();

  // What a front end with a window needs.
  //
  // The open panels, in opening order.
  struct OpenPanel {
    std::string name;
    PDEPanel* panel;
  };
  std::vector<OpenPanel> openPanels() const;
  // Told after new panels opened (true) and before the open ones close (false).
  void setPanelsObserver(std::function<void(bool opened)> observer);
  const std::string& queueId() const { return queueId_; }
  // The destination's PPD, or null.
  ppd_file_t* ppd() const { return ppd_.get(); }
  const std::string& paperName() const { return paperName_; }
  // The live print settings.
  qv::DictionaryRef printSettings();
  // Whether a queue has a PPD of its own; gives one (`temporary`: a file this
  // host removes when it shuts down).
  bool hasPPDForQueue(const std::string& queueId) const;
  void setPPDForQueue(const std::string& queueId, const std::string& ppd, bool temporary);
  // The reason or message of the last step, "" when it had none.
  std::string lastStepReason() const;

 private:
  // One plug-in: its module, its principal class and the panel it made.
  // Members are destroyed panel first, module last.
  struct PlugIn {
    std::string name;
    std::unique_ptr<qv::PlugInModule> module;
    std::unique_ptr<PDEPlugIn> plugIn;
    std::unique_ptr<PDEPanel> panel;
    std::optional<Json> summary;
  };
  // A control found by its field name.
  struct Found {
    PlugIn* plugIn = nullptr;
    qv::Control* control = nullptr;
  };
  using PPDHandle = std::unique_ptr<ppd_file_t, void (*)(ppd_file_t*)>;

  void loadSettings();
  void loadPlugIns();
  void openDestination(const std::string& queueId, bool firstOne);
  void createPanels();
  void destroyPanels();
  void rehomeSettings();
  void collectAlerts();
  void endEditing(StepRecord& record);
  Found findField(const std::string& field, qv::ControlKind wanted1, qv::ControlKind wanted2,
                  const char* what);
  PlugIn& findPanel(const std::string& name);
  void runControlStep(const Step& step, StepRecord& record);
  void runPanelStep(const Step& step, StepRecord& record);
  void runPrint(StepRecord& record);
  void setPaper(const PaperSpec& paper);
  static void Record(StepRecord& record, qv::UserActionResult result);

  Options options_;
  qv::HostCallback callback_;
  PPDHandle ppd_;
  std::string queueId_;
  std::optional<std::string> ppdPath_;  // none when the destination's PPD cannot be read
  std::vector<PlugIn> plugIns_;
  qv::LogCapture logCapture_;
  std::vector<std::string> alerts_;
  std::vector<StepRecord> steps_;
  std::optional<Json> jobOptions_;
  qv::TextField* editing_ = nullptr;  // the entry field being edited, if any
  std::string editingName_;
  bool printRefused_ = false;
  std::string paperName_;
  std::function<void(bool opened)> panelsObserver_;
  std::vector<std::string> temporaryPPDs_;
};

}  // namespace qvdialog
