// Plug-in modules through the host's eyes: two bundles whose modules share
// internal names load side by side, each with its own copy of the framework
// attached to the host's log, alerts, notification centre and bundles.

#include "pdeframework/host/plugin-module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "pdeframework/controls/headless-check-box.h"
#include "pdeframework/controls/headless-pop-up-button.h"
#include "pdeframework/controls/headless-text-field.h"
#include "pdeframework/host/host-callback.h"

// The host's own copy of the name both modules define.
const char* QVTestModuleTag() {
  // This must still be the answer after both modules are loaded; anything else would mean that a
  // module's definition had replaced the host's.
  return "host";
}

namespace qv {
namespace {

const std::string kBundles = QV_TEST_BUNDLES;

class PlugInModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    SystemLog::shared().setStandardErrorEnabled(false);
    // The German panel title expected below depends on this setting. It is shared by the whole
    // process, so TearDown takes it back.
    PlatformProcess::current().setPreferredLanguages({"de_DE", "de"});
    // The list of shown alerts outlives a test. Emptying it here keeps an alert left by an earlier
    // test from being counted in this one.
    PlatformProcess::current().takeShownAlerts();
    host_.session().setCurrentPrinter(Printer{"TALVERIN_770"});
    host_.setPPD(&ppd_);
  }
  void TearDown() override {
    PlatformProcess::current().usePreferredLanguagesFromEnvironment();
    SystemLog::shared().setStandardErrorEnabled(true);
  }

  // Loads a test bundle's module and makes its one panel.
  std::unique_ptr<PDEPanel> MakePanel(const std::string& tag, std::unique_ptr<PlugInModule>* module,
                                      std::unique_ptr<PDEPlugIn>* plugIn) {
    *module = PlugInModule::load(Bundle::bundleWithPath(kBundles + "/TestPane" + tag + ".plugin"));
    // Module and plug-in are handed out through the pointers because the caller must keep them as
    // long as the panel. When a later step fails, null comes back and the pointers keep what was
    // made up to then.
    if (!*module) {
      return nullptr;
    }
    *plugIn = (*module)->createPlugIn();
    if (!*plugIn) {
      return nullptr;
    }
    auto panels = (*plugIn)->PDEPanelsForType(kGeneralPrintDialogTypeIDStr, &host_);
    // No list at all and a list of the wrong length both count as failure, so front() below is
    // reached only with exactly one panel.
    if (!panels || panels->size() != 1) {
      return nullptr;
    }
    return std::move(panels->front());
  }

  // The host gets a pointer to this, so it is declared first: members are destroyed in reverse
  // order, and the PPD outlives the host.
  ppd_file_t ppd_{};
  HostCallback host_;
};

