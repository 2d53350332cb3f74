// The dialog host: plug-ins, destination, panels and the user's steps.

#include "tools/qvdialog/dialog-host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "tools/qvdialog/lp-submit.h"
#include "tools/qvdialog/state-json.h"

namespace qvdialog {

namespace {

// The print-settings key of the page-to-paper mapping; 2 scales to fit.
constexpr const char* kPageToPaperMappingTypeKey = "com.apple.print.PageToPaperMappingType";
constexpr std::int64_t kPageToPaperMappingScaleToFit = 2;

// Prints one of qvdialog's own notices.
void Notice(const std::string& text) {
  std::cerr << "qvdialog: " << text << "\n";
}

// Closes a PPD.
void ClosePPD(ppd_file_t* ppd) {
  if (ppd != nullptr) {
    ppdClose(ppd);
  }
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

DialogHost::DialogHost(Options options) : options_(std::move(options)), ppd_(nullptr, ClosePPD) {}

DialogHost::~DialogHost() {
  shutDown();
}

// Settings, plug-ins, first destination.
void DialogHost::start() {
  // 1. The document's page format and what the dialog's settings say of paper.
  setPaper(options_.paper);
  callback_.document().setOrientation(static_cast<PMOrientation>(options_.orientation));
  loadSettings();
  const qv::DictionaryRef settings = callback_.settings().dictionary();
  if (options_.fitToPage) {
    settings->set(kPageToPaperMappingTypeKey, qv::Value::integer(kPageToPaperMappingScaleToFit));
  }
  if (options_.destinationPaper) {
    settings->set(kPMPaperNameKey, *options_.destinationPaper);
  }

  // 2. The plug-ins, then the destination with its panels.
  loadPlugIns();
  openDestination(options_.queueId, true);
}

// Starts from the settings file, when one is given.
void DialogHost::loadSettings() {
  if (!options_.settingsFile) {
    return;
  }
  std::string error;
  const qv::Value value = qv::ReadPropertyListFile(*options_.settingsFile, true, &error);
  if (value.isNone()) {
    throw UsageError("--settings " + *options_.settingsFile + ": " + error);
  }
  const qv::DictionaryRef read = value.asDictionary();
  if (!read) {
    throw UsageError("--settings " + *options_.settingsFile +
                     ": not print settings (the property list is not a dictionary)");
  }
  const qv::DictionaryRef settings = callback_.settings().dictionary();
  for (const auto& [key, item] : read->entries()) {
    settings->set(key, item);
  }
}

// Loads the bundles of the panels asked for, or of every installed one.
void DialogHost::loadPlugIns() {
  namespace fs = std::filesystem;
  const std::string& folder = options_.pluginFolder;
  std::vector<std::string> names;
  if (options_.panels) {
    names = *options_.panels;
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
}

// Makes a queue the current printer, with its PPD, and opens the panels.
void DialogHost::openDestination(const std::string& queueId, bool firstOne) {
  // 1. The new destination's PPD, opened and marked as the printing system's own.
  const auto chosen = options_.ppdForQueue.find(queueId);
  const std::string path = chosen != options_.ppdForQueue.end() ? chosen->second : options_.ppd;
  PPDHandle ppd(ppdOpenFile(path.c_str()), ClosePPD);
  std::string failure;
  if (!ppd) {
    int line = 0;
    const ppd_status_t status = ppdLastError(&line);
    failure = "the PPD " + path + " cannot be read: " + ppdErrorString(status) +
              (line > 0 ? " (line " + std::to_string(line) + ")" : "");
    if (firstOne) {
      throw HostError(failure);
    }
  } else {
    ppdMarkDefaults(ppd.get());
  }

  // 2. The printing system switches to it.
  queueId_ = queueId;
  ppdPath_ = ppd ? std::optional<std::string>(path) : std::nullopt;
  callback_.session().setCurrentPrinter(qv::Printer{queueId});
  callback_.setPPD(ppd.get());
  ppd_ = std::move(ppd);
  if (!failure.empty()) {
    Notice("destination " + queueId + ": " + failure + "; no panel opens");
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
  for (const std::string& path : temporaryPPDs_) {
    std::remove(path.c_str());
  }
  temporaryPPDs_.clear();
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
    case StepKind::Erase:
    case StepKind::Commit: {
      auto& entry = static_cast<qv::TextField&>(*found.control);
      qv::UserActionResult result = qv::UserActionResult::Done;
      if (step.kind == StepKind::Type) {
        result = entry.userType(step.arg(1));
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
      destroyPanels();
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

  Json options = Json::object();
  std::vector<std::pair<std::string, std::string>> lpOptions;
  for (const auto& [key, value] : callback_.settings().dictionary()->entries()) {
    if (key.isString() && value.isString()) {
      options[*key.asString()] = *value.asString();
      if (IsJobOptionName(*key.asString())) {
        lpOptions.emplace_back(*key.asString(), *value.asString());
      } else {
        Notice("print: \"" + *key.asString() + "\" cannot be a job option name; not submitted");
      }
    }
  }
  jobOptions_ = std::move(options);

  if (options_.printTo) {
    const std::string failure = RunLp(LpArguments(*options_.printTo, lpOptions, *options_.jobFile));
    if (!failure.empty()) {
      throw HostError("print: the job was not submitted to " + *options_.printTo + ": " + failure);
    }
    record.reason = "submitted to " + *options_.printTo;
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
                         {"ppd", ppdPath_ ? Json(*ppdPath_) : Json(nullptr)}};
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

// Whether a queue has its own PPD.
bool DialogHost::hasPPDForQueue(const std::string& queueId) const {
  return options_.ppdForQueue.count(queueId) != 0;
}

// Gives a queue its PPD.
void DialogHost::setPPDForQueue(const std::string& queueId, const std::string& ppd,
                                bool temporary) {
  options_.ppdForQueue[queueId] = ppd;
  if (temporary) {
    temporaryPPDs_.push_back(ppd);
  }
}

// The last step's reason or message.
std::string DialogHost::lastStepReason() const {
  return steps_.empty() ? std::string() : steps_.back().reason;
}

// The state as indented JSON text; bytes that are not UTF-8 (a step's text may
// hold any) show as U+FFFD.
std::string StateText(const Json& state) {
  return state.dump(2, ' ', false, Json::error_handler_t::replace);
}

// Writes the settings as an XML property list through a private temporary
// file, so an existing file is replaced whole or not at all.
void DialogHost::saveSettings(const std::string& path) {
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
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    unlink(temporary.c_str());
    throw UsageError("--save-settings " + path + ": cannot be replaced: " + reason);
  }
}

}  // namespace qvdialog
