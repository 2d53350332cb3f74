// The process-wide services shared by the host and its plug-in modules.

#include "pdeframework/host/platform-process.h"

#include <algorithm>
#include <cstdlib>

#include "pdeframework/controls/alert.h"
#include "pdeframework/controls/widget-factory.h"

namespace qv {

namespace {

// The host's process once this copy of the framework is attached to it.
PlatformProcess* attachedProcess = nullptr;

}  // namespace

PlatformProcess::PlatformProcess() : headlessFactory_(std::make_shared<HeadlessWidgetFactory>()) {}
PlatformProcess::~PlatformProcess() = default;

// The attached host's process, or this copy's own.
PlatformProcess& PlatformProcess::current() {
  if (attachedProcess != nullptr) {
    return *attachedProcess;
  }
  static PlatformProcess own;
  return own;
}

// The default notification centre is the process's.
NotificationCenter& NotificationCenter::defaultCenter() {
  return PlatformProcess::current().defaultCenter();
}

// Attaches this copy of the framework to the host's process.
bool PlatformProcess::attach(PlatformProcess* host) {
  if (host == nullptr || host->interfaceVersion() != kInterfaceVersion ||
      host->layoutSize() != sizeof(PlatformProcess)) {
    return false;
  }
  attachedProcess = host;
  return true;
}

// Sets how alerts are shown.
void PlatformProcess::setAlertPresenter(AlertPresenter presenter) {
  std::lock_guard lock(mutex_);
  presenter_ = std::move(presenter);
}

// Records an alert, then shows it through the host's presenter (or, without
// one, closes it at once with its default button).
int PlatformProcess::presentAlert(const Alert& alert) {
  AlertPresenter presenter;
  {
    std::lock_guard lock(mutex_);
    presenter = presenter_;
    AlertRecord record{alert.messageText(), alert.informativeText(), {alert.defaultButton()}};
    if (alert.alternateButton()) {
      record.buttons.push_back(*alert.alternateButton());
    }
    if (alert.otherButton()) {
      record.buttons.push_back(*alert.otherButton());
    }
    shownAlerts_.push_back(std::move(record));
  }
  return presenter ? presenter(alert) : NSAlertDefaultReturn;
}

// Hands over the recorded alerts.
std::vector<AlertRecord> PlatformProcess::takeShownAlerts() {
  std::lock_guard lock(mutex_);
  return std::exchange(shownAlerts_, {});
}

// Installs the host's widget factory.
void PlatformProcess::setWidgetFactory(std::shared_ptr<WidgetFactory> factory) {
  std::lock_guard lock(mutex_);
  widgetFactory_ = std::move(factory);
}

// The host's widget factory, else the headless one.
WidgetFactory& PlatformProcess::widgetFactory() {
  std::lock_guard lock(mutex_);
  return widgetFactory_ ? *widgetFactory_ : *headlessFactory_;
}

// Lists a loaded bundle under its identifier.
void PlatformProcess::addLoadedBundle(std::string identifier, std::shared_ptr<Bundle> bundle) {
  if (!bundle) {
    return;
  }
  std::lock_guard lock(mutex_);
  std::erase_if(bundles_, [&](const LoadedBundle& listed) {
    return listed.bundle == bundle || (!identifier.empty() && listed.identifier == identifier);
  });
  bundles_.push_back({std::move(identifier), std::move(bundle)});
}

// Takes a bundle off the list.
void PlatformProcess::removeLoadedBundle(const Bundle* bundle) {
  std::lock_guard lock(mutex_);
  std::erase_if(bundles_,
                [bundle](const LoadedBundle& listed) { return listed.bundle.get() == bundle; });
}

// Finds a loaded bundle by identifier.
std::shared_ptr<Bundle> PlatformProcess::loadedBundleWithIdentifier(
    std::string_view identifier) const {
  std::lock_guard lock(mutex_);
  for (const LoadedBundle& listed : bundles_) {
    if (listed.identifier == identifier) {
      return listed.bundle;
    }
  }
  return nullptr;
}

// Sets the preferred languages.
void PlatformProcess::setPreferredLanguages(std::vector<std::string> languages) {
  std::lock_guard lock(mutex_);
  languages_ = std::move(languages);
}

// Forgets the host's languages.
void PlatformProcess::usePreferredLanguagesFromEnvironment() {
  std::lock_guard lock(mutex_);
  languages_.reset();
}

// The preferred languages: the host's, else the environment's.
std::vector<std::string> PlatformProcess::preferredLanguages() const {
  {
    std::lock_guard lock(mutex_);
    if (languages_) {
      return *languages_;
    }
  }
  return LanguagesFromEnvironment();
}

namespace {

// Adds "ll_CC" and "ll" of one locale name to the list, once each.
void AddLocaleLanguages(std::string_view locale, std::vector<std::string>* languages) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") {
    return;
  }
  auto add = [languages](std::string_view language) {
    if (!language.empty() &&
        std::find(languages->begin(), languages->end(), language) == languages->end()) {
      languages->emplace_back(language);
    }
  };
  add(locale);
  add(locale.substr(0, locale.find('_')));
}

}  // namespace

// The languages the environment asks for.
std::vector<std::string> LanguagesFromEnvironment() {
  std::vector<std::string> languages;
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  const char* list = std::getenv("LANGUAGE");
  std::string_view rest = list != nullptr ? list : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    AddLocaleLanguages(rest.substr(0, colon), &languages);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  AddLocaleLanguages(locale, &languages);
  return languages;
}

}  // namespace qv
