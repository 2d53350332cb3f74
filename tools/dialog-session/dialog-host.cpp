// The dialog host: plug-ins, destination, panels and the user's steps.

#include "tools/dialog-session/dialog-host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "pdeframework/controls/alert.h"
#include "pdeframework/controls/check-box.h"
#include "pdeframework/controls/pop-up-button.h"
#include "pdeframework/host/bundle.h"
#include "pdeframework/host/notification-center.h"
#include "pdeframework/host/platform-process.h"
#include "pdeframework/host/property-list.h"
#include "pdeframework/host/unicode-text.h"
#include "pdeframework/ppd/paper-queries.h"
#include "tools/dialog-session/settings-file.h"
#include "tools/dialog-session/state-json.h"
#include "tools/password-input/password-input.h"

namespace qv::session {

namespace {

// Prints one of qvdialog's own notices.
void Notice(const std::string& text) {
  std::cerr << program_invocation_short_name << ": " << text << "\n";
}

// The step as text: words joined by blanks, quoted where they hold blanks or
// quotes, the text of a secure field replaced by as many asterisks.
std::string StepText(const Step& step, bool secretText) {
  std::string text;
  for (std::size_t i = 0; i < step.words.size(); ++i) {
    std::string word = step.words[i];
    if (secretText && i == 2) {
      std::size_t count = 0;
      for (const char c : word) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
      }
      word = std::string(count, '*');
    }
    const bool quote = word.empty() || word.find_first_of(" \t'\"\\#") != std::string::npos;
    if (quote) {
      std::string quoted = "'";
      for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
      }
      word = quoted + "'";
    }
    text += (i == 0 ? "" : " ") + word;
  }
  return text;
}

// The panel action of a panel step.
DialogHost::PanelAction PanelActionOf(StepKind kind) {
  switch (kind) {
    case StepKind::Hide:
      return DialogHost::PanelAction::Hide;
    case StepKind::Save:
      return DialogHost::PanelAction::Save;
    case StepKind::Restore:
      return DialogHost::PanelAction::Restore;
    case StepKind::Summary:
      return DialogHost::PanelAction::Summary;
    default:
      return DialogHost::PanelAction::Show;
  }
}

// Tells the panels that the destination's paper changed.
void PostPaperChange(qv::HostCallback& callback) {
  qv::PlatformProcess::current().defaultCenter().postNotificationName(
      kPMPrintDestinationPaperDidChangeNotification, &callback);
}

// A copy of a value whose containers, keys included, are all made here,
// keeping each container's mutability.
qv::Value HostCopy(const qv::Value& value) {
  if (const qv::DictionaryRef dictionary = value.asDictionary()) {
    qv::DictionaryRef copy = qv::Dictionary::create(true);
    for (const auto& [key, item] : dictionary->entries()) {
      copy->set(HostCopy(key), HostCopy(item));
    }
    return dictionary->isMutable() ? copy : copy->deepCopy(false);
  }
  if (const qv::ArrayRef array = value.asArray()) {
    qv::ArrayRef copy = qv::Array::create(true);
    for (const qv::Value& item : array->items()) {
      copy->append(HostCopy(item));
    }
    return array->isMutable() ? copy : copy->deepCopy(false);
  }
  return value;
}

}  // namespace

DialogHost::DialogHost(Options options) : options_(std::move(options)) {}

DialogHost::Document::~Document() {
  if (fd >= 0) {
    ::close(fd);
  }
}

DialogHost::~DialogHost() {
  shutDown();
}

// Document, scheduler, settings, plug-ins, first destination.
void DialogHost::start() {
  // 1. What the job needs from outside, each checked before the dialog opens:
  // the document, the scheduler with its queue, the preset.
  openDocument();
  connectToScheduler();
  loadPreset();

  // 2. The document's page format and what the dialog's settings say of paper
  // and of the job.
  usePaper(options_.paper);
  callback_.document().setOrientation(static_cast<PMOrientation>(options_.orientation));
  loadSettings();
  applyCommandLineSettings();

  // 3. The plug-ins, then the destination with its panels.
  loadPlugIns();
  switchDestination(options_.printer ? *options_.printer : options_.queueId, true);
}

