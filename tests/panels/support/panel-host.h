// Test support for the panel plug-ins: a dialog host that loads the built
// panel bundles as the print dialog does (bundle, module, principal class,
// PDEPanelsForType with its callback object), holds the destination's PPD
// with its defaults marked, and reaches the panels' controls through their
// views.
#pragma once

#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdeframework/controls/check-box.h"
#include "pdeframework/controls/headless-check-box.h"
#include "pdeframework/controls/headless-pop-up-button.h"
#include "pdeframework/controls/pop-up-button.h"
#include "pdeframework/controls/text-field.h"
#include "pdeframework/controls/view.h"
#include "pdeframework/host/bundle.h"
#include "pdeframework/host/host-callback.h"
#include "pdeframework/host/platform-process.h"
#include "pdeframework/host/plugin-module.h"

namespace qvtest {

// Where the build puts the plug-in bundles, the panels' fixture PPDs and the
// sample PPD.
inline const std::string kPlugInFolder = QV_PLUGIN_FOLDER;
inline const std::string kPanelFixtures = QV_PANEL_FIXTURES;
inline const std::string kSamplePPD = QV_SAMPLE_PPD;

// The panels' bundle names.
inline constexpr const char* kFinishingBundle = "FinishingPane";
inline constexpr const char* kSetupBundle = "SetupPane";
inline constexpr const char* kSecurityBundle = "SecurityPane";

// A fixture PPD of tests/fixtures/panels.
inline std::string PanelFixture(const std::string& name) {
  return kPanelFixtures + "/" + name;
}

struct PPDCloser {
  void operator()(ppd_file_t* ppd) const {
    if (ppd != nullptr) {
      ppdClose(ppd);
    }
  }
};

// A dialog host for one destination. Panels it makes must be destroyed
// before it is (they are the caller's).
class PanelHost {
 public:
  // Opens `ppdPath` (none: a destination without PPD) with its defaults
  // marked, and makes `queue` the current printer with an A4 document.
  explicit PanelHost(const std::optional<std::string>& ppdPath,
                     const std::string& queue = "TALVERIN_750")
      : queue_(queue) {
    if (ppdPath) {
      ppd_.reset(ppdOpenFile(ppdPath->c_str()));
      EXPECT_NE(ppd_, nullptr) << "cannot open " << *ppdPath;
      if (ppd_) {
        ppdMarkDefaults(ppd_.get());
      }
    }
    callback_.setPPD(ppd_.get());
    callback_.session().setCurrentPrinter(qv::Printer{queue});
    setDocumentPaper("A4", 595, 842);
  }
  PanelHost(const PanelHost&) = delete;
  PanelHost& operator=(const PanelHost&) = delete;

  // The print settings go first: the model dictionaries in them were made by
  // the plug-ins' modules, whose code must still be there to release them.
  ~PanelHost() {
    qv::DictionaryRef values = settings();
    while (!values->isEmpty()) {
      values->remove(values->entries().back().first);
    }
    plugIns_.clear();
  }

  // Loads a plug-in bundle of the build once and makes its principal class.
  PDEPlugIn* plugIn(const std::string& bundleName) { return plugInAt(BundlePath(bundleName)); }

  // The same for the bundle folder at `path` (a test's own build of a plug-in).
  PDEPlugIn* plugInAt(const std::string& path) {
    LoadedPlugIn& loaded = plugIns_[path];
    if (!loaded.plugIn) {
      loaded.module = qv::PlugInModule::load(qv::Bundle::bundleWithPath(path));
      EXPECT_NE(loaded.module, nullptr) << "cannot load " << path;
      if (loaded.module) {
        loaded.plugIn = loaded.module->createPlugIn();
      }
    }
    return loaded.plugIn.get();
  }

  // One panel of the print dialog's kind from the bundle at `path`, or null.
  std::unique_ptr<PDEPanel> makePanelAt(const std::string& path) {
    PDEPlugIn* made = plugInAt(path);
    auto panels = made != nullptr ? made->PDEPanelsForType(kGeneralPrintDialogTypeIDStr, &callback_)
                                  : std::nullopt;
    if (!panels || panels->size() != 1) {
      return nullptr;
    }
    return std::move(panels->front());
  }

  // The plug-in's answer to PDEPanelsForType with this host's callback object.
  std::optional<std::vector<std::unique_ptr<PDEPanel>>> panelsForType(
      const std::string& bundleName, const std::string& kind = kGeneralPrintDialogTypeIDStr) {
    PDEPlugIn* made = plugIn(bundleName);
    if (made == nullptr) {
      return std::nullopt;
    }
    return made->PDEPanelsForType(kind, &callback_);
  }

