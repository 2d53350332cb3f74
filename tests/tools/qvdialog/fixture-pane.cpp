// A fixture panel plug-in for qvdialog's tests, built on the plug-in protocol
// alone, as the real panels are. It keeps its values in the "750" model
// dictionary of the current queue, refreshes its controls from there after
// every action, disables what its small rules forbid, answers the paper
// notification, and refuses to print a secure job without a PIN.
//
// Built twice: FIXTURE_UI names the interface file ("FixtureFinishing" or
// "FixtureSetup"); fields a file lacks are simply not there.

#include <map>
#include <memory>
#include <string>

#include "pdeframework/context/system-log.h"
#include "pdeframework/controls/alert.h"
#include "pdeframework/controls/check-box.h"
#include "pdeframework/controls/interface-file.h"
#include "pdeframework/controls/pop-up-button.h"
#include "pdeframework/controls/text-field.h"
#include "pdeframework/host/plugin-module.h"

namespace fixture {

constexpr const char* kModelKey = "750";

// The controls bound to model-dictionary keys, with the value each starts with.
struct Binding {
  const char* field;
  const char* key;
  const char* defaultValue;
};
constexpr Binding kBindings[] = {
    {"staplePopUp", "Staple", "none"},
    {"duplexCheckBox", "QVDuplex", "False"},
    {"jobNameEditText", "talverin.fixture.jobName", ""},
    {"secureCheckBox", "talverin.fixture.secure", "False"},
    {"pinEditText", "talverin.fixture.pinLength", "0"},
    {"hiddenEditText", "talverin.fixture.hidden", ""},
    {"mediaTypePopUp", "MediaType", "Plain"},
};

class FixturePane;

// The entry field's delegate: takes "+" out of the text and counts changes.
class EntryDelegate : public qv::TextFieldDelegate {
 public:
  explicit EntryDelegate(FixturePane& pane) : pane_(pane) {}
  void textDidChange(qv::TextField& field) override;

 private:
  FixturePane& pane_;
};

class FixturePane : public PDEPanel, public qv::NibOwner {
 public:
  FixturePane(PDEPluginCallback* callback, std::shared_ptr<qv::Bundle> bundle)
      : callback_(callback), bundle_(std::move(bundle)) {
    // 1. The interface file, then the delegates of the entry fields.
    bundle_->loadNibNamed(FIXTURE_UI, *this);
    for (const char* name : {"jobNameEditText", "pinEditText"}) {
      if (auto* field = static_cast<qv::TextField*>(control(name))) {
        field->setDelegate(std::make_unique<EntryDelegate>(*this));
      }
    }
    if (auto* label = static_cast<qv::TextField*>(control("ppdStaticText"))) {
      ppd_file_t* ppd = callback_->ppdFile();
      label->setStringValue(ppd != nullptr && ppd->modelname != nullptr ? ppd->modelname : "");
    }

    // 2. Values: stored ones win, the rest start at their defaults.
    read();
    write();
    updateUI();
    qv::PlatformProcess::current().defaultCenter().addObserver(
        this, [this](const qv::Notification&) { updatePaperSize(); },
        kPMPrintDestinationPaperDidChangeNotification, nullptr);
    NSLog("[Fixture %s] created for %s", FIXTURE_UI, queueId().c_str());
  }

  ~FixturePane() override {
    qv::PlatformProcess::current().defaultCenter().removeObserver(this);
    NSLog("[Fixture %s] destroyed", FIXTURE_UI);
  }

  // NibOwner: every named object is kept by name.
  bool connectOutlet(std::string_view name, qv::Control& object) override {
    controls_[std::string(name)] = &object;
    return true;
  }
  qv::ControlAction actionNamed(std::string_view handler) override {
    if (handler != "FixtureAction") {
      return nullptr;
    }
    return [this](qv::Control& sender) { FixtureAction(sender); };
  }
  void adoptTopLevelObjects(std::vector<std::unique_ptr<qv::Control>> objects) override {
    for (auto& object : objects) {
      topLevel_.push_back(std::move(object));
    }
  }

  // The action: the sender's value into the model dictionary, then a refresh.
  void FixtureAction(qv::Control& sender) {
    for (const Binding& binding : kBindings) {
      if (sender.name() == binding.field) {
        values_[binding.key] = valueOf(sender);
        if (qv::DictionaryRef model = modelDictionary()) {
          model->set(binding.key, values_[binding.key]);
        }
      }
    }
    updateUI();
  }

  // Counts one change of an entry field.
  void countChange() {
    ++changes_;
    if (auto* label = static_cast<qv::TextField*>(control("editCountStaticText"))) {
      label->setStringValue(std::to_string(changes_) + " changes");
    }
  }

