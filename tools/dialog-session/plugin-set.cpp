// Loading the plug-ins, making and destroying their panels, unloading them.

#include "tools/dialog-session/plugin-set.h"

#include <algorithm>
#include <filesystem>

#include "pdeframework/host/bundle.h"
#include "tools/dialog-session/session-config.h"

namespace qv::session {

namespace {

// A copy of a value whose containers, keys included, are all made here,
// keeping each container's mutability.
qv::Value HostCopy(const qv::Value& value) {
  // A value that is neither dictionary nor array falls through both tests and is returned as it
  // is. The copy starts out mutable because it is filled entry by entry.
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

PlugInSet::~PlugInSet() {
  // Panels before plug-ins before modules, whatever the vector's order.
  destroyPanels();
  // Resetting the plug-in objects in a pass of their own keeps every module loaded until the
  // vector goes, after this body. Destroying whole elements instead would unload the first module
  // while the second plug-in's object still existed. The print settings are out of reach here, so
  // a session whose settings hold panel-made containers needs shutDown first.
  for (PlugIn& plugIn : plugIns_) {
    plugIn.plugIn.reset();
  }
}

// The panels asked for, or every installed one.
void PlugInSet::load(const std::string& folder,
                     const std::optional<std::vector<std::string>>& panels, bool skipUnloadable,
                     const qv::LogCapture& log, const Notice& notice) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  if (panels) {
    names = *panels;
  } else if (skipUnloadable) {
    // Every panel the session knows; each that cannot be loaded is named.
    names = KnownPanelNames();
  } else {
    for (const std::string& name : KnownPanelNames()) {
      std::error_code error;
      if (fs::is_directory(fs::path(folder) / BundleNameForPanel(name), error)) {
        names.push_back(name);
      }
    }
    // Only this search insists on a result: an explicitly empty list of panels loads nothing and
    // is no error.
    if (names.empty()) {
      throw HostError("no panel plug-ins in " + folder +
                      " (SecurityPane.plugin, FinishingPane.plugin, SetupPane.plugin)");
    }
  }

  for (const std::string& name : names) {
    try {
      loadOne(folder, name, log);
    } catch (const HostError& error) {
      if (!skipUnloadable) {
        throw;
      }
      notice(error.what());
      missing_.push_back(error.what());
    }
  }
}

// One panel's bundle and its plug-in object; throws HostError.
void PlugInSet::loadOne(const std::string& folder, const std::string& name,
                        const qv::LogCapture& log) {
  namespace fs = std::filesystem;
  const std::string path = (fs::path(folder) / BundleNameForPanel(name)).string();
  // The count taken before loading lets why() quote only a line logged since: with 4 messages now
  // and 5 at the failure it gives the fifth, with still 4 it gives nothing, so an older, unrelated
  // line is not blamed.
  const std::size_t logged = log.messages().size();
  auto why = [&]() {
    const std::vector<std::string> messages = log.messages();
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
  // Only complete entries get here, so createPanels can call through plugIn.plugIn unchecked. On a
  // throw above, the local entry destroys its plug-in object before its module.
  plugIns_.push_back(std::move(plugIn));
}

// One panel a plug-in; further ones are let go at once.
void PlugInSet::createPanels(qv::HostCallback& callback, const std::string& queueId, bool hasPPD,
                             const Notice& notice) {
  for (PlugIn& plugIn : plugIns_) {
    auto panels = plugIn.plugIn->PDEPanelsForType(kGeneralPrintDialogTypeIDStr, &callback);
    // A plug-in that yields no panel, here or in the empty case below, keeps the one it had, so
    // destroyPanels must come first when the destination changes.
    if (!panels) {
      notice("panel " + plugIn.name + ": no panel for destination " + queueId +
             (hasPPD ? " (the plug-in made none)" : " (the destination has no PPD)"));
      continue;
    }
    if (panels->empty()) {
      notice("panel " + plugIn.name + ": the plug-in offers no print-dialog panel");
      continue;
    }
    // The panels left in the list are destroyed with it at the end of this pass.
    plugIn.panel = std::move(panels->front());
    plugIn.summary.reset();
  }
}

void PlugInSet::destroyPanels() {
  for (PlugIn& plugIn : plugIns_) {
    plugIn.panel.reset();
    plugIn.summary.reset();
  }
}

// The settings are rehomed while the modules that made their containers are
// still loaded.
void PlugInSet::shutDown(qv::HostCallback& callback) {
  destroyPanels();
  for (PlugIn& plugIn : plugIns_) {
    plugIn.plugIn.reset();
  }
  RehomeSettings(callback.settings().dictionary());
  plugIns_.clear();
}

PlugIn& PlugInSet::openPanel(const std::string& name) {
  const std::vector<std::string>& known = KnownPanelNames();
  if (std::find(known.begin(), known.end(), name) == known.end()) {
    throw UsageError("unknown panel " + name + " (known: security, finishing, setup)");
  }
  for (PlugIn& plugIn : plugIns_) {
    // A known panel whose plug-in was left out or made no panel ends in the second error. The
    // returned reference points into plugIns_, so a later load or shutDown can invalidate it.
    if (plugIn.name == name && plugIn.panel) {
      return plugIn;
    }
  }
  throw UsageError("panel " + name + " is not open");
}

void RehomeSettings(const qv::DictionaryRef& settings) {
  // The copy is complete before anything is removed, since removeAll may drop the last reference
  // to a module-made container. The settings object itself stays and is refilled, so its other
  // holders see the new contents.
  const qv::DictionaryRef copy = HostCopy(qv::Value(settings)).asDictionary();
  settings->removeAll();
  for (const auto& [key, value] : copy->entries()) {
    settings->set(key, value);
  }
}

}  // namespace qv::session
