// The dialog session: plays the printing system and the print dialog for the
// panel plug-ins, apart from showing them. Started from a SessionConfig, it
// loads the plug-ins, opens the destination with its PPD, makes the panels
// through the plug-in protocol and acts on their controls as a user would,
// through typed operations; an accepted print submits the job or gives out its
// options. It writes nothing itself: print results and notices go to the
// output a front end sets.
//
// Its parts, each unaware of it: the plug-in set (plugin-set.h), the current
// destination (current-destination.h), the user's gestures (gestures.h), the
// print job (print-job.h), presets and settings files (presets.h,
// settings-file.h). The step language runs against it (step-runner.h) and its
// state is built from its accessors (session-state.h).
#pragma once

#include <cups/ppd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pdeframework/host/host-callback.h"
#include "pdeframework/host/system-log.h"
#include "tools/dialog-session/current-destination.h"
#include "tools/dialog-session/gestures.h"
#include "tools/dialog-session/plugin-set.h"
#include "tools/dialog-session/presets.h"
#include "tools/dialog-session/print-job.h"
#include "tools/dialog-session/session-config.h"
#include "tools/dialog-session/session-errors.h"
#include "tools/dialog-session/step-record.h"

namespace qv::session {

using Json = nlohmann::ordered_json;

class DialogSession {
 public:
  explicit DialogSession(SessionConfig config);
  ~DialogSession();
  DialogSession(const DialogSession&) = delete;
  DialogSession& operator=(const DialogSession&) = delete;

  // What the session hands a front end: a print's result lines ("request id
  // is ...", the options for lp -o, how the job ended) and notices (a new
  // preset, a panel that did not open, a setting that cannot be a job option).
  enum class Output { PrintResult, Notice };
  void setOutput(std::function<void(Output kind, const std::string& text)> output);
  // Told after new panels opened (true) and before the open ones close (false).
  void setPanelsObserver(std::function<void(bool opened)> observer);

  // Opens the document and reaches the queue (when printing to one), reads
  // the starting settings or preset, loads the plug-ins and opens the panels
  // for the first destination. Throws SettingsFileError (the settings file
  // cannot be read) or HostError (document, scheduler, queue, preset, PPD or
  // plug-ins not usable).
  void start();

  // The typed operations: the user's gestures on the panels' controls and the
  // dialog's own actions, each recorded in the steps under its source. Each
  // returns the record (result "ok", "ignored" or "refused", with the reason)
  // or throws UsageError (an unknown field, panel or choice, a text that is
  // not UTF-8) or HostError (a job not submitted or not completed, a queue
  // that does not exist, a preset that cannot be stored); the record then
  // holds the error.
  //
  // Chooses an item of a pop-up by its keyword, or by "#N" its index.
  StepRecord select(const std::string& field, const std::string& choice, const Source& source);
  StepRecord check(const std::string& field, bool on, const Source& source);
  StepRecord type(const std::string& field, const std::string& text, const Source& source);
  // Types a line `read` gives (asked with a prompt, echoed or not as the field
  // shows its text): read only once the field is known. None from `read`
  // throws UsageError.
  using LineReader =
      std::function<std::optional<std::string>(const std::string& prompt, bool echo)>;
  StepRecord input(const std::string& field, const LineReader& read, const Source& source);
  StepRecord paste(const std::string& field, const std::string& text, const Source& source);
  StepRecord erase(const std::string& field, long count, const Source& source);
  StepRecord commit(const std::string& field, const Source& source);
  // Panels: shown, hidden (the panel may refuse), values saved (and the
  // preset stored) or restored, summary taken.
  enum class PanelAction { Show, Hide, Save, Restore, Summary };
  StepRecord panel(PanelAction action, const std::string& name, const Source& source);
  StepRecord setPaper(const PaperSpec& paper, const Source& source);
  StepRecord openDestination(const std::string& queueId, const Source& source);
  // Asks every open panel; on consent submits the job or gives out the
  // options for lp -o, and stores the preset. printRefused() then says
  // whether a panel refused.
  StepRecord print(const Source& source);
  StepRecord close(const Source& source);
  // Records that the state was shown (a front end shows it, built by
  // SessionState).
  StepRecord recordState(const Source& source);
  // Records an operation that failed before it could run (its words could
  // not be read).
  void recordFailure(const Source& source, const std::string& message);

