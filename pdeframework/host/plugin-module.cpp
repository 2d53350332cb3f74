// Loading plug-in modules with dlopen.

#include "pdeframework/host/plugin-module.h"

#include <dlfcn.h>

#include "pdeframework/host/system-log.h"

namespace qv {

namespace {

// Whether a class name can be part of a C symbol.
bool IsIdentifier(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
    return false;
  }
  for (const char c : name) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Loads a bundle's module.
std::unique_ptr<PlugInModule> PlugInModule::load(std::shared_ptr<Bundle> bundle) {
  if (!bundle) {
    return nullptr;
  }
  const char* id = bundle->bundleIdentifier().c_str();

  // 1. The bundle must name a module inside itself and a principal class.
  const std::string path = bundle->executablePath();
  if (path.empty()) {
    NSLog("bundle %s: no module named in Info.plist (CFBundleExecutable)", id);
    return nullptr;
  }
  if (!IsIdentifier(bundle->principalClassName())) {
    NSLog("bundle %s: no usable principal class in Info.plist (NSPrincipalClass)", id);
    return nullptr;
  }

  // 2. Load it on its own: its symbols stay out of the process's global scope.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    NSLog("bundle %s: module cannot be loaded: %s", id, reason != nullptr ? reason : path.c_str());
    return nullptr;
  }

  // 3. Its factory.
  const std::string symbol = kQVPlugInFactoryPrefix + bundle->principalClassName();
  dlerror();
  void* address = dlsym(handle, symbol.c_str());
  if (address == nullptr) {
    NSLog("bundle %s: module %s has no factory %s", id, path.c_str(), symbol.c_str());
    dlclose(handle);
    return nullptr;
  }

  std::unique_ptr<PlugInModule> module(new PlugInModule);
  module->handle_ = handle;
  module->factory_ = reinterpret_cast<QVPlugInFactory>(address);
  module->bundle_ = std::move(bundle);
  PlatformProcess::current().addLoadedBundle(module->bundle_->bundleIdentifier(), module->bundle_);
  return module;
}

// Unlists the bundle and unloads the module.
PlugInModule::~PlugInModule() {
  PlatformProcess::current().removeLoadedBundle(bundle_.get());
  if (handle_ != nullptr) {
    dlclose(handle_);
  }
}

// Makes the principal class.
std::unique_ptr<PDEPlugIn> PlugInModule::createPlugIn() {
  std::unique_ptr<PDEPlugIn> plugIn(factory_(&PlatformProcess::current()));
  if (!plugIn) {
    NSLog("bundle %s: the factory made no plug-in", bundle_->bundleIdentifier().c_str());
    return nullptr;
  }
  plugIn->initWithBundle(bundle_);
  return plugIn;
}

}  // namespace qv
