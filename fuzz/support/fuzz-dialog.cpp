// Running qvdialog's dialog host inside a fuzz target.

#include "fuzz/support/fuzz-dialog.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "pdeframework/host/bundle.h"
#include "pdeframework/host/platform-process.h"
#include "tools/dialog-session/session-state.h"
#include "tools/dialog-session/step-runner.h"

namespace qvfuzz {

// A QV_CIPHER_CONFIG already in the environment wins, because setenv is called here with overwrite
// 0.
void PrepareDialogProcess() {
  // The security panel enciphers passwords with the installation's keys.
  setenv("QV_CIPHER_CONFIG", QV_SAMPLE_CIPHER_CONFIG, 0);
  qv::SystemLog& log = qv::PlatformProcess::current().log();
  log.setSyslogEnabled(false);
  log.setStandardErrorEnabled(false);
  // A stream with a null buffer is in a bad state, so later insertions write nothing. The messages
  // below still appear because std::fprintf does not go through std::cerr's buffer.
  std::cout.rdbuf(nullptr);
  std::cerr.rdbuf(nullptr);
  for (const std::string& path : PlugInBundles()) {
    const std::shared_ptr<qv::Bundle> bundle = qv::Bundle::bundleWithPath(path);
    // The handle is dropped without dlclose, which keeps the module loaded until the process ends.
    // RTLD_NOW resolves its functions here, so an unresolved symbol stops the run at start-up and
    // not in the middle of an input.
    if (!bundle || dlopen(bundle->executablePath().c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) {
      std::fprintf(stderr, "cannot load the plug-in %s\n", path.c_str());
      std::abort();
    }
  }
}

const std::vector<std::string>& PlugInBundles() {
  static const std::vector<std::string> bundles = [] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(QV_FUZZ_PLUGINS)) {
      if (entry.path().extension() == ".plugin" && entry.is_directory()) {
        found.push_back(entry.path().string());
      }
    }
    // A directory iterator gives its entries in no specified order; sorting makes the load order
    // the same on every run.
    std::sort(found.begin(), found.end());
    if (found.empty()) {
      std::fprintf(stderr, "no plug-in bundles in %s\n", QV_FUZZ_PLUGINS);
      std::abort();
    }
    return found;
  }();
  return bundles;
}

qv::session::SessionConfig DialogOptions() {
  qv::session::SessionConfig config;
  config.ppd = QV_SAMPLE_PPD;
  config.pluginFolder = QV_FUZZ_PLUGINS;
  return config;
}

void RunDialog(const qv::session::SessionConfig& config,
               const std::vector<qv::session::Step>& steps) {
  qv::session::DialogSession session(config);
  // A UsageError or HostError ends the steps but not the function: the state text and the
  // shut-down below still run on whatever the session reached.
  try {
    session.start();
    for (const qv::session::Step& step : steps) {
      qv::session::RunStep(session, step);
    }
  } catch (const qv::session::UsageError&) {
  } catch (const qv::session::HostError&) {
  }
  (void)qv::session::StateText(qv::session::SessionState(session));
  session.shutDown();
}

}  // namespace qvfuzz
