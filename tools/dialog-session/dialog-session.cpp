// The dialog session: its start, its typed operations and what it is at.

#include "tools/dialog-session/dialog-session.h"

#include <charconv>
#include <system_error>

#include "pdeframework/controls/alert.h"
#include "pdeframework/host/notification-center.h"
#include "pdeframework/host/platform-process.h"
#include "pdeframework/host/unicode-text.h"
#include "pdeframework/ppd/paper-queries.h"
#include "tools/dialog-session/settings-file.h"
#include "tools/dialog-session/state-json.h"

namespace qv::session {

namespace {

// The words of a panel action.
const char* PanelActionWord(DialogSession::PanelAction action) {
  static const char* const kWords[] = {"show", "hide", "save", "restore", "summary"};
  return kWords[static_cast<int>(action)];
}

// A number of points as the paper step reads it back: 612, 595.5, 1e+300
// (the shortest text that gives the same number, never a truncated one).
std::string PointsText(double points) {
  char text[32];
  const auto [end, failed] = std::to_chars(text, text + sizeof text, points);
  return failed == std::errc() ? std::string(text, end) : std::string("?");
}

}  // namespace

DialogSession::DialogSession(SessionConfig config) : config_(std::move(config)) {}

DialogSession::~DialogSession() {
  shutDown();
}

void DialogSession::setOutput(std::function<void(Output kind, const std::string& text)> output) {
  output_ = std::move(output);
}

void DialogSession::setPanelsObserver(std::function<void(bool opened)> observer) {
  panelsObserver_ = std::move(observer);
}

// Document, scheduler, settings, plug-ins, first destination.
void DialogSession::start() {
  // 1. What the job needs from outside, each checked before the dialog opens:
  // the document, the scheduler with its queue, the preset.
  if (config_.file) {
    job_.openDocument(*config_.file);
  }
  if (config_.printer) {
    destination_.connect();
  }
  loadPreset();

  // 2. The document's page format and what the settings say of paper and of
  // the job.
  usePaper(config_.paper);
  callback_.document().setOrientation(static_cast<PMOrientation>(config_.orientation));
  loadSettings();
  applyConfiguredSettings();

  // 3. The plug-ins, then the destination with its panels.
  plugIns_.load(config_.pluginFolder, config_.panels, config_.skipUnloadablePanels, logCapture_,
                [this](const std::string& text) { notice(text); });
  switchDestination(config_.printer ? *config_.printer : config_.queueId, true);
}

// Starts from the preset, when one is named and stored.
void DialogSession::loadPreset() {
  if (!config_.preset) {
    return;
  }
  try {
    presets_.emplace(PresetStore::DefaultFolder());
    const qv::DictionaryRef read = presets_->read(*config_.preset);
    if (!read) {
      notice("preset " + *config_.preset + " is new: " + presets_->pathOf(*config_.preset) +
             " is written after an accepted print or a save step");
      return;
    }
    mergeSettings(read);
  } catch (const PresetError& error) {
    throw HostError(error.what());
  }
}

// Stores the print settings under the preset's name (what belongs to one job
// left out), when a preset is named.
void DialogSession::storePreset(StepRecord& record) {
  if (!presets_) {
    return;
  }
  try {
    presets_->write(*config_.preset, PresetSettings(callback_.settings().dictionary()));
  } catch (const PresetError& error) {
    throw HostError(error.what());
  }
  record.reason +=
      (record.reason.empty() ? "" : "; ") + std::string("stored as preset ") + *config_.preset;
}

// Copies the entries of settings read from a file into the dialog's.
void DialogSession::mergeSettings(const qv::DictionaryRef& read) {
  const qv::DictionaryRef settings = callback_.settings().dictionary();
  for (const auto& [key, item] : read->entries()) {
    settings->set(key, item);
  }
}

// Starts from the settings file, when one is given.
void DialogSession::loadSettings() {
  if (!config_.settingsFile) {
    return;
  }
  qv::DictionaryRef read;
  try {
    read = ReadSettingsFile(*config_.settingsFile);
  } catch (const UsageError& error) {
    throw SettingsFileError(*config_.settingsFile, error.what());
  }
  mergeSettings(read);
}

// What the configuration says of paper mapping, the destination's paper and
// the job's name, over the settings read.
void DialogSession::applyConfiguredSettings() {
  const qv::DictionaryRef settings = callback_.settings().dictionary();
  if (config_.fitToPage) {
    settings->set(kQVPageToPaperMappingTypeKey,
                  qv::Value::integer(kQVPageToPaperMappingScaleToFit));
  }
  if (config_.destinationPaper) {
    settings->set(kPMPaperNameKey, *config_.destinationPaper);
  }
  const std::string title = config_.title ? *config_.title : job_.documentName();
  if (!title.empty()) {
    settings->set(kJobNameKey, title);
  }
}

// Makes a queue the current printer, with its PPD, and opens the panels.
void DialogSession::switchDestination(const std::string& queueId, bool firstOne) {
  // 1. The new destination, its PPD opened and marked as the printing
  // system's own: the queue's from the scheduler, or a PPD file.
  const auto chosen = config_.ppdForQueue.find(queueId);
  OpenedDestination opened = destination_.open(
      queueId, chosen != config_.ppdForQueue.end() ? chosen->second : config_.ppd);
  if (!opened.ppd && firstOne) {
    throw HostError(opened.failure);
  }

  // 2. The printing system switches to it, the old panels gone first (a
  // queue that cannot be reached left them as they were).
  if (!firstOne) {
    destroyPanels();
  }
  const std::string failure = opened.failure;
  callback_.session().setCurrentPrinter(qv::Printer{opened.queue});
  callback_.setPPD(opened.ppd.get());
  destination_.adopt(std::move(opened));
  if (!failure.empty()) {
    notice("destination " + destination_.queueId() + ": " + failure + "; no panel opens");
  }

  // 3. The panels for it.
  createPanels();
}

void DialogSession::createPanels() {
  plugIns_.createPanels(callback_, destination_.queueId(), destination_.ppd() != nullptr,
                        [this](const std::string& text) { notice(text); });
  collectAlerts();
  if (panelsObserver_) {
    panelsObserver_(true);
  }
}

void DialogSession::destroyPanels() {
  if (panelsObserver_) {
    panelsObserver_(false);
  }
  gestures_.forget();
  plugIns_.destroyPanels();
  collectAlerts();
}

// Panels, plug-ins and modules in that order, then the PPD.
void DialogSession::shutDown() {
  destroyPanels();
  plugIns_.shutDown(callback_);
  callback_.setPPD(nullptr);
  destination_.closePPD();
}

// Moves the alerts the platform recorded into the session's.
void DialogSession::collectAlerts() {
  for (const qv::AlertRecord& alert : qv::PlatformProcess::current().takeShownAlerts()) {
    alerts_.push_back(alert.informativeText.empty()
                          ? alert.messageText
                          : alert.messageText + "\n" + alert.informativeText);
  }
}

// Sets the document's paper.
void DialogSession::usePaper(const PaperSpec& paper) {
  paperName_ = paper.name;
  qv::PageFormat& format = callback_.document();
  format.setPaper(qv::Paper{paper.name});
  format.setUnadjustedPaperRect(PMRect{0, 0, paper.length, paper.width});
}

void DialogSession::notice(const std::string& text) {
  emit(Output::Notice, text);
}

void DialogSession::emit(Output kind, const std::string& text) {
  if (output_) {
    output_(kind, text);
  }
}

// The operation under its record; an error is recorded, then passed on.
StepRecord DialogSession::perform(const Source& source, const std::string& words,
                                  const std::function<void(StepRecord&)>& action) {
  StepRecord record;
  record.text = source.text.empty() ? words : source.text;
  record.origin = source.origin;
  try {
    action(record);
  } catch (const std::exception& error) {
    collectAlerts();
    record.result = "error";
    record.reason = error.what();
    steps_.push_back(record);
    throw;
  }
  collectAlerts();
  steps_.push_back(record);
  return record;
}

StepRecord DialogSession::recordState(const Source& source) {
  return perform(source, "state", [](StepRecord& record) { record.result = "ok"; });
}

void DialogSession::recordFailure(const Source& source, const std::string& message) {
  StepRecord record;
  record.text = source.text;
  record.origin = source.origin;
  record.result = "error";
  record.reason = message;
  collectAlerts();
  steps_.push_back(std::move(record));
}

StepRecord DialogSession::select(const std::string& field, const std::string& choice,
                                 const Source& source) {
  return perform(source, "select " + field + " " + choice,
                 [&](StepRecord& record) { gestures_.select(field, choice, record); });
}

StepRecord DialogSession::check(const std::string& field, bool on, const Source& source) {
  return perform(source, "check " + field + (on ? " on" : " off"),
                 [&](StepRecord& record) { gestures_.check(field, on, record); });
}

StepRecord DialogSession::type(const std::string& field, const std::string& text,
                               const Source& source) {
  return perform(source, "type " + field, [&](StepRecord& record) {
    gestures_.entry(field, EntryGesture::Type, text, 0, record);
  });
}

// The line is read whatever the field then does with it, so that the next
// line goes to the next input; the message never repeats it.
StepRecord DialogSession::input(const std::string& field, const LineReader& read,
                                const Source& source) {
  return perform(source, "input " + field, [&](StepRecord& record) {
    std::string panel;
    const qv::TextField& entry = gestures_.findEntry(field, &panel);
    record.panel = panel;
    const std::optional<std::string> line =
        read(field + ": ", entry.kind() != qv::ControlKind::SecureTextField);
    if (!line) {
      throw UsageError("input " + field + ": standard input has no line left for it");
    }
    if (!qv::IsValidUTF8(*line)) {
      throw UsageError("input " + field + ": the line is not UTF-8");
    }
    gestures_.entry(field, EntryGesture::Type, *line, 0, record);
  });
}

StepRecord DialogSession::paste(const std::string& field, const std::string& text,
                                const Source& source) {
  return perform(source, "paste " + field, [&](StepRecord& record) {
    gestures_.entry(field, EntryGesture::Paste, text, 0, record);
  });
}

StepRecord DialogSession::erase(const std::string& field, long count, const Source& source) {
  return perform(source, "erase " + field + " " + std::to_string(count), [&](StepRecord& record) {
    gestures_.entry(field, EntryGesture::Erase, "", count, record);
  });
}

StepRecord DialogSession::commit(const std::string& field, const Source& source) {
  return perform(source, "commit " + field, [&](StepRecord& record) {
    gestures_.entry(field, EntryGesture::Commit, "", 0, record);
  });
}

StepRecord DialogSession::panel(PanelAction action, const std::string& name, const Source& source) {
  return perform(source, std::string(PanelActionWord(action)) + " " + name,
                 [&](StepRecord& record) { actOnPanel(action, name, record); });
}

StepRecord DialogSession::setPaper(const PaperSpec& paper, const Source& source) {
  const std::string size = PointsText(paper.width) + "x" + PointsText(paper.length);
  return perform(source, "paper " + paper.name + " " + size, [&](StepRecord& record) {
    gestures_.endEditing(record);
    record.result = "ok";
    usePaper(paper);
    qv::PlatformProcess::current().defaultCenter().postNotificationName(
        kPMPrintDestinationPaperDidChangeNotification, &callback_);
  });
}

StepRecord DialogSession::openDestination(const std::string& queueId, const Source& source) {
  return perform(source, "destination " + queueId, [&](StepRecord& record) {
    gestures_.endEditing(record);
    record.result = "ok";
    switchDestination(queueId, false);
    if (destination_.ppd() == nullptr) {
      record.reason = "the destination's PPD cannot be read; no panel is open";
    }
  });
}

StepRecord DialogSession::print(const Source& source) {
  return perform(source, "print", [&](StepRecord& record) {
    gestures_.endEditing(record);
    runPrint(record);
  });
}

StepRecord DialogSession::close(const Source& source) {
  return perform(source, "close", [&](StepRecord& record) {
    record.result = "ok";
    destroyPanels();
  });
}

// Showing, leaving, saving, restoring or summing up a panel.
void DialogSession::actOnPanel(PanelAction action, const std::string& name, StepRecord& record) {
  // Leaving a panel asks it first: it may abandon the editing of its fields.
  if (action != PanelAction::Hide) {
    gestures_.endEditing(record);
  }
  record.result = "ok";
  PlugIn& plugIn = plugIns_.openPanel(name);
  switch (action) {
    case PanelAction::Show:
      plugIn.panel->willShow();
      break;
    case PanelAction::Hide:
      if (!plugIn.panel->shouldHide()) {
        record.result = "refused";
        record.reason = "the panel does not let the user leave";
      }
      gestures_.endEditing(record);
      break;
    case PanelAction::Save:
    case PanelAction::Restore: {
      std::string error;
      const bool done = action == PanelAction::Save
                            ? plugIn.panel->saveValuesAndReturnError(&error)
                            : plugIn.panel->restoreValuesAndReturnError(&error);
      if (!done) {
        record.result = "refused";
        record.reason = error;
      } else if (action == PanelAction::Save) {
        storePreset(record);
      }
      break;
    }
    case PanelAction::Summary:
      plugIn.summary = SummaryToJson(plugIn.panel->summaryInfo());
      break;
  }
  record.panel = name;
}

// Asks every open panel in order whether to print; on consent the top-level
// strings of the print settings become the job options.
void DialogSession::runPrint(StepRecord& record) {
  job_.reset();
  for (PlugIn& plugIn : plugIns_.plugIns()) {
    if (plugIn.panel && !plugIn.panel->shouldPrint()) {
      record.result = "refused";
      record.panel = plugIn.name;
      record.reason = "panel " + plugIn.name + " refused to print";
      printRefused_ = true;
      return;
    }
  }
  printRefused_ = false;
  record.result = "ok";

  // 1. The job options.
  job_.takeOptions(callback_.settings().dictionary(),
                   [this](const std::string& text) { notice(text); });

  // 2. The job to the queue, or the options for lp -o.
  if (config_.file) {
    const std::string title = config_.title ? *config_.title : job_.documentName();
    record.reason =
        job_.submit(destination_.scheduler(), destination_.queueId(), title, config_.wait,
                    [this](const std::string& text) { emit(Output::PrintResult, text); });
  } else {
    emit(Output::PrintResult, job_.giveOutOptions());
  }

  // 3. The preset remembers what was printed.
  storePreset(record);
}

JobOutcome DialogSession::queryJob() {
  return job_.query(destination_.scheduler());
}

std::vector<std::string> DialogSession::presetNames() const {
  try {
    return PresetStore(PresetStore::DefaultFolder()).list();
  } catch (const PresetError& error) {
    throw HostError(error.what());
  }
}

// The settings of a stored preset, with the panels made afresh on them.
void DialogSession::loadPresetNamed(const std::string& name) {
  // 1. The preset, read before anything changes.
  qv::DictionaryRef read;
  try {
    read = PresetStore(PresetStore::DefaultFolder()).read(name);
  } catch (const PresetError& error) {
    throw HostError(error.what());
  }
  if (!read) {
    throw HostError("there is no preset " + name);
  }

  // 2. The panels close, the settings become the preset's, the panels open.
  destroyPanels();
  callback_.settings().dictionary()->removeAll();
  mergeSettings(read);
  applyConfiguredSettings();
  createPanels();
}

// The panels' values kept under a preset's name.
void DialogSession::storePresetAs(const std::string& name) {
  StepRecord record;
  gestures_.endEditing(record);
  for (PlugIn& plugIn : plugIns_.plugIns()) {
    std::string error;
    if (plugIn.panel && !plugIn.panel->saveValuesAndReturnError(&error)) {
      collectAlerts();
      throw HostError("panel " + plugIn.name + " did not store its values" +
                      (error.empty() ? std::string() : ": " + error));
    }
  }
  collectAlerts();
  try {
    PresetStore(PresetStore::DefaultFolder())
        .write(name, PresetSettings(callback_.settings().dictionary()));
  } catch (const PresetError& error) {
    throw HostError(error.what());
  }
}

void DialogSession::deletePresetNamed(const std::string& name) {
  try {
    PresetStore(PresetStore::DefaultFolder()).remove(name);
  } catch (const PresetError& error) {
    throw HostError(error.what());
  }
}

std::size_t DialogSession::saveSettings(const std::string& path) {
  std::size_t skipped = 0;
  try {
    WriteSettingsFile(path, callback_.settings().dictionary(), &skipped);
  } catch (const UsageError& error) {
    throw SettingsFileError(path, error.what());
  }
  return skipped;
}

std::vector<DialogSession::OpenPanel> DialogSession::openPanels() const {
  std::vector<OpenPanel> open;
  for (const PlugIn& plugIn : plugIns_.plugIns()) {
    if (plugIn.panel) {
      open.push_back(
          {plugIn.name, plugIn.panel.get(), plugIn.summary ? &*plugIn.summary : nullptr});
    }
  }
  return open;
}

const std::vector<std::string>& DialogSession::alerts() {
  collectAlerts();
  return alerts_;
}

std::string DialogSession::lastStepReason() const {
  return steps_.empty() ? std::string() : steps_.back().reason;
}

}  // namespace qv::session