// Opens the document to print, so that one that cannot be read stops
// everything before a job exists.
void DialogHost::openDocument() {
  if (!options_.file) {
    return;
  }
  const std::string& path = *options_.file;
  document_.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (document_.fd < 0 || fstat(document_.fd, &info) != 0) {
    throw HostError("the document " + path + " cannot be read: " + std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) {
    throw HostError("the document " + path + " cannot be read: it is a folder");
  }
  document_.name = std::filesystem::path(path).filename().string();
}

// Connects to the scheduler CUPS's rules pick, when the destination is a queue.
void DialogHost::connectToScheduler() {
  if (!options_.printer) {
    return;
  }
  try {
    http_ = ConnectToScheduler();
  } catch (const CupsError& error) {
    throw HostError(error.what());
  }
}

// Starts from the preset, when one is named and stored.
void DialogHost::loadPreset() {
  if (!options_.preset) {
    return;
  }
  try {
    presets_.emplace(PresetStore::DefaultFolder());
    const qv::DictionaryRef read = presets_->read(*options_.preset);
    if (!read) {
      Notice("preset " + *options_.preset + " is new: " + presets_->pathOf(*options_.preset) +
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
void DialogHost::storePreset(StepRecord& record) {
  if (!presets_) {
    return;
  }
  try {
    presets_->write(*options_.preset, PresetSettings(callback_.settings().dictionary()));
  } catch (const PresetError& error) {
    throw HostError(error.what());
  }
  record.reason +=
      (record.reason.empty() ? "" : "; ") + std::string("stored as preset ") + *options_.preset;
}

// Copies the entries of settings read from a file into the dialog's.
void DialogHost::mergeSettings(const qv::DictionaryRef& read) {
  const qv::DictionaryRef settings = callback_.settings().dictionary();
  for (const auto& [key, item] : read->entries()) {
    settings->set(key, item);
  }
}

// Starts from the settings file, when one is given.
void DialogHost::loadSettings() {
  if (!options_.settingsFile) {
    return;
  }
  qv::DictionaryRef read;
  try {
    read = ReadSettingsFile(*options_.settingsFile);
  } catch (const UsageError& error) {
    throw UsageError("--settings " + *options_.settingsFile + ": " + error.what());
  }
  mergeSettings(read);
}

// What the command line says of paper mapping, the destination's paper and
// the job's name, over the settings read.
void DialogHost::applyCommandLineSettings() {
  const qv::DictionaryRef settings = callback_.settings().dictionary();
  if (options_.fitToPage) {
    settings->set(kQVPageToPaperMappingTypeKey,
                  qv::Value::integer(kQVPageToPaperMappingScaleToFit));
  }
  if (options_.destinationPaper) {
    settings->set(kPMPaperNameKey, *options_.destinationPaper);
  }
  const std::string title = options_.title ? *options_.title : document_.name;
  if (!title.empty()) {
    settings->set(kJobNameKey, title);
  }
}

// Loads the bundles of the panels asked for, or of every installed one.
void DialogHost::loadPlugIns() {
  namespace fs = std::filesystem;
  const std::string& folder = options_.pluginFolder;
  std::vector<std::string> names;
  if (options_.panels) {
    names = *options_.panels;
  } else if (options_.skipUnloadablePanels) {
    // Every panel this dialog knows; each that cannot be loaded is named.
    names = KnownPanelNames();
  } else {
    for (const std::string& name : KnownPanelNames()) {
      std::error_code error;
      if (fs::is_directory(fs::path(folder) / BundleNameForPanel(name), error)) {
        names.push_back(name);
      }
    }
    if (names.empty()) {
      throw HostError("no panel plug-ins in " + folder +
                      " (SecurityPane.plugin, FinishingPane.plugin, SetupPane.plugin)");
    }
  }

  for (const std::string& name : names) {
    try {
      loadPlugIn(folder, name);
    } catch (const HostError& error) {
      if (!options_.skipUnloadablePanels) {
        throw;
      }
      Notice(error.what());
      missing_.push_back(error.what());
    }
  }
}

// Loads one panel's bundle and makes its plug-in object; throws HostError.
void DialogHost::loadPlugIn(const std::string& folder, const std::string& name) {
  namespace fs = std::filesystem;
  const std::string path = (fs::path(folder) / BundleNameForPanel(name)).string();
  const std::size_t logged = logCapture_.messages().size();
  auto why = [&]() {
    const std::vector<std::string> messages = logCapture_.messages();
    return messages.size() > logged ? ": " + messages.back() : std::string();
  };
  std::error_code error;
  if (!fs::is_directory(path, error)) {
    throw HostError("panel " + name + ": no plug-in bundle " + path);
  }
  std::shared_ptr<qv::Bundle> bundle = qv::Bundle::bundleWithPath(path);
  if (!bundle) {
    throw HostError("panel " + name + ": bundle " + path + " cannot be opened" + why());
  }
  PlugIn plugIn;
  plugIn.name = name;
  plugIn.module = qv::PlugInModule::load(bundle);
  if (!plugIn.module) {
    throw HostError("panel " + name + ": plug-in " + path + " cannot be loaded" + why());
  }
  plugIn.plugIn = plugIn.module->createPlugIn();
  if (!plugIn.plugIn) {
    throw HostError("panel " + name + ": plug-in " + path + " made no plug-in object" + why());
  }
  plugIns_.push_back(std::move(plugIn));
}

// Makes a queue the current printer, with its PPD, and opens the panels.
void DialogHost::switchDestination(const std::string& queueId, bool firstOne) {
  // 1. The new destination's PPD, opened and marked as the printing system's
  // own: the queue's from the scheduler, or a PPD file.
  std::string path;
  std::string failure;
  std::string queue = queueId;
  PPDHandle ppd;
  if (http_) {
    try {
      queue = FindDestination(http_.get(), queueId).name;
    } catch (const CupsError& error) {
      throw HostError(error.what());
    }
    path = "/printers/" + queue + ".ppd";
    ppd = FetchDestinationPPD(http_.get(), queue, &failure);
  } else {
    const auto chosen = options_.ppdForQueue.find(queueId);
    path = chosen != options_.ppdForQueue.end() ? chosen->second : options_.ppd;
    ppd.reset(ppdOpenFile(path.c_str()));
    if (!ppd) {
      int line = 0;
      const ppd_status_t status = ppdLastError(&line);
      failure = "the PPD " + path + " cannot be read: " + ppdErrorString(status) +
                (line > 0 ? " (line " + std::to_string(line) + ")" : "");
    }
  }
  if (!ppd && firstOne) {
    throw HostError(failure);
  }
  if (ppd) {
    ppdMarkDefaults(ppd.get());
  }

  // 2. The printing system switches to it, the old panels gone first (a
  // queue that cannot be reached left them as they were).
  if (!firstOne) {
    destroyPanels();
  }
  queueId_ = queue;
  ppdPath_ = ppd ? std::optional<std::string>(path) : std::nullopt;
  callback_.session().setCurrentPrinter(qv::Printer{queue});
  callback_.setPPD(ppd.get());
  ppd_ = std::move(ppd);
  if (!failure.empty()) {
    Notice("destination " + queue + ": " + failure + "; no panel opens");
  }

  // 3. The panels for it.
  createPanels();
}

// Asks every plug-in for its print-dialog panel.
void DialogHost::createPanels() {
  for (PlugIn& plugIn : plugIns_) {
    auto panels = plugIn.plugIn->PDEPanelsForType(kGeneralPrintDialogTypeIDStr, &callback_);
    collectAlerts();
    if (!panels) {
      Notice("panel " + plugIn.name + ": no panel for destination " + queueId_ +
             (ppd_ ? " (the plug-in made none)" : " (the destination has no PPD)"));
      continue;
    }
    if (panels->empty()) {
      Notice("panel " + plugIn.name + ": the plug-in offers no print-dialog panel");
      continue;
    }
    // A plug-in makes one panel; any further ones are let go at once.
    plugIn.panel = std::move(panels->front());
    plugIn.summary.reset();
  }
  if (panelsObserver_) {
    panelsObserver_(true);
  }
}

// Destroys every panel (the plug-ins stay).
void DialogHost::destroyPanels() {
  if (panelsObserver_) {
    panelsObserver_(false);
  }
  editing_ = nullptr;
  editingName_.clear();
  for (PlugIn& plugIn : plugIns_) {
    plugIn.panel.reset();
    plugIn.summary.reset();
  }
  collectAlerts();
}

// Replaces the containers in the print settings by copies this program made.
//
// The panels store dictionaries they made in the settings (their model
// dictionaries); such an object is released through code of the module that
// made it, so it must go while that module is still loaded.
void DialogHost::rehomeSettings() {
  const qv::DictionaryRef settings = callback_.settings().dictionary();
  const qv::DictionaryRef copy = HostCopy(qv::Value(settings)).asDictionary();
  while (!settings->isEmpty()) {
    const qv::Value key = settings->entries().back().first;
    settings->remove(key);
  }
  for (const auto& [key, value] : copy->entries()) {
    settings->set(key, value);
  }
}

// Panels, plug-ins and modules in that order, then the PPD.
void DialogHost::shutDown() {
  destroyPanels();
  for (PlugIn& plugIn : plugIns_) {
    plugIn.plugIn.reset();
  }
  rehomeSettings();
  plugIns_.clear();
  callback_.setPPD(nullptr);
  ppd_.reset();
}

// Moves the alerts the platform recorded into the state.
void DialogHost::collectAlerts() {
  for (const qv::AlertRecord& alert : qv::PlatformProcess::current().takeShownAlerts()) {
    alerts_.push_back(alert.informativeText.empty()
                          ? alert.messageText
                          : alert.messageText + "\n" + alert.informativeText);
  }
}

// Sets the document's paper.
void DialogHost::usePaper(const PaperSpec& paper) {
  paperName_ = paper.name;
  qv::PageFormat& format = callback_.document();
  format.setPaper(qv::Paper{paper.name});
  format.setUnadjustedPaperRect(PMRect{0, 0, paper.length, paper.width});
}

// Ends the editing of the field being edited, as a window does when the user
// turns to another control: the field is asked, then sends its action. A field
// the user can no longer reach just stops being edited.
void DialogHost::endEditing(StepRecord& record) {
  if (editing_ == nullptr) {
    return;
  }
  qv::TextField* field = editing_;
  if (field->isEditing()) {
    const qv::UserActionResult result = field->userEndEditing();
    if (result != qv::UserActionResult::Done && result != qv::UserActionResult::Refused) {
      field->abortEditing();
    }
    if (result != qv::UserActionResult::Done) {
      record.reason = "editing of " + editingName_ + " ended: " + qv::UserActionResultName(result);
    }
  }
  editing_ = nullptr;
  editingName_.clear();
  collectAlerts();
}

// The control of a field name in the open panels (the first panel in opening
// order that has it); throws UsageError when none has it or it is of another kind.
DialogHost::Found DialogHost::findField(const std::string& field, qv::ControlKind wanted1,
                                        qv::ControlKind wanted2, const char* what) {
  for (PlugIn& plugIn : plugIns_) {
    if (!plugIn.panel) {
      continue;
    }
    qv::View* view = plugIn.panel->panelView();
    qv::Control* control = view != nullptr ? view->controlNamed(field) : nullptr;
    if (control == nullptr || control->kind() == qv::ControlKind::View) {
      continue;
    }
    if (control->kind() != wanted1 && control->kind() != wanted2) {
      throw UsageError("field " + field + " of panel " + plugIn.name + " is a " +
                       qv::ControlKindName(control->kind()) + ", not " + what);
    }
    return {&plugIn, control};
  }
  throw UsageError("unknown field " + field + " (no open panel has it)");
}

// An open panel by name; throws UsageError.
DialogHost::PlugIn& DialogHost::findPanel(const std::string& name) {
  bool known = false;
  for (const std::string& knownName : KnownPanelNames()) {
    known = known || knownName == name;
  }
  if (!known) {
    throw UsageError("unknown panel " + name + " (known: security, finishing, setup)");
  }
  for (PlugIn& plugIn : plugIns_) {
    if (plugIn.name == name && plugIn.panel) {
      return plugIn;
    }
  }
  throw UsageError("panel " + name + " is not open");
}

// The record of a widget's answer.
void DialogHost::Record(StepRecord& record, qv::UserActionResult result) {
  switch (result) {
    case qv::UserActionResult::Done:
      record.result = "ok";
      break;
    case qv::UserActionResult::Refused:
      record.result = "refused";
      record.reason = qv::UserActionResultName(result);
      break;
    default:
      record.result = "ignored";
      record.reason = qv::UserActionResultName(result);
      break;
  }
}

// Runs one step on the typed operations.
void DialogHost::run(const Step& step) {
  // 1. The record: the step as written, a secret text masked. Whether the
  //    text is a secret is found out first, so that it is never recorded.
  StepRecord record;
  bool secret = false;
  if (step.kind == StepKind::Type || step.kind == StepKind::Paste) {
    for (PlugIn& plugIn : plugIns_) {
      qv::View* view = plugIn.panel ? plugIn.panel->panelView() : nullptr;
      qv::Control* control = view != nullptr ? view->controlNamed(step.arg(0)) : nullptr;
      if (control != nullptr) {
        secret = control->kind() == qv::ControlKind::SecureTextField;
        break;
      }
    }
  }
  record.text = StepText(step, secret);
  record.origin = step.origin;

  // 2. The operation.
  perform(std::move(record), [&](StepRecord& done) {
    switch (step.kind) {
      case StepKind::Select:
        select(step.arg(0), step.arg(1), done);
        break;
      case StepKind::Check:
        check(step.arg(0), step.arg(1) == "on", done);
        break;
      case StepKind::Type:
      case StepKind::Paste: {
        qv::TextField& entry = findEntry(step.arg(0));
        actOnEntry(entry, step.arg(0),
                   step.kind == StepKind::Type ? EntryGesture::Type : EntryGesture::Paste,
                   step.arg(1), 0, done);
        break;
      }
      case StepKind::Input: {
        // The line is read whatever the field then does with it, so that the
        // next input step reads the next line.
        const std::string& field = step.arg(0);
        qv::TextField& entry = findEntry(field);
        done.panel = entryPanel_;
        const bool echo = entry.kind() != qv::ControlKind::SecureTextField;
        const std::string prompt = field + ": ";
        std::string error;
        const std::optional<std::string> line = QVReadInputLine(prompt.c_str(), echo, &error);
        if (!line) {
          throw UsageError("input " + field + ": standard input has no line left for it");
        }
        // The message never repeats the line, which may be a password.
        if (!qv::IsValidUTF8(*line)) {
          throw UsageError("input " + field + ": the line is not UTF-8");
        }
        actOnEntry(entry, field, EntryGesture::Type, *line, 0, done);
        break;
      }
      case StepKind::Erase: {
        qv::TextField& entry = findEntry(step.arg(0));
        actOnEntry(entry, step.arg(0), EntryGesture::Erase, "", std::stol(step.arg(1)), done);
        break;
      }
      case StepKind::Commit: {
        qv::TextField& entry = findEntry(step.arg(0));
        actOnEntry(entry, step.arg(0), EntryGesture::Commit, "", 0, done);
        break;
      }
      case StepKind::Show:
      case StepKind::Hide:
      case StepKind::Save:
      case StepKind::Restore:
      case StepKind::Summary:
        actOnPanel(PanelActionOf(step.kind), step.arg(0), done);
        break;
      case StepKind::Paper: {
        PaperSpec paper;
        paper.name = step.arg(0);
        ParsePaperSize(step.arg(1), "paper", paper);
        endEditing(done);
        done.result = "ok";
        usePaper(paper);
        PostPaperChange(callback_);
        break;
      }
      case StepKind::Destination:
        endEditing(done);
        done.result = "ok";
        switchDestination(step.arg(0), false);
        if (!ppd_) {
          done.reason = "the destination's PPD cannot be read; no panel is open";
        }
        break;
      case StepKind::Print:
        endEditing(done);
        runPrint(done);
        break;
      case StepKind::State:
        done.result = "ok";
        break;
      case StepKind::Close:
        done.result = "ok";
        destroyPanels();
        break;
    }
  });
  if (step.kind == StepKind::State) {
    emit(Output::State, StateText(state()));
  }
}

// The action under its record; an error is recorded, then passed on.
StepRecord DialogHost::perform(StepRecord record, const std::function<void(StepRecord&)>& action) {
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

// The typed operations, each under a record of what it was.
StepRecord DialogHost::select(const std::string& field, const std::string& choice,
                              const std::string& origin) {
  return perform({"select " + field + " " + choice, origin, "", "", ""},
                 [&](StepRecord& record) { select(field, choice, record); });
}

StepRecord DialogHost::check(const std::string& field, bool on, const std::string& origin) {
  return perform({"check " + field + (on ? " on" : " off"), origin, "", "", ""},
                 [&](StepRecord& record) { check(field, on, record); });
}

StepRecord DialogHost::type(const std::string& field, const std::string& text,
                            const std::string& origin) {
  return perform({"type " + field, origin, "", "", ""}, [&](StepRecord& record) {
    actOnEntry(findEntry(field), field, EntryGesture::Type, text, 0, record);
  });
}

StepRecord DialogHost::paste(const std::string& field, const std::string& text,
                             const std::string& origin) {
  return perform({"paste " + field, origin, "", "", ""}, [&](StepRecord& record) {
    actOnEntry(findEntry(field), field, EntryGesture::Paste, text, 0, record);
  });
}

StepRecord DialogHost::erase(const std::string& field, long count, const std::string& origin) {
  return perform({"erase " + field + " " + std::to_string(count), origin, "", "", ""},
                 [&](StepRecord& record) {
                   actOnEntry(findEntry(field), field, EntryGesture::Erase, "", count, record);
                 });
}

StepRecord DialogHost::commit(const std::string& field, const std::string& origin) {
  return perform({"commit " + field, origin, "", "", ""}, [&](StepRecord& record) {
    actOnEntry(findEntry(field), field, EntryGesture::Commit, "", 0, record);
  });
}

StepRecord DialogHost::panel(PanelAction action, const std::string& name,
                             const std::string& origin) {
  static const char* const kNames[] = {"show", "hide", "save", "restore", "summary"};
  return perform({std::string(kNames[static_cast<int>(action)]) + " " + name, origin, "", "", ""},
                 [&](StepRecord& record) { actOnPanel(action, name, record); });
}

StepRecord DialogHost::setPaper(const PaperSpec& paper, const std::string& origin) {
  const std::string size = std::to_string(static_cast<long>(paper.width)) + "x" +
                           std::to_string(static_cast<long>(paper.length));
  return perform({"paper " + paper.name + " " + size, origin, "", "", ""}, [&](StepRecord& record) {
    endEditing(record);
    record.result = "ok";
    usePaper(paper);
    PostPaperChange(callback_);
  });
}

StepRecord DialogHost::openDestination(const std::string& queueId, const std::string& origin) {
  return perform({"destination " + queueId, origin, "", "", ""}, [&](StepRecord& record) {
    endEditing(record);
    record.result = "ok";
    switchDestination(queueId, false);
    if (!ppd_) {
      record.reason = "the destination's PPD cannot be read; no panel is open";
    }
  });
}

StepRecord DialogHost::print(const std::string& origin) {
  return perform({"print", origin, "", "", ""}, [&](StepRecord& record) {
    endEditing(record);
    runPrint(record);
  });
}

StepRecord DialogHost::close(const std::string& origin) {
  return perform({"close", origin, "", "", ""}, [&](StepRecord& record) {
    record.result = "ok";
    destroyPanels();
  });
}

// The entry field of a name; its panel goes into the record once the
// gesture is known to be one a user can make.
qv::TextField& DialogHost::findEntry(const std::string& field) {
  const Found found = findField(field, qv::ControlKind::TextField, qv::ControlKind::SecureTextField,
                                "an entry field");
  entryPanel_ = found.plugIn->name;
  return static_cast<qv::TextField&>(*found.control);
}

// The control a user turns to: the field being edited ends first, and a
// control the user cannot reach ignores the gesture, whatever it asks (null,
// with the record saying why).
qv::Control* DialogHost::reach(const std::string& field, qv::ControlKind kind, const char* what,
                               StepRecord& record) {
  const Found found = findField(field, kind, kind, what);
  record.panel = found.plugIn->name;
  if (editing_ != found.control) {
    endEditing(record);
  }
  if (const qv::UserActionResult can = qv::UserCanAct(*found.control);
      can != qv::UserActionResult::Done) {
    Record(record, can);
    return nullptr;
  }
  return found.control;
}

// A pop-up's item chosen, as the user would choose it.
void DialogHost::select(const std::string& field, const std::string& choice, StepRecord& record) {
  qv::Control* control = reach(field, qv::ControlKind::PopUpButton, "a pop-up", record);
  if (control == nullptr) {
    return;
  }
  auto& popUp = static_cast<qv::PopUpButton&>(*control);
  int index = -1;
  if (choice.size() > 1 && choice[0] == '#' &&
      choice.find_first_not_of("0123456789", 1) == std::string::npos && choice.size() < 10) {
    index = std::stoi(choice.substr(1));
    if (index >= popUp.numberOfItems()) {
      throw UsageError("unknown choice " + choice + " of " + field + " (it has " +
                       std::to_string(popUp.numberOfItems()) + " items)");
    }
  } else {
    index = popUp.indexOfItemWithRepresentedObject(choice);
    if (index < 0) {
      throw UsageError("unknown choice " + choice + " of " + field);
    }
  }
  Record(record, popUp.userSelectItem(index));
}

// A check box clicked on or off.
void DialogHost::check(const std::string& field, bool on, StepRecord& record) {
  if (qv::Control* control = reach(field, qv::ControlKind::CheckBox, "a check box", record)) {
    Record(record, static_cast<qv::CheckBox&>(*control).userSetChecked(on));
  }
}

// Typing, pasting, erasing or ending the editing in an entry field.
void DialogHost::actOnEntry(qv::TextField& entry, const std::string& field, EntryGesture gesture,
                            const std::string& text, long count, StepRecord& record) {
  // A user types characters: bytes that are no UTF-8 text are none. The
  // message never repeats the text, which may be a password.
  if ((gesture == EntryGesture::Type || gesture == EntryGesture::Paste) && !qv::IsValidUTF8(text)) {
    throw UsageError(std::string(gesture == EntryGesture::Type ? "type" : "paste") + " " + field +
                     ": the text is not UTF-8");
  }
  record.panel = entryPanel_;
  if (editing_ != &entry) {
    endEditing(record);
  }
  if (const qv::UserActionResult can = qv::UserCanAct(entry); can != qv::UserActionResult::Done) {
    Record(record, can);
    return;
  }
  qv::UserActionResult result = qv::UserActionResult::Done;
  switch (gesture) {
    case EntryGesture::Type:
      result = entry.userType(text);
      break;
    case EntryGesture::Paste:
      result = entry.userPaste(text);
      break;
    case EntryGesture::Erase:
      result = entry.userBeginEditing();
      for (long n = count; n > 0 && result == qv::UserActionResult::Done; --n) {
        result = entry.userDeleteBackward();
      }
      break;
    case EntryGesture::Commit:
      result = entry.userBeginEditing();
      if (result == qv::UserActionResult::Done) {
        result = entry.userEndEditing();
      }
      break;
  }
  Record(record, result);
  editing_ = entry.isEditing() ? &entry : nullptr;
  editingName_ = entry.isEditing() ? field : std::string();
}

// Showing, leaving, saving, restoring or summing up a panel.
void DialogHost::actOnPanel(PanelAction action, const std::string& name, StepRecord& record) {
  // Leaving a panel asks it first: it may abandon the editing of its fields.
  if (action != PanelAction::Hide) {
    endEditing(record);
  }
  record.result = "ok";
  PlugIn& plugIn = findPanel(name);
  switch (action) {
    case PanelAction::Show:
      plugIn.panel->willShow();
      break;
    case PanelAction::Hide:
      if (!plugIn.panel->shouldHide()) {
        record.result = "refused";
        record.reason = "the panel does not let the user leave";
      }
      endEditing(record);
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
void DialogHost::runPrint(StepRecord& record) {
  jobOptions_.reset();
  lpOptions_.reset();
  for (PlugIn& plugIn : plugIns_) {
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

  // 1. Every string at the top level of the print settings is a job option.
  Json options = Json::object();
  JobOptions jobOptions;
  for (const auto& [key, value] : callback_.settings().dictionary()->entries()) {
    if (key.isString() && value.isString()) {
      options[*key.asString()] = *value.asString();
      if (IsJobOptionName(*key.asString())) {
        jobOptions.add(*key.asString(), *value.asString());
      } else {
        Notice("print: \"" + *key.asString() + "\" cannot be a job option name; not submitted");
      }
    }
  }
  jobOptions_ = std::move(options);

  // 2. The job to the queue, or the options for lp -o to standard output.
  if (options_.file) {
    submitJob(jobOptions, record);
  } else {
    lpOptions_ = OptionsText(jobOptions);
    emit(Output::PrintResult, *lpOptions_);
  }

  // 3. The preset remembers what was printed.
  storePreset(record);
}

// Submits the document to the current queue with the job options and, when
// asked, waits for the job's end.
void DialogHost::submitJob(const JobOptions& jobOptions, StepRecord& record) {
  // 1. The document from its beginning (a second print sends it again).
  if (lseek(document_.fd, 0, SEEK_SET) != 0 && job_) {
    throw HostError("print: the document " + *options_.file +
                    " cannot be read again for a second job: " + std::strerror(errno));
  }

  // 2. The job, created and sent through the CUPS API.
  const std::string title = options_.title ? *options_.title : document_.name;
  int jobId = 0;
  try {
    jobId = SubmitJob(http_.get(), queueId_, document_.fd, document_.name, title, jobOptions);
  } catch (const CupsError& error) {
    throw HostError("print: the job was not submitted: " + std::string(error.what()));
  }
  const std::string requestId = queueId_ + "-" + std::to_string(jobId);
  job_ = Json{{"queue", queueId_}, {"id", jobId}};
  record.reason = "submitted as " + requestId;
  emit(Output::PrintResult, "request id is " + requestId + " (1 file(s))");
  if (!options_.wait) {
    return;
  }

  // 3. Its end.
  JobOutcome outcome;
  try {
    outcome = WaitForJob(http_.get(), queueId_, jobId);
  } catch (const CupsError& error) {
    throw HostError("print: " + std::string(error.what()));
  }
  (*job_)["state"] = outcome.state;
  (*job_)["message"] = outcome.message;
  const std::string ended = "job " + requestId + " " + outcome.state +
                            (outcome.message.empty() ? "" : ": " + outcome.message);
  if (!outcome.completed) {
    throw HostError("print: " + ended);
  }
  record.reason += "; " + outcome.state;
  emit(Output::PrintResult, ended);
}

// The state: panels, print settings, job options, alerts, log and steps.
Json DialogHost::state() {
  collectAlerts();
  Json json;
  Json panels = Json::array();
  for (PlugIn& plugIn : plugIns_) {
    if (!plugIn.panel) {
      continue;
    }
    Json panel;
    panel["name"] = plugIn.name;
    panel["kind"] = plugIn.panel->panelKind();
    panel["title"] = plugIn.panel->panelName();
    panel["controls"] = ControlsToJson(plugIn.panel->panelView());
    panel["summary"] = plugIn.summary ? *plugIn.summary : Json(nullptr);
    panels.push_back(std::move(panel));
  }
  json["panels"] = std::move(panels);
  json["printSettings"] = ValueToJson(qv::Value(callback_.settings().dictionary()));
  json["jobOptions"] = jobOptions_ ? *jobOptions_ : Json(nullptr);
  json["alerts"] = alerts_;
  json["log"] = logCapture_.messages();
  Json steps = Json::array();
  for (const StepRecord& record : steps_) {
    Json entry;
    entry["step"] = record.text;
    entry["origin"] = record.origin;
    entry["result"] = record.result;
    if (!record.panel.empty()) {
      entry["panel"] = record.panel;
    }
    if (!record.reason.empty()) {
      entry[record.result == "error" ? "message" : "reason"] = record.reason;
    }
    steps.push_back(std::move(entry));
  }
  json["steps"] = std::move(steps);
  json["destination"] = {{"queueId", queueId_},
                         {"ppd", ppdPath_ ? Json(*ppdPath_) : Json(nullptr)},
                         {"scheduler", http_ ? Json(SchedulerName()) : Json(nullptr)}};
  json["job"] = job_ ? *job_ : Json(nullptr);
  json["lpOptions"] = lpOptions_ ? Json(*lpOptions_) : Json(nullptr);
  return json;
}

// The open panels.
std::vector<DialogHost::OpenPanel> DialogHost::openPanels() const {
  std::vector<OpenPanel> open;
  for (const PlugIn& plugIn : plugIns_) {
    if (plugIn.panel) {
      open.push_back({plugIn.name, plugIn.panel.get()});
    }
  }
  return open;
}

// Sets who shows the host's output.
void DialogHost::setOutput(std::function<void(Output kind, const std::string& text)> output) {
  output_ = std::move(output);
}

// Hands a piece of output to the front end, if it wants it.
void DialogHost::emit(Output kind, const std::string& text) {
  if (output_) {
    output_(kind, text);
  }
}

// Sets who hears of panels opening and closing.
void DialogHost::setPanelsObserver(std::function<void(bool opened)> observer) {
  panelsObserver_ = std::move(observer);
}

// The live print settings.
qv::DictionaryRef DialogHost::printSettings() {
  return callback_.settings().dictionary();
}

// The last step's reason or message.
std::string DialogHost::lastStepReason() const {
  return steps_.empty() ? std::string() : steps_.back().reason;
}

// The scheduler's queues, the default first.
std::vector<Destination> DialogHost::destinations() {
  if (!http_) {
    throw HostError("the dialog prints to no scheduler");
  }
  std::vector<Destination> listed;
  try {
    listed = ListDestinations(http_.get());
  } catch (const CupsError& error) {
    throw HostError(error.what());
  }
  std::stable_partition(listed.begin(), listed.end(),
                        [](const Destination& destination) { return destination.isDefault; });
  return listed;
}

// Where the last submitted job is.
JobOutcome DialogHost::queryJob() {
  if (!job_ || !http_) {
    throw HostError("no job was submitted");
  }
  const std::string queue = (*job_)["queue"].get<std::string>();
  const int id = (*job_)["id"].get<int>();
  JobOutcome outcome;
  try {
    outcome = QueryJob(http_.get(), queue, id);
  } catch (const CupsError& error) {
    throw HostError(error.what());
  }
  (*job_)["state"] = outcome.state;
  (*job_)["message"] = outcome.message;
  return outcome;
}

// The stored presets.
std::vector<std::string> DialogHost::presetNames() const {
  try {
    return PresetStore(PresetStore::DefaultFolder()).list();
  } catch (const PresetError& error) {
    throw HostError(error.what());
  }
}

// The settings of a stored preset, with the panels made afresh on them.
void DialogHost::loadPresetNamed(const std::string& name) {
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
  const qv::DictionaryRef settings = callback_.settings().dictionary();
  while (!settings->isEmpty()) {
    const qv::Value key = settings->entries().back().first;
    settings->remove(key);
  }
  mergeSettings(read);
  applyCommandLineSettings();
  createPanels();
}

// The panels' values kept under a preset's name.
void DialogHost::storePresetAs(const std::string& name) {
  StepRecord record;
  endEditing(record);
  for (PlugIn& plugIn : plugIns_) {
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

// Deletes a stored preset.
void DialogHost::deletePresetNamed(const std::string& name) {
  try {
    PresetStore(PresetStore::DefaultFolder()).remove(name);
  } catch (const PresetError& error) {
    throw HostError(error.what());
  }
}

// The state as indented JSON text; bytes that are not UTF-8 (a step's text may
// hold any) show as U+FFFD.
std::string StateText(const Json& state) {
  return state.dump(2, ' ', false, Json::error_handler_t::replace);
}

// Writes the settings through the settings store.
void DialogHost::saveSettings(const std::string& path) {
  std::size_t skipped = 0;
  try {
    WriteSettingsFile(path, callback_.settings().dictionary(), &skipped);
  } catch (const UsageError& error) {
    throw UsageError("--save-settings " + path + ": " + error.what());
  }
  if (skipped > 0) {
    Notice("--save-settings: " + std::to_string(skipped) +
           " entries under keys that are not strings left out");
  }
}

}  // namespace qv::session