TEST_F(PlugInModuleTest, TwoModulesWithClashingNamesStaySeparate) {
  // Modules are declared first, then plug-ins, then panels. Locals are destroyed in reverse, so if
  // the test stops early, each object still goes before the module that holds its code.
  std::unique_ptr<PlugInModule> moduleA;
  std::unique_ptr<PlugInModule> moduleB;
  std::unique_ptr<PDEPlugIn> plugInA;
  std::unique_ptr<PDEPlugIn> plugInB;
  std::unique_ptr<PDEPanel> panelA = MakePanel("A", &moduleA, &plugInA);
  std::unique_ptr<PDEPanel> panelB = MakePanel("B", &moduleB, &plugInB);
  ASSERT_TRUE(panelA);
  ASSERT_TRUE(panelB);

  EXPECT_EQ(panelA->summaryInfo()->get("module").stringValue(), "A");
  EXPECT_EQ(panelB->summaryInfo()->get("module").stringValue(), "B");
  EXPECT_STREQ(QVTestModuleTag(), "host");

  // The internal names are not visible from outside the modules.
  void* handle = dlopen(moduleA->bundle()->executablePath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD gives a handle only for a library that is already loaded, so this also shows that
  // the module was loaded from the bundle's own path.
  ASSERT_NE(handle, nullptr);
  // This is the mangled name of QVTestModuleTag(). A lookup through this handle does not search
  // the host program, so the host's own function of that name cannot be found by mistake.
  EXPECT_EQ(dlsym(handle, "_Z15QVTestModuleTagv"), nullptr);
  EXPECT_EQ(dlsym(handle, "NSLog"), nullptr);
  // The factory is the one name here that must be visible, since the host finds it by its symbol.
  EXPECT_NE(dlsym(handle, "QVCreate_TestPanePlugIn_0A1B2C3D_4E5F_4061_8273_94A5B6C7D8E9"), nullptr);
  // The dlopen above added a reference even without loading anything. It has to be given back, or
  // the module would stay in memory after moduleA is reset.
  dlclose(handle);

  // Both bundles are listed as loaded while their modules are.
  EXPECT_EQ(Bundle::bundleWithIdentifier("talverin.test.pde.A"), moduleA->bundle());
  EXPECT_EQ(Bundle::bundleWithIdentifier("talverin.test.pde.B"), moduleB->bundle());
  // The order matters: the panel and the plug-in run code from the module when they are destroyed,
  // so the module goes last.
  panelA.reset();
  plugInA.reset();
  moduleA.reset();
  EXPECT_EQ(Bundle::bundleWithIdentifier("talverin.test.pde.A"), nullptr);
  EXPECT_NE(Bundle::bundleWithIdentifier("talverin.test.pde.B"), nullptr);
}

TEST_F(PlugInModuleTest, PanelIsBuiltFromItsInterfaceFileAndStrings) {
  std::unique_ptr<PlugInModule> module;
  std::unique_ptr<PDEPlugIn> plugIn;
  std::unique_ptr<PDEPanel> panel = MakePanel("A", &module, &plugIn);
  ASSERT_TRUE(panel);

  // The localized title, made once, in the preferred language.
  const std::string& name = panel->panelName();
  EXPECT_EQ(name, "Testfeld für Drücker");
  // The addresses are compared, not just the texts: the second call must give the same string
  // object, so a reference kept from the first call stays usable.
  EXPECT_EQ(&panel->panelName(), &name);

  View* view = panel->panelView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->name(), "pdeView");
  struct Expected {
    const char* name;
    ControlKind kind;
    bool enabled;
    bool shown;
  };
  // Enabled and shown are independent of each other: the password field is disabled but shown, and
  // the hidden text is enabled but not shown.
  const Expected controls[] = {
      {"titleStaticText", ControlKind::StaticText, true, true},
      {"waitModePopUp", ControlKind::PopUpButton, true, true},
      {"collateCheckBox", ControlKind::CheckBox, true, true},
      {"nameEditText", ControlKind::TextField, true, true},
      {"passwordEditText", ControlKind::SecureTextField, false, true},
      {"hiddenStaticText", ControlKind::StaticText, true, false},
  };
  for (const Expected& expected : controls) {
    Control* control = view->controlNamed(expected.name);
    ASSERT_NE(control, nullptr) << expected.name;
    EXPECT_EQ(control->kind(), expected.kind) << expected.name;
    EXPECT_EQ(control->isEnabled(), expected.enabled) << expected.name;
    EXPECT_EQ(control->isShown(), expected.shown) << expected.name;
  }
  auto* popUp = static_cast<HeadlessPopUpButton*>(view->controlNamed("waitModePopUp"));
  EXPECT_EQ(popUp->numberOfItems(), 3);
  EXPECT_EQ(popUp->indexOfItemWithRepresentedObject("secure"), 1);
  EXPECT_EQ(popUp->titleOfSelectedItem(), "Normal");
  EXPECT_EQ(view->controlNamed("collateCheckBox")->intValue(), 1);
  EXPECT_EQ(view->controlNamed("nameEditText")->stringValue(), "guest");
  // A field the file has no object for stays unconnected.
  EXPECT_EQ(panel->summaryInfo()->get("notAnEntryConnected").booleanValue(), false);
}

