// Plug-in modules. A plug-in's module exports one symbol only: the factory of
// its principal class, named "QVCreate_" followed by the NSPrincipalClass of
// its Info.plist, which carries the plug-in's class-name suffix (for example
// QVCreate_FinishingPanePlugIn_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36).
// Everything else in the module, its copy of the framework included, is
// hidden, so plug-ins loaded side by side never meet. The host loads modules
// with dlopen(RTLD_NOW | RTLD_LOCAL).
//
// A module defines its factory with QV_EXPORT_PDE_PLUGIN(ClassName), where
// ClassName is the principal class's full name. The factory attaches the
// module to the host's PlatformProcess before making the plug-in.
#pragma once

#include <memory>
#include <string>

#include "pdeframework/host/bundle.h"
#include "pdeframework/host/pde-plugin.h"
#include "pdeframework/host/platform-process.h"

// The prefix of every factory symbol.
inline constexpr const char* kQVPlugInFactoryPrefix = "QVCreate_";

// The factory's type: a new plug-in (released by the host), or null.
using QVPlugInFactory = PDEPlugIn* (*)(qv::PlatformProcess* host);

// Defines the exported factory of the principal class `ClassName` (which may
// itself be a macro naming the class).
#define QV_EXPORT_PDE_PLUGIN(ClassName) QV_EXPORT_PDE_PLUGIN_NAMED(ClassName)
#define QV_EXPORT_PDE_PLUGIN_NAMED(ClassName)                  \
  extern "C" __attribute__((visibility("default")))            \
  PDEPlugIn* QVCreate_##ClassName(qv::PlatformProcess* host) { \
    if (!qv::PlatformProcess::attach(host)) {                  \
      return nullptr;                                          \
    }                                                          \
    try {                                                      \
      return new ClassName();                                  \
    } catch (...) {                                            \
      return nullptr;                                          \
    }                                                          \
  }

namespace qv {

// A loaded plug-in module. Invariant: the module stays loaded, and its bundle
// listed as loaded, as long as this object lives; every plug-in and panel it
// made must be destroyed before it is.
class PlugInModule {
 public:
  // Loads the module of a bundle and finds its factory. Null, with a log line,
  // when the bundle names no module or no principal class, the module cannot
  // be loaded, or it lacks the factory symbol.
  static std::unique_ptr<PlugInModule> load(std::shared_ptr<Bundle> bundle);

  ~PlugInModule();
  PlugInModule(const PlugInModule&) = delete;
  PlugInModule& operator=(const PlugInModule&) = delete;

  // Makes the principal class and gives it its bundle (initWithBundle);
  // null, with a log line, when the factory makes nothing.
  std::unique_ptr<PDEPlugIn> createPlugIn();

  const std::shared_ptr<Bundle>& bundle() const { return bundle_; }

 private:
  PlugInModule() = default;
  std::shared_ptr<Bundle> bundle_;
  void* handle_ = nullptr;
  QVPlugInFactory factory_ = nullptr;
};

}  // namespace qv
