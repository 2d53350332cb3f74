// A minimal plug-in built twice, as two modules whose internal names clash:
// the same class names and the same external function with different
// answers. Each module reports which one it is, so a host can tell that the
// two copies never meet.

#include <memory>

#include "pdeframework/context/system-log.h"
#include "pdeframework/controls/alert.h"
#include "pdeframework/controls/interface-file.h"
#include "pdeframework/host/plugin-module.h"

// The same symbol in both modules, with a different answer in each.
const char* QVTestModuleTag() {
  return QV_TEST_MODULE_TAG;
}

namespace qvtest {

// One panel: loads its interface file and records its controls' actions.
class TestPane : public PDEPanel, public qv::NibOwner {
 public:
  TestPane(PDEPluginCallback* callback, std::shared_ptr<qv::Bundle> bundle)
      : callback_(callback), bundle_(std::move(bundle)) {
    // The names must be registered before the interface file is loaded, because loading connects
    // its objects through connectOutlet, which looks them up in this table.
    outlets_.add("pdeView", pdeView)
        .add("titleStaticText", titleStaticText)
        .add("waitModePopUp", waitModePopUp)
        .add("collateCheckBox", collateCheckBox)
        .add("nameEditText", nameEditText)
        .add("passwordEditText", passwordEditText)
        .add("notAnEntry", notAnEntry);
    loaded_ = bundle_->loadNibNamed("TestPane", *this);
    // The callback captures this pane, and the pane is also the key under which the observer is
    // registered, so the destructor can remove it.
    qv::PlatformProcess::current().defaultCenter().addObserver(
        this, [this](const qv::Notification&) { ++paperChanges_; },
        kPMPrintDestinationPaperDidChangeNotification, nullptr);
  }

  // Without this, a paper change after the pane is gone would call into a destroyed object.
  ~TestPane() override { qv::PlatformProcess::current().defaultCenter().removeObserver(this); }

  bool connectOutlet(std::string_view name, qv::Control& object) override {
    return outlets_.connect(name, object);
  }
  // Only "TestAction" is known; another name gives an empty action. The returned action holds a
  // plain pointer to the pane, so it must not be run after the pane is destroyed.
  qv::ControlAction actionNamed(std::string_view handler) override {
    if (handler != "TestAction") {
      return nullptr;
    }
    return [this](qv::Control& sender) { TestAction(sender); };
  }
  // The pane takes ownership here. The outlet members are plain pointers that own nothing, so the
  // objects have to be kept for as long as the pane may use them.
  void adoptTopLevelObjects(std::vector<std::unique_ptr<qv::Control>> objects) override {
    for (auto& object : objects) {
      topLevel_.push_back(std::move(object));
    }
  }

  // Stores the sender's value in the print settings and logs it.
  void TestAction(qv::Control& sender) {
    lastAction_ = sender.name();
    // The module's tag is part of the key, so both copies can write to the same settings without
    // overwriting each other: tag "A" and a control named "x" give "test.A.x".
    PMPrintSettingsSetValue(callback_->printSettings(),
                            std::string("test.") + QVTestModuleTag() + "." + sender.name(),
                            sender.stringValue(), false);
    NSLog("TestAction %s:%s", QVTestModuleTag(), sender.name().c_str());
  }

  qv::View* panelView() override { return pdeView; }
  const std::string& panelName() override {
    // The title is looked up on the first call and then kept, since the method returns a reference
    // that has to stay valid after it returns.
    if (!name_) {
      name_ = bundle_->localizedStringForKey("PDETitle", nullptr, nullptr);
    }
    return *name_;
  }
  std::string panelKind() override { return bundle_->bundleIdentifier(); }
  void willShow() override {}
  bool shouldHide() override { return true; }
  bool shouldPrint() override {
    // The alert's text names the module that ran it. Its answer is ignored, so printing is always
    // allowed.
    qv::Alert::alertWithMessageText(std::string("printing from ") + QVTestModuleTag(), std::nullopt,
                                    std::nullopt, std::nullopt, "")
        ->runModal();
    return true;
  }
  bool saveValuesAndReturnError(std::string*) override { return true; }
  bool restoreValuesAndReturnError(std::string*) override { return true; }
  std::vector<std::string> supportedPPDOptionKeys() override { return {"WaitMode"}; }
  void PPDOptionKeyValueDidChange(const std::string&, const std::string&) override {}
  // Reports the pane's state at the time of the call, which lets a host check loading, actions and
  // notifications without reaching into the module's classes.
  qv::DictionaryRef summaryInfo() override {
    qv::DictionaryRef summary = qv::Dictionary::create();
    summary->set("module", QVTestModuleTag());
    summary->set("loaded", qv::Value::boolean(loaded_));
    summary->set("lastAction", lastAction_);
    summary->set("paperChanges", qv::Value::integer(paperChanges_));
    // Tells whether the interface file connected an object to this outlet; the pointer stays null
    // otherwise.
    summary->set("notAnEntryConnected", qv::Value::boolean(notAnEntry != nullptr));
    qv::ArrayRef order = qv::Array::create();
    // Only "module" is listed for display, though the dictionary holds the other entries as well.
    order->append("module");
    summary->set("Summary Display Order", order);
    return summary;
  }

  qv::View* pdeView = nullptr;
  qv::TextField* titleStaticText = nullptr;
  qv::PopUpButton* waitModePopUp = nullptr;
  qv::CheckBox* collateCheckBox = nullptr;
  qv::TextField* nameEditText = nullptr;
  qv::TextField* passwordEditText = nullptr;
  qv::TextField* notAnEntry = nullptr;

 private:
  // Not owned: the host's callback object must outlive the pane, because TestAction writes through
  // it.
  PDEPluginCallback* callback_;
  std::shared_ptr<qv::Bundle> bundle_;
  qv::OutletTable outlets_;
  std::vector<std::unique_ptr<qv::Control>> topLevel_;
  std::optional<std::string> name_;
  std::string lastAction_;
  int paperChanges_ = 0;
  bool loaded_ = false;
};

}  // namespace qvtest

// The principal class; its full name is given by the build.
class QV_TEST_PLUGIN_CLASS : public PDEPlugIn {
 public:
  bool initWithBundle(std::shared_ptr<qv::Bundle> bundle) override {
    // The first bundle is kept; a repeated call leaves it in place and still reports success.
    if (!bundle_) {
      bundle_ = std::move(bundle);
    }
    return true;
  }
  std::optional<std::vector<std::unique_ptr<PDEPanel>>> PDEPanelsForType(
      const std::string& kind, PDEPluginCallback* hostInfo) override {
    std::vector<std::unique_ptr<PDEPanel>> panels;
    // The kind is checked before the host, so an unsupported kind gives an empty list even when
    // the host is null. An empty list means no panels for this kind, while nullopt below means the
    // panels could not be made.
    if (kind != kGeneralPrintDialogTypeIDStr) {
      return panels;
    }
    if (hostInfo == nullptr || hostInfo->ppdFile() == nullptr) {
      return std::nullopt;
    }
    // The pane loads its interface file from this bundle in its constructor, so initWithBundle
    // must have run first. The pane shares ownership of the bundle with the plug-in.
    panels.push_back(std::make_unique<qvtest::TestPane>(hostInfo, bundle_));
    return panels;
  }

 private:
  std::shared_ptr<qv::Bundle> bundle_;
};

QV_EXPORT_PDE_PLUGIN(QV_TEST_PLUGIN_CLASS)