TEST_F(PlugInModuleTest, UserActionsReachTheModuleAndItsPlatformCallsReachTheHost) {
  std::unique_ptr<PlugInModule> module;
  std::unique_ptr<PDEPlugIn> plugIn;
  std::unique_ptr<PDEPanel> panel = MakePanel("B", &module, &plugIn);
  ASSERT_TRUE(panel);
  View* view = panel->panelView();
  // The capture starts after the panel is built, so it holds only what the actions below log, and
  // it must be there before the first of them.
  LogCapture log;

  auto* popUp = static_cast<HeadlessPopUpButton*>(view->controlNamed("waitModePopUp"));
  EXPECT_EQ(popUp->userSelectItem(1), UserActionResult::Done);
  auto* box = static_cast<HeadlessCheckBox*>(view->controlNamed("collateCheckBox"));
  EXPECT_EQ(box->userClick(), UserActionResult::Done);
  auto* entry = static_cast<HeadlessTextField*>(view->controlNamed("nameEditText"));
  EXPECT_EQ(entry->userType("!"), UserActionResult::Done);
  // A text field sends its action when editing ends, so without this step the typed text would not
  // reach the settings.
  EXPECT_EQ(entry->userEndEditing(), UserActionResult::Done);
  auto* password = static_cast<HeadlessTextField*>(view->controlNamed("passwordEditText"));
  EXPECT_EQ(password->userType("x"), UserActionResult::IgnoredDisabled);

  // The actions wrote into the host's print settings...
  const DictionaryRef settings = host_.settings().dictionary();
  EXPECT_EQ(settings->get("test.B.waitModePopUp").stringValue(), "Secure Print");
  EXPECT_EQ(settings->get("test.B.collateCheckBox").stringValue(), "0");
  EXPECT_EQ(settings->get("test.B.nameEditText").stringValue(), "guest!");
  // The password field was disabled and ignored the typing, so it sent no action. That is also why
  // nameEditText is the last action below.
  EXPECT_FALSE(settings->contains("test.B.passwordEditText"));
  EXPECT_EQ(panel->summaryInfo()->get("lastAction").stringValue(), "nameEditText");

  // ...and the module's log lines, alerts and notifications are the host's.
  EXPECT_TRUE(log.contains("TestAction B:waitModePopUp"));
  EXPECT_TRUE(panel->shouldPrint());
  const std::vector<AlertRecord> alerts = PlatformProcess::current().takeShownAlerts();
  // The module has its own copy of the framework. The alert turns up in the host's list only
  // because that copy is attached to the host's process object.
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText, "printing from B");
  PlatformProcess::current().defaultCenter().postNotificationName(
      kPMPrintDestinationPaperDidChangeNotification, nullptr);
  EXPECT_EQ(panel->summaryInfo()->get("paperChanges").int32Value(), 1);

  // Destroying the panel stops its observing.
  const std::size_t observers = PlatformProcess::current().defaultCenter().observerCount();
  // The plug-in and the module stay alive here, so the drop in the count can come only from the
  // panel.
  panel.reset();
  // The count is compared with the one just before, since the notification centre is shared by the
  // process and may have other observers.
  EXPECT_EQ(PlatformProcess::current().defaultCenter().observerCount(), observers - 1);
}

TEST_F(PlugInModuleTest, OtherKindsAndMissingPPD) {
  std::unique_ptr<PlugInModule> module =
      PlugInModule::load(Bundle::bundleWithPath(kBundles + "/TestPaneA.plugin"));
  ASSERT_TRUE(module);
  std::unique_ptr<PDEPlugIn> plugIn = module->createPlugIn();
  ASSERT_TRUE(plugIn);
  auto none = plugIn->PDEPanelsForType("6E6ED964-B738-11D3-952F-0050E4603277", &host_);
  // An empty list means that the plug-in has no panel for this kind of dialog. No list at all, as
  // expected below, means that it could not do its work.
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  // The dialog type asked for next is the one that gives a panel in the other tests, so the
  // missing PPD alone accounts for the different result.
  host_.setPPD(nullptr);
  EXPECT_FALSE(plugIn->PDEPanelsForType(kGeneralPrintDialogTypeIDStr, &host_).has_value());
}

}  // namespace
}  // namespace qv
