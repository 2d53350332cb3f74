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
#include "tools/dialog-session/destinations.h"
#include "tools/dialog-session/job-submission.h"
#include "tools/dialog-session/options.h"
#include "tools/dialog-session/presets.h"
#include "tools/dialog-session/script.h"

namespace qv::session {

using Json = nlohmann::ordered_json;

// The PPD, a plug-in, the queue, the document or the preset could not be
// used, or a job was not submitted or did not complete (exit status 1).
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

  // Opens the document and reaches the queue (when printing to one), reads
  // the starting print settings or preset, loads the plug-ins and opens the
  // panels for the first destination. Throws UsageError (unreadable
  // settings) or HostError (document, scheduler, queue, preset, PPD or
  // plug-ins not usable).
  void start();

  // Runs one step of the step language on the typed operations below and
  // records it (a secure field's text masked). Throws UsageError for an
  // unknown field, panel or choice, HostError when a job cannot be submitted
  // or did not complete, a queue does not exist or a preset cannot be stored;
  // the record then holds the error.
  void run(const Step& step);

  // What a front end shows on its standard output: a print's result lines
  // ("request id is ...", the options for lp -o, how the job ended) and the
  // state a state step asks for. The host writes nothing itself.
  enum class Output { PrintResult, State };
  void setOutput(std::function<void(Output kind, const std::string& text)> output);

  // The typed operations: the user's gestures on the panels' controls and the
  // dialog's own actions, each recorded in the state's steps under `origin`.
  // Each returns the record (result "ok", "ignored" or "refused", with the
  // reason) and throws as run does.
  //
  // Chooses an item of a pop-up by its keyword, or by "#N" its index.
  StepRecord select(const std::string& field, const std::string& choice, const std::string& origin);
  StepRecord check(const std::string& field, bool on, const std::string& origin);
  StepRecord type(const std::string& field, const std::string& text, const std::string& origin);
  StepRecord paste(const std::string& field, const std::string& text, const std::string& origin);
  StepRecord erase(const std::string& field, long count, const std::string& origin);
  StepRecord commit(const std::string& field, const std::string& origin);
  // Panels: shown, hidden (the panel may refuse), values saved or restored,
  // summary taken.
  enum class PanelAction { Show, Hide, Save, Restore, Summary };
  StepRecord panel(PanelAction action, const std::string& name, const std::string& origin);
  StepRecord setPaper(const PaperSpec& paper, const std::string& origin);
  StepRecord openDestination(const std::string& queueId, const std::string& origin);
  // Asks every open panel; on consent submits the job or gives out the
  // options for lp -o. printRefused() then says whether a panel refused.
  StepRecord print(const std::string& origin);
  StepRecord close(const std::string& origin);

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
  // The plug-ins that could not be loaded (with skipUnloadablePanels), each
  // with why.
  const std::vector<std::string>& missingPanels() const { return missing_; }
  // The reason or message of the last step, "" when it had none.
  std::string lastStepReason() const;
  // Whether the dialog prints to a scheduler's queue (else to a PPD file's
  // queue id), and whether it has a document to submit.
  bool printsToQueue() const { return http_ != nullptr; }
  bool hasDocument() const { return options_.file.has_value(); }
  // The scheduler's queues, the default first; throws HostError.
  std::vector<Destination> destinations();
  // The last submitted job ("queue", "id", and "state" and "message" once
  // asked), if any.
  const std::optional<Json>& job() const { return job_; }
  // Asks the scheduler where the last submitted job is, and records it in the
  // job; throws HostError when there is no job or no answer.
  JobOutcome queryJob();

  // Presets chosen in a window, in the same store as --preset's.
  //
  // The stored names; throws HostError for an unsafe folder.
  std::vector<std::string> presetNames() const;
  // Replaces the print settings by the preset's (the job's name and what the
  // command line set kept) and opens the panels afresh on them.
  void loadPresetNamed(const std::string& name);
  // Lets every open panel store its values, then keeps the settings under
  // `name`. Throws HostError when a panel refuses or the preset cannot be
  // written.
  void storePresetAs(const std::string& name);
  void deletePresetNamed(const std::string& name);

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
  // Owns the document's file descriptor.
  struct Document {
    int fd = -1;
    std::string name;  // its file name, the job's default title
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document();
  };

  void openDocument();
  void connectToScheduler();
  void loadPreset();
  void storePreset(StepRecord& record);
  void mergeSettings(const qv::DictionaryRef& read);
  void loadSettings();
  void applyCommandLineSettings();
  void loadPlugIns();
  void loadPlugIn(const std::string& folder, const std::string& name);
  void switchDestination(const std::string& queueId, bool firstOne);
  void createPanels();
  void destroyPanels();
  void rehomeSettings();
  void collectAlerts();
  void endEditing(StepRecord& record);
  Found findField(const std::string& field, qv::ControlKind wanted1, qv::ControlKind wanted2,
                  const char* what);
  PlugIn& findPanel(const std::string& name);
  // Runs an action under a record and keeps the record, an error included.
  StepRecord perform(StepRecord record, const std::function<void(StepRecord&)>& action);
  // The entry field of a name; its panel is kept in entryPanel_.
  qv::TextField& findEntry(const std::string& field);
  qv::Control* reach(const std::string& field, qv::ControlKind kind, const char* what,
                     StepRecord& record);
  void select(const std::string& field, const std::string& choice, StepRecord& record);
  void check(const std::string& field, bool on, StepRecord& record);
  enum class EntryGesture { Type, Paste, Erase, Commit };
  void actOnEntry(qv::TextField& entry, const std::string& field, EntryGesture gesture,
                  const std::string& text, long count, StepRecord& record);
  void actOnPanel(PanelAction action, const std::string& name, StepRecord& record);
  void runPrint(StepRecord& record);
  void submitJob(const JobOptions& jobOptions, StepRecord& record);
  void usePaper(const PaperSpec& paper);
  void emit(Output kind, const std::string& text);
  static void Record(StepRecord& record, qv::UserActionResult result);

  Options options_;
  qv::HostCallback callback_;
  PPDHandle ppd_;
  std::string queueId_;
  std::optional<std::string> ppdPath_;  // none when the destination's PPD cannot be read
  HttpHandle http_;                     // the scheduler, when printing to a queue
  Document document_;                   // the document an accepted print submits
  std::optional<PresetStore> presets_;
  std::optional<Json> job_;               // the submitted job: queue, id, how it ended
  std::optional<std::string> lpOptions_;  // the options for lp -o, without a document
  std::vector<PlugIn> plugIns_;
  qv::LogCapture logCapture_;
  std::vector<std::string> alerts_;
  std::vector<StepRecord> steps_;
  std::optional<Json> jobOptions_;
  qv::TextField* editing_ = nullptr;  // the entry field being edited, if any
  std::string editingName_;
  std::string entryPanel_;  // the panel of the entry field last found
  bool printRefused_ = false;
  std::string paperName_;
  std::function<void(bool opened)> panelsObserver_;
  std::vector<std::string> missing_;  // plug-ins not loaded, with why
  std::function<void(Output kind, const std::string& text)> output_;
};

}  // namespace qv::session