  // One panel of the print dialog's kind, or null.
  std::unique_ptr<PDEPanel> makePanel(const std::string& bundleName) {
    auto panels = panelsForType(bundleName);
    if (!panels || panels->size() != 1) {
      return nullptr;
    }
    return std::move(panels->front());
  }

  // The document's paper (name and size in points, portrait).
  void setDocumentPaper(const std::string& name, double width, double length) {
    callback_.document() =
        qv::PageFormat(qv::Paper{name}, kPMPortrait, PMRect{0, 0, length, width});
  }

  // The top level of the print settings.
  qv::DictionaryRef settings() { return callback_.settings().dictionary(); }

  // The model dictionary of the current queue ("750": the finishing and
  // setup panels'; "770": the security panel's); null when there is none.
  qv::DictionaryRef model(const std::string& modelKey = "750") {
    qv::DictionaryRef perModel = settings()->get(modelKey).asDictionary();
    return perModel ? perModel->get(queue_).asDictionary() : nullptr;
  }

  // A string the model dictionary holds; none when absent.
  std::optional<std::string> modelValue(const std::string& key,
                                        const std::string& modelKey = "750") {
    qv::DictionaryRef found = model(modelKey);
    return found ? found->get(key).stringValue() : std::nullopt;
  }

  // Makes another queue the current printer, as the user picking another
  // destination with the same PPD.
  void setQueue(const std::string& queue) {
    queue_ = queue;
    callback_.session().setCurrentPrinter(qv::Printer{queue});
  }

  qv::HostCallback& callback() { return callback_; }
  ppd_file_t* ppd() { return ppd_.get(); }
  const std::string& queue() const { return queue_; }

  static std::string BundlePath(const std::string& bundleName) {
    return kPlugInFolder + "/" + bundleName + ".plugin";
  }

 private:
  struct LoadedPlugIn {
    std::unique_ptr<qv::PlugInModule> module;
    std::unique_ptr<PDEPlugIn> plugIn;
    ~LoadedPlugIn() { plugIn.reset(); }
  };

  std::unique_ptr<ppd_file_t, PPDCloser> ppd_;
  qv::HostCallback callback_;
  std::string queue_;
  std::map<std::string, LoadedPlugIn> plugIns_;
};

// A control of a panel by field name; fails the test when it is missing.
template <class T>
T* Field(PDEPanel& panel, const std::string& name) {
  qv::View* view = panel.panelView();
  qv::Control* control = view != nullptr ? view->controlNamed(name) : nullptr;
  EXPECT_NE(control, nullptr) << "no control " << name;
  return static_cast<T*>(control);
}

inline qv::HeadlessPopUpButton* PopUp(PDEPanel& panel, const std::string& name) {
  return Field<qv::HeadlessPopUpButton>(panel, name);
}
inline qv::HeadlessCheckBox* CheckBoxField(PDEPanel& panel, const std::string& name) {
  return Field<qv::HeadlessCheckBox>(panel, name);
}
inline qv::TextField* Label(PDEPanel& panel, const std::string& name) {
  return Field<qv::TextField>(panel, name);
}

// The choice keyword of a pop-up's selected item; none when nothing is selected.
inline std::optional<std::string> SelectedChoice(qv::PopUpButton* popUp) {
  qv::MenuItem* item = popUp->itemAtIndex(popUp->indexOfSelectedItem());
  return item != nullptr ? item->representedObject() : std::nullopt;
}

// Whether the pop-up item representing `choice` is enabled.
inline bool ItemEnabled(qv::PopUpButton* popUp, const std::string& choice) {
  qv::MenuItem* item = popUp->itemAtIndex(popUp->indexOfItemWithRepresentedObject(choice));
  EXPECT_NE(item, nullptr) << "no item " << choice;
  return item != nullptr && item->isEnabled();
}

// The user picks the item representing `choice`; the result of the gesture.
inline qv::UserActionResult UserSelect(qv::HeadlessPopUpButton* popUp, const std::string& choice) {
  return popUp->userSelectItem(popUp->indexOfItemWithRepresentedObject(choice));
}

// Makes the tests' localized strings English and keeps log lines off
// standard error, for one test.
class QuietEnglishPlatform {
 public:
  QuietEnglishPlatform() {
    qv::SystemLog::shared().setStandardErrorEnabled(false);
    qv::SystemLog::shared().setSyslogEnabled(false);
    qv::PlatformProcess::current().setPreferredLanguages({"en"});
  }
  ~QuietEnglishPlatform() {
    qv::PlatformProcess::current().usePreferredLanguagesFromEnvironment();
    qv::SystemLog::shared().setStandardErrorEnabled(true);
  }
  QuietEnglishPlatform(const QuietEnglishPlatform&) = delete;
  QuietEnglishPlatform& operator=(const QuietEnglishPlatform&) = delete;
};

}  // namespace qvtest