  qv::View* panelView() override { return static_cast<qv::View*>(control("pdeView")); }
  const std::string& panelName() override {
    if (!name_) {
      name_ = bundle_->localizedStringForKey("PDETitle", nullptr, nullptr);
    }
    return *name_;
  }
  std::string panelKind() override { return bundle_->bundleIdentifier(); }
  void willShow() override {
    NSLog("[Fixture %s] willShow", FIXTURE_UI);
    updateUI();
  }
  // Abandons the editing of the PIN, as a panel with secret fields does when
  // the user leaves it; other fields are left to the dialog.
  bool shouldHide() override {
    if (auto* pin = static_cast<qv::TextField*>(control("pinEditText"))) {
      pin->abortEditing();
    }
    return true;
  }

  // Refuses a secure job without a PIN; otherwise publishes the model
  // dictionary's strings at the top level of the print settings.
  bool shouldPrint() override {
    if (values_["talverin.fixture.secure"] == "True" &&
        values_["talverin.fixture.pinLength"] == "0") {
      qv::Alert::alertWithMessageText("Enter a PIN for secure printing.", std::nullopt,
                                      std::nullopt, std::nullopt, "")
          ->runModal();
      return false;
    }
    qv::DictionaryRef model = modelDictionary();
    if (model) {
      for (const auto& [key, value] : model->entries()) {
        if (key.isString()) {
          PMPrintSettingsSetValue(callback_->printSettings(), *key.asString(), value, false);
        }
      }
    }
    return true;
  }
  bool saveValuesAndReturnError(std::string*) override {
    write();
    return true;
  }
  bool restoreValuesAndReturnError(std::string*) override {
    values_.clear();
    read();
    write();
    updateUI();
    return true;
  }
  std::vector<std::string> supportedPPDOptionKeys() override { return {"Staple", "QVDuplex"}; }
  void PPDOptionKeyValueDidChange(const std::string&, const std::string&) override {}

  // Titles and shown values of the pop-ups and check boxes, in table order.
  qv::DictionaryRef summaryInfo() override {
    qv::DictionaryRef summary = qv::Dictionary::create();
    qv::ArrayRef order = qv::Array::create();
    for (const Binding& binding : kBindings) {
      qv::Control* found = control(binding.field);
      if (found == nullptr || found->kind() == qv::ControlKind::TextField ||
          found->kind() == qv::ControlKind::SecureTextField) {
        continue;
      }
      const std::string value = found->kind() == qv::ControlKind::CheckBox
                                    ? (found->intValue() == 1 ? "On" : "Off")
                                    : found->stringValue();
      order->append(binding.key);
      summary->set(binding.key, value);
    }
    summary->set("Summary Display Order", order);
    return summary;
  }

 private:
  qv::Control* control(const std::string& name) const {
    const auto found = controls_.find(name);
    return found != controls_.end() ? found->second : nullptr;
  }

  // The current queue id, asked at every call.
  std::string queueId() const {
    PMPrinter printer = nullptr;
    if (PMSessionGetCurrentPrinter(callback_->printSession(), &printer) != noErr) {
      return {};
    }
    return PMPrinterGetID(printer).value_or("");
  }

  // settings[750][queue], made on demand.
  qv::DictionaryRef modelDictionary() const {
    PMPrintSettings settings = callback_->printSettings();
    qv::Value perModel;
    if (PMPrintSettingsGetValue(settings, kModelKey, &perModel) != noErr) {
      PMPrintSettingsSetValue(settings, kModelKey, qv::Value(qv::Dictionary::create()), false);
      PMPrintSettingsGetValue(settings, kModelKey, &perModel);
    }
    const std::string queue = queueId();
    qv::DictionaryRef models = perModel.asDictionary();
    if (!models || queue.empty()) {
      return nullptr;
    }
    if (!models->contains(queue)) {
      models->set(queue, qv::Value(qv::Dictionary::create()));
    }
    return models->get(queue).asDictionary();
  }

  // A control's value as the model dictionary keeps it.
  static std::string valueOf(qv::Control& sender) {
    switch (sender.kind()) {
      case qv::ControlKind::PopUpButton: {
        auto& popUp = static_cast<qv::PopUpButton&>(sender);
        const qv::MenuItem* item = popUp.itemAtIndex(popUp.indexOfSelectedItem());
        return item != nullptr ? item->representedObject().value_or("") : "";
      }
      case qv::ControlKind::CheckBox:
        return sender.intValue() == 1 ? "True" : "False";
      case qv::ControlKind::SecureTextField: {
        std::size_t count = 0;
        for (const char c : sender.stringValue()) {
          count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        }
        return std::to_string(count);
      }
      default:
        return sender.stringValue();
    }
  }

