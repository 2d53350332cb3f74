// The process-wide services of the dialog platform: the system log, the
// default notification centre, the alert presenter, the widget factory, the
// list of loaded bundles and the preferred languages of localized strings.
//
// The framework is compiled into the host and into every plug-in module with
// its symbols hidden, so each module has its own copy of this code. A module's
// factory attaches its copy to the host's PlatformProcess before the plug-in
// does anything, so that all of them share the host's log, notification
// centre, alerts, widgets and bundles. This is the only process-wide object of the
// platform; everything else is reached through the host's callback object.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdeframework/host/notification-center.h"
#include "pdeframework/host/system-log.h"

namespace qv {

class Alert;
class Bundle;
class WidgetFactory;

// What the platform records of an alert the user was shown.
struct AlertRecord {
  std::string messageText;
  std::string informativeText;
  std::vector<std::string> buttons;  // default first, then alternate and other when given
};

class PlatformProcess {
 public:
  // Raised whenever the layout of this class or of what the modules share changes.
  static constexpr int kInterfaceVersion = 2;

  // Shows an alert modally and returns the button code.
  using AlertPresenter = std::function<int(const Alert& alert)>;

  PlatformProcess();
  ~PlatformProcess();
  PlatformProcess(const PlatformProcess&) = delete;
  PlatformProcess& operator=(const PlatformProcess&) = delete;

  // The process these platform calls go to: the attached host's, else this
  // copy's own.
  static PlatformProcess& current();

  // Makes `host` the process of this copy of the framework. A module's factory
  // calls it first. False, and nothing changes, when `host` is null or was
  // built with another interface version or layout.
  static bool attach(PlatformProcess* host);

  int interfaceVersion() const { return version_; }
  std::size_t layoutSize() const { return layoutSize_; }

  SystemLog& log() { return log_; }
  NotificationCenter& defaultCenter() { return center_; }

  // Alerts. Every alert is recorded; without a presenter it is closed at once
  // with its default button, as a headless host does.
  void setAlertPresenter(AlertPresenter presenter);
  int presentAlert(const Alert& alert);
  // The alerts recorded so far (oldest first); taking them clears the record.
  std::vector<AlertRecord> takeShownAlerts();

  // The factory that makes the widgets of interface files: the host's, else
  // the headless one. The host keeps its factory alive while panels exist;
  // null goes back to the headless one.
  void setWidgetFactory(std::shared_ptr<WidgetFactory> factory);
  WidgetFactory& widgetFactory();

  // Loaded bundles. Adding a bundle under an identifier already listed
  // replaces the older one.
  void addLoadedBundle(std::string identifier, std::shared_ptr<Bundle> bundle);
  void removeLoadedBundle(const Bundle* bundle);
  std::shared_ptr<Bundle> loadedBundleWithIdentifier(std::string_view identifier) const;

  // Languages for localized strings, most preferred first. Set by the host,
  // or else taken from LANGUAGE, LC_ALL, LC_MESSAGES and LANG. English is
  // always the last resort and need not be listed.
  void setPreferredLanguages(std::vector<std::string> languages);
  // Goes back to the environment's languages.
  void usePreferredLanguagesFromEnvironment();
  std::vector<std::string> preferredLanguages() const;

 private:
  // These two come first, so that a copy built differently can still read them.
  int version_ = kInterfaceVersion;
  std::size_t layoutSize_ = sizeof(PlatformProcess);
  SystemLog log_;
  NotificationCenter center_;
  mutable std::mutex mutex_;
  AlertPresenter presenter_;
  std::vector<AlertRecord> shownAlerts_;
  std::shared_ptr<WidgetFactory> widgetFactory_;
  std::shared_ptr<WidgetFactory> headlessFactory_;
  struct LoadedBundle {
    std::string identifier;
    std::shared_ptr<Bundle> bundle;
  };
  std::vector<LoadedBundle> bundles_;
  std::optional<std::vector<std::string>> languages_;
};

// The languages the environment asks for, most preferred first: the entries of
// LANGUAGE (a colon-separated list), then LC_ALL, LC_MESSAGES or LANG (the
// first that is set). "C" and "POSIX"
// stand for no language. Each "ll_CC.codeset@modifier" gives "ll_CC" then "ll".
std::vector<std::string> LanguagesFromEnvironment();

}  // namespace qv
