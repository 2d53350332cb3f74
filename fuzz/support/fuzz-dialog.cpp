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

namespace qvfuzz {

void PrepareDialogProcess() {
  // The security panel enciphers passwords with the installation's keys.
  setenv("QV_CIPHER_CONFIG", QV_SAMPLE_CIPHER_CONFIG, 0);
  qv::SystemLog& log = qv::PlatformProcess::current().log();
  log.setSyslogEnabled(false);
  log.setStandardErrorEnabled(false);
  std::cout.rdbuf(nullptr);
  std::cerr.rdbuf(nullptr);
  for (const std::string& path : PlugInBundles()) {
    const std::shared_ptr<qv::Bundle> bundle = qv::Bundle::bundleWithPath(path);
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
    std::sort(found.begin(), found.end());
    if (found.empty()) {
      std::fprintf(stderr, "no plug-in bundles in %s\n", QV_FUZZ_PLUGINS);
      std::abort();
    }
    return found;
  }();
  return bundles;
}

qvdialog::Options DialogOptions() {
  qvdialog::Options options;
  options.ppd = QV_SAMPLE_PPD;
  options.pluginFolder = QV_FUZZ_PLUGINS;
  options.json = true;
  options.syslog = false;
  return options;
}

void RunDialog(const qvdialog::Options& options, const std::vector<qvdialog::Step>& steps) {
  qvdialog::DialogHost host(options);
  try {
    host.start();
    for (const qvdialog::Step& step : steps) {
      host.run(step);
    }
  } catch (const qvdialog::UsageError&) {
  } catch (const qvdialog::HostError&) {
  }
  (void)qvdialog::StateText(host.state());
  host.shutDown();
}

}  // namespace qvfuzz