  // Values from the model dictionary; missing ones take their defaults.
  void read() {
    qv::DictionaryRef model = modelDictionary();
    for (const Binding& binding : kBindings) {
      if (control(binding.field) == nullptr) {
        continue;
      }
      const std::optional<std::string> stored =
          model ? model->get(binding.key).stringValue() : std::nullopt;
      values_[binding.key] = stored.value_or(binding.defaultValue);
    }
  }

  // Values into the model dictionary.
  void write() {
    if (qv::DictionaryRef model = modelDictionary()) {
      for (const auto& [key, value] : values_) {
        model->set(key, value);
      }
    }
  }

  // Controls from the values, then the rules.
  void updateUI() {
    // 1. Everything enabled; values shown.
    for (const Binding& binding : kBindings) {
      qv::Control* found = control(binding.field);
      if (found == nullptr) {
        continue;
      }
      found->setEnabled(true);
      const std::string& value = values_[binding.key];
      if (found->kind() == qv::ControlKind::PopUpButton) {
        auto* popUp = static_cast<qv::PopUpButton*>(found);
        popUp->setAutoenablesItems(false);
        for (int i = 0; i < popUp->numberOfItems(); ++i) {
          popUp->itemAtIndex(i)->setEnabled(true);
        }
        const int index = popUp->indexOfItemWithRepresentedObject(value);
        if (index >= 0) {
          popUp->selectItemAtIndex(index);
        }
      } else if (found->kind() == qv::ControlKind::CheckBox) {
        found->setIntValue(value == "True" ? 1 : 0);
      } else if (found->kind() == qv::ControlKind::TextField) {
        if (!static_cast<qv::TextField*>(found)->isEditing()) {
          found->setStringValue(value);
        }
      }
    }

    // 2. Booklets only two-sided; no stapling on envelopes; a PIN only for
    // secure printing; a label grays with its pop-up.
    if (auto* staple = static_cast<qv::PopUpButton*>(control("staplePopUp"))) {
      const int booklet = staple->indexOfItemWithRepresentedObject("booklet");
      if (booklet >= 0) {
        staple->itemAtIndex(booklet)->setEnabled(values_["QVDuplex"] == "True");
      }
      PMPaper paper = nullptr;
      std::string paperName;
      if (PMGetPageFormatPaper(callback_->pageFormat(), &paper) == noErr) {
        PMPaperGetName(paper, &paperName);
      }
      staple->setEnabled(paperName != "Env10");
      if (auto* label = static_cast<qv::TextField*>(control("stapleStaticText"))) {
        label->setTextColor(staple->isEnabled() ? qv::TextColor::Black : qv::TextColor::Gray);
      }
      if (auto* label = static_cast<qv::TextField*>(control("paperStaticText"))) {
        label->setStringValue(paperName + " (" + std::to_string(paperChanges_) + " changes)");
      }
    }
    if (qv::Control* pin = control("pinEditText")) {
      pin->setEnabled(values_["talverin.fixture.secure"] == "True");
    }
  }

  // The paper notification: a refresh with the new paper.
  void updatePaperSize() {
    ++paperChanges_;
    updateUI();
  }

  PDEPluginCallback* callback_;
  std::shared_ptr<qv::Bundle> bundle_;
  std::map<std::string, qv::Control*> controls_;
  std::vector<std::unique_ptr<qv::Control>> topLevel_;
  std::map<std::string, std::string> values_;
  std::optional<std::string> name_;
  int changes_ = 0;
  int paperChanges_ = 0;
};

// Takes "+" out and counts the change.
void EntryDelegate::textDidChange(qv::TextField& field) {
  const std::string text = field.stringValue();
  std::string kept;
  for (const char c : text) {
    if (c != '+') {
      kept += c;
    }
  }
  if (kept != text) {
    field.setStringValue(kept);
  }
  pane_.countChange();
}

}  // namespace fixture

// The principal class; its full name is given by the build.
class FIXTURE_CLASS : public PDEPlugIn {
 public:
  bool initWithBundle(std::shared_ptr<qv::Bundle> bundle) override {
    if (!bundle_) {
      bundle_ = std::move(bundle);
    }
    return true;
  }
  std::optional<std::vector<std::unique_ptr<PDEPanel>>> PDEPanelsForType(
      const std::string& kind, PDEPluginCallback* hostInfo) override {
    std::vector<std::unique_ptr<PDEPanel>> panels;
    if (kind != kGeneralPrintDialogTypeIDStr) {
      return panels;
    }
    if (hostInfo == nullptr || hostInfo->ppdFile() == nullptr) {
      return std::nullopt;
    }
    panels.push_back(std::make_unique<fixture::FixturePane>(hostInfo, bundle_));
    return panels;
  }

 private:
  std::shared_ptr<qv::Bundle> bundle_;
};

QV_EXPORT_PDE_PLUGIN(FIXTURE_CLASS)