  // Presets chosen in a window, in the same store as the configuration's.
  //
  // The stored names; throws HostError for an unsafe folder.
  std::vector<std::string> presetNames() const;
  // Replaces the print settings by the preset's (the job's name and what the
  // configuration sets kept) and opens the panels afresh on them.
  void loadPresetNamed(const std::string& name);
  // Lets every open panel store its values, then keeps the settings under
  // `name`. Throws HostError when a panel refuses or the preset cannot be
  // written.
  void storePresetAs(const std::string& name);
  void deletePresetNamed(const std::string& name);

  // Writes the print settings to a property list, mode 0600. Returns how many
  // entries under keys that are not strings were left out; throws
  // SettingsFileError.
  std::size_t saveSettings(const std::string& path);
  // Asks the scheduler where the last submitted job is, and records it in the
  // job; throws HostError when there is no job or no answer.
  JobOutcome queryJob();
  // The scheduler's queues, the default first; throws HostError.
  std::vector<Destination> destinations() const { return destination_.list(); }

  // Destroys the panels, the plug-ins and their modules, then the PPD.
  void shutDown();

  // What the session is at.
  //
  // The open panels, in opening order, with their last summaries.
  struct OpenPanel {
    std::string name;
    PDEPanel* panel;
    const Json* summary;  // null until a summary was taken
  };
  std::vector<OpenPanel> openPanels() const;
  // The kind of a field's control in the open panels; none when no open
  // panel has it.
  std::optional<qv::ControlKind> fieldKind(const std::string& field) const {
    return gestures_.kindOf(field);
  }
  const std::string& queueId() const { return destination_.queueId(); }
  ppd_file_t* ppd() const { return destination_.ppd(); }
  const std::optional<std::string>& ppdPath() const { return destination_.ppdPath(); }
  // Whether the dialog prints to a scheduler's queue (else to a PPD file's
  // queue id), and whether it has a document to submit.
  bool printsToQueue() const { return destination_.toScheduler(); }
  bool hasDocument() const { return job_.hasDocument(); }
  const std::string& paperName() const { return paperName_; }
  // The live print settings.
  qv::DictionaryRef printSettings() { return callback_.settings().dictionary(); }
  // The last print's job options, the last submitted job ("queue", "id", and
  // "state" and "message" once known), the options for lp -o.
  const std::optional<Json>& jobOptions() const { return job_.options(); }
  const std::optional<Json>& job() const { return job_.job(); }
  const std::optional<std::string>& lpOptions() const { return job_.lpOptions(); }
  // Whether the last print was refused.
  bool printRefused() const { return printRefused_; }
  // The alerts the panels showed, the platform's log lines and the records of
  // every operation, in order.
  const std::vector<std::string>& alerts();
  std::vector<std::string> logMessages() const { return logCapture_.messages(); }
  const std::vector<StepRecord>& steps() const { return steps_; }
  // The reason or message of the last operation, "" when it had none.
  std::string lastStepReason() const;
  // The plug-ins that could not be loaded (with skipUnloadablePanels), each
  // with why.
  const std::vector<std::string>& missingPanels() const { return plugIns_.missing(); }

 private:
  void loadPreset();
  void storePreset(StepRecord& record);
  void mergeSettings(const qv::DictionaryRef& read);
  void loadSettings();
  void applyConfiguredSettings();
  void switchDestination(const std::string& queueId, bool firstOne);
  void createPanels();
  void destroyPanels();
  void collectAlerts();
  void usePaper(const PaperSpec& paper);
  void actOnPanel(PanelAction action, const std::string& name, StepRecord& record);
  void runPrint(StepRecord& record);
  void notice(const std::string& text);
  void emit(Output kind, const std::string& text);
  // Runs an operation under a record and keeps the record, an error included.
  StepRecord perform(const Source& source, const std::string& words,
                     const std::function<void(StepRecord&)>& action);

  SessionConfig config_;
  qv::HostCallback callback_;
  qv::LogCapture logCapture_;
  CurrentDestination destination_;
  PrintJob job_;
  std::optional<PresetStore> presets_;
  PlugInSet plugIns_;
  Gestures gestures_{plugIns_};
  std::vector<std::string> alerts_;
  std::vector<StepRecord> steps_;
  bool printRefused_ = false;
  std::string paperName_;
  std::function<void(bool opened)> panelsObserver_;
  std::function<void(Output kind, const std::string& text)> output_;
};

}  // namespace qv::session
