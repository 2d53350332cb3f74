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
#include "tools/dialog-session/settings-file.h"
#include "tools/dialog-session/state-json.h"
#include "tools/qvencode/password-input.h"

namespace qvdialog {

namespace {

// The print-settings key of the page-to-paper mapping; 2 scales to fit.
constexpr const char* kPageToPaperMappingTypeKey = "com.apple.print.PageToPaperMappingType";
constexpr std::int64_t kPageToPaperMappingScaleToFit = 2;

// Prints one of qvdialog's own notices.
void Notice(const std::string& text) {
  std::cerr << program_invocation_short_name << ": " << text << "\n";
}

// The print-settings key of the job's name.
constexpr const char* kJobNameKey = "com.apple.print.JobInfo.PMJobName";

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
    close(fd);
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
  setPaper(options_.paper);
  callback_.document().setOrientation(static_cast<PMOrientation>(options_.orientation));
  loadSettings();
  applyCommandLineSettings();

  // 3. The plug-ins, then the destination with its panels.
  loadPlugIns();
  openDestination(options_.printer ? *options_.printer : options_.queueId, true);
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
    settings->set(kPageToPaperMappingTypeKey, qv::Value::integer(kPageToPaperMappingScaleToFit));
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
void DialogHost::openDestination(const std::string& queueId, bool firstOne) {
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
void DialogHost::setPaper(const PaperSpec& paper) {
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

// Runs one step.
void DialogHost::run(const Step& step) {
  StepRecord record;
  bool secret = false;
  if (step.kind == StepKind::Type || step.kind == StepKind::Paste) {
    // Find out early whether the text is a secret, so it is never recorded.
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
  try {
    switch (step.kind) {
      case StepKind::Select:
      case StepKind::Check:
      case StepKind::Type:
      case StepKind::Paste:
      case StepKind::Input:
      case StepKind::Erase:
      case StepKind::Commit:
        runControlStep(step, record);
        break;
      case StepKind::Print:
        endEditing(record);
        runPrint(record);
        break;
      case StepKind::State:
        record.result = "ok";
        steps_.push_back(record);
        std::cout << StateText(state()) << std::endl;
        return;
      default:
        runPanelStep(step, record);
        break;
    }
  } catch (const std::exception& error) {
    collectAlerts();
    record.result = "error";
    record.reason = error.what();
    steps_.push_back(record);
    throw;
  }
  collectAlerts();
  steps_.push_back(record);
}

// A step on a control, as the user would take it.
void DialogHost::runControlStep(const Step& step, StepRecord& record) {
  const std::string& field = step.arg(0);
  Found found;
  switch (step.kind) {
    case StepKind::Select:
      found =
          findField(field, qv::ControlKind::PopUpButton, qv::ControlKind::PopUpButton, "a pop-up");
      break;
    case StepKind::Check:
      found = findField(field, qv::ControlKind::CheckBox, qv::ControlKind::CheckBox, "a check box");
      break;
    default:
      found = findField(field, qv::ControlKind::TextField, qv::ControlKind::SecureTextField,
                        "an entry field");
      // A user types characters: bytes that are no UTF-8 text are none. The
      // message never repeats the text, which may be a password.
      if ((step.kind == StepKind::Type || step.kind == StepKind::Paste) &&
          !qv::IsValidUTF8(step.arg(1))) {
        throw UsageError(step.words[0] + " " + field + ": the text is not UTF-8");
      }
      break;
  }
  record.panel = found.plugIn->name;

  // An entry read from standard input is read whatever the field then does
  // with it, so that the next input step reads the next line.
  std::string input;
  if (step.kind == StepKind::Input) {
    const bool secret = found.control->kind() == qv::ControlKind::SecureTextField;
    const std::string prompt = field + ": ";
    std::string error;
    const std::optional<std::string> line = QVReadInputLine(prompt.c_str(), !secret, &error);
    if (!line) {
      throw UsageError("input " + field + ": standard input has no line left for it");
    }
    // Typed characters are UTF-8 text; the message never repeats the line,
    // which may be a password.
    if (!qv::IsValidUTF8(*line)) {
      throw UsageError("input " + field + ": the line is not UTF-8");
    }
    input = *line;
  }
  if (editing_ != found.control) {
    endEditing(record);
  }

  // 1. A control the user cannot reach ignores the step, whatever it asks.
  if (const qv::UserActionResult can = qv::UserCanAct(*found.control);
      can != qv::UserActionResult::Done) {
    Record(record, can);
    return;
  }

  // 2. The gesture.
  switch (step.kind) {
    case StepKind::Select: {
      auto& popUp = static_cast<qv::PopUpButton&>(*found.control);
      const std::string& choice = step.arg(1);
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
      break;
    }
    case StepKind::Check:
      Record(record,
             static_cast<qv::CheckBox&>(*found.control).userSetChecked(step.arg(1) == "on"));
      break;
    case StepKind::Type:
    case StepKind::Paste:
    case StepKind::Input:
    case StepKind::Erase:
    case StepKind::Commit: {
      auto& entry = static_cast<qv::TextField&>(*found.control);
      qv::UserActionResult result = qv::UserActionResult::Done;
      if (step.kind == StepKind::Type) {
        result = entry.userType(step.arg(1));
      } else if (step.kind == StepKind::Input) {
        result = entry.userType(input);
      } else if (step.kind == StepKind::Paste) {
        result = entry.userPaste(step.arg(1));
      } else if (step.kind == StepKind::Erase) {
        result = entry.userBeginEditing();
        for (long n = std::stol(step.arg(1)); n > 0 && result == qv::UserActionResult::Done; --n) {
          result = entry.userDeleteBackward();
        }
      } else {
        result = entry.userBeginEditing();
        if (result == qv::UserActionResult::Done) {
          result = entry.userEndEditing();
        }
      }
      Record(record, result);
      editing_ = entry.isEditing() ? &entry : nullptr;
      editingName_ = entry.isEditing() ? field : std::string();
      break;
    }
    default:
      break;
  }
}

// Steps on a panel, the paper or the destination.
void DialogHost::runPanelStep(const Step& step, StepRecord& record) {
  // Leaving a panel asks it first: it may abandon the editing of its fields.
  if (step.kind != StepKind::Close && step.kind != StepKind::Hide) {
    endEditing(record);
  }
  record.result = "ok";
  switch (step.kind) {
    case StepKind::Show:
      findPanel(step.arg(0)).panel->willShow();
      break;
    case StepKind::Hide:
      if (!findPanel(step.arg(0)).panel->shouldHide()) {
        record.result = "refused";
        record.reason = "the panel does not let the user leave";
      }
      endEditing(record);
      break;
    case StepKind::Save:
    case StepKind::Restore: {
      PDEPanel& panel = *findPanel(step.arg(0)).panel;
      std::string error;
      const bool done = step.kind == StepKind::Save ? panel.saveValuesAndReturnError(&error)
                                                    : panel.restoreValuesAndReturnError(&error);
      if (!done) {
        record.result = "refused";
        record.reason = error;
      } else if (step.kind == StepKind::Save) {
        storePreset(record);
      }
      break;
    }
    case StepKind::Summary: {
      PlugIn& plugIn = findPanel(step.arg(0));
      plugIn.summary = SummaryToJson(plugIn.panel->summaryInfo());
      break;
    }
    case StepKind::Paper: {
      PaperSpec paper;
      paper.name = step.arg(0);
      ParsePaperSize(step.arg(1), "paper", paper);
      setPaper(paper);
      qv::PlatformProcess::current().defaultCenter().postNotificationName(
          kPMPrintDestinationPaperDidChangeNotification, &callback_);
      break;
    }
    case StepKind::Destination:
      openDestination(step.arg(0), false);
      if (!ppd_) {
        record.reason = "the destination's PPD cannot be read; no panel is open";
      }
      break;
    case StepKind::Close:
      destroyPanels();
      break;
    default:
      break;
  }
  if (step.kind == StepKind::Show || step.kind == StepKind::Hide || step.kind == StepKind::Save ||
      step.kind == StepKind::Restore || step.kind == StepKind::Summary) {
    record.panel = step.arg(0);
  }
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
    if (!options_.json) {
      std::cout << *lpOptions_ << std::endl;
    }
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
  if (!options_.json) {
    std::cout << "request id is " << requestId << " (1 file(s))" << std::endl;
  }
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
  if (!options_.json) {
    std::cout << ended << std::endl;
  }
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

// Writes the settings as an XML property list through a private temporary
// file, so an existing file is replaced whole or not at all. Only a regular
// file is replaced: a symbolic link, a FIFO or a device node is refused, as
// renaming over it would put a file where the link or device was.
void DialogHost::saveSettings(const std::string& path) {
  auto checkTarget = [&path]() {
    try {
      CheckSettingsTarget(path);
    } catch (const UsageError& error) {
      throw UsageError("--save-settings " + path + ": " + error.what());
    }
  };
  checkTarget();
  std::string bytes;
  std::size_t skipped = 0;
  if (!qv::SerializePropertyList(qv::Value(callback_.settings().dictionary()),
                                 qv::PropertyListFormat::Xml, &bytes, &skipped)) {
    throw UsageError("--save-settings " + path + ": the settings have no property-list form");
  }
  if (skipped > 0) {
    Notice("--save-settings: " + std::to_string(skipped) +
           " entries under keys that are not strings left out");
  }
  const std::filesystem::path target(path);
  std::string temporary =
      (target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path()) /
      ("." + target.filename().string() + ".XXXXXX");
  const int fd = mkstemp(temporary.data());  // created with mode 0600
  auto fail = [&](const std::string& what) {
    const std::string reason = std::strerror(errno);
    if (fd >= 0) {
      close(fd);
      unlink(temporary.c_str());
    }
    throw UsageError("--save-settings " + path + ": " + what + ": " + reason);
  };
  if (fd < 0) {
    fail("cannot be created");
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      fail("cannot be written");
    }
    written += static_cast<std::size_t>(n);
  }
  if (fchmod(fd, S_IRUSR | S_IWUSR) != 0 || fsync(fd) != 0) {
    fail("cannot be written");
  }
  if (close(fd) != 0) {
    const std::string reason = std::strerror(errno);
    unlink(temporary.c_str());
    throw UsageError("--save-settings " + path + ": cannot be written: " + reason);
  }
  try {
    checkTarget();
  } catch (const UsageError&) {
    unlink(temporary.c_str());
    throw;
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    unlink(temporary.c_str());
    throw UsageError("--save-settings " + path + ": cannot be replaced: " + reason);
  }
}

}  // namespace qvdialog
