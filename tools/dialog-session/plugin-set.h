// The plug-ins a dialog session loaded: their modules, the plug-in objects
// and the panels they made for the current destination.
//
// Destruction order: panels first, then the plug-in objects, then the print
// settings rehomed (see shutDown), then the modules. A panel's or plug-in's
// objects are released through code of the module that made them, so each
// module is unloaded last.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "pdeframework/host/host-callback.h"
#include "pdeframework/host/pde-plugin.h"
#include "pdeframework/host/plugin-module.h"
#include "pdeframework/host/system-log.h"

namespace qv::session {

// One plug-in: its module, its principal class and the panel it made.
// Members are destroyed panel first, module last.
struct PlugIn {
  std::string name;
  std::unique_ptr<qv::PlugInModule> module;
  std::unique_ptr<PDEPlugIn> plugIn;
  std::unique_ptr<PDEPanel> panel;
  std::optional<nlohmann::ordered_json> summary;  // the panel's last summary, as JSON
};

class PlugInSet {
 public:
  using Notice = std::function<void(const std::string& text)>;

  PlugInSet() = default;
  PlugInSet(const PlugInSet&) = delete;
  PlugInSet& operator=(const PlugInSet&) = delete;
  ~PlugInSet();

  // Loads the bundles of `panels` (none: every installed one) from `folder`.
  // A bundle that cannot be loaded throws HostError, or with `skipUnloadable`
  // is left out, told to `notice` and listed in missing(). `log` holds the
  // platform's log lines, the last of which says why a load failed.
  void load(const std::string& folder, const std::optional<std::vector<std::string>>& panels,
            bool skipUnloadable, const qv::LogCapture& log, const Notice& notice);

  // Asks every plug-in for its print-dialog panel on `callback`'s destination
  // (`queueId`, with a PPD or not); what a plug-in does not make is told.
  void createPanels(qv::HostCallback& callback, const std::string& queueId, bool hasPPD,
                    const Notice& notice);
  // Destroys every panel; the plug-ins stay.
  void destroyPanels();
  // Panels, plug-in objects, the settings rehomed, modules.
  void shutDown(qv::HostCallback& callback);

  std::vector<PlugIn>& plugIns() { return plugIns_; }
  const std::vector<PlugIn>& plugIns() const { return plugIns_; }
  // An open panel's plug-in by panel name; throws UsageError for a panel the
  // session does not know or that is not open.
  PlugIn& openPanel(const std::string& name);
  // The plug-ins left out, each with why.
  const std::vector<std::string>& missing() const { return missing_; }

 private:
  void loadOne(const std::string& folder, const std::string& name, const qv::LogCapture& log);

  std::vector<PlugIn> plugIns_;
  std::vector<std::string> missing_;
};

// Replaces the containers in the print settings by copies this program made.
//
// The panels store dictionaries they made in the settings (their model
// dictionaries); such an object is released through code of the module that
// made it, so it must go while that module is still loaded.
void RehomeSettings(const qv::DictionaryRef& settings);

}  // namespace qv::session
