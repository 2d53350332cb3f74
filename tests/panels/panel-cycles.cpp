// The panel plug-ins' life, many times over in one process: every plug-in of
// the build's plug-in folder is loaded, its panel made on the sample PPD,
// every control acted on, printed, destroyed and unloaded, as qvdialog does,
// CYCLES times.
//
//   qv_panel_cycles CYCLES [--keep-modules] [--max-growth-kb KB]
//
// Run under LeakSanitizer (the sanitizer build) or valgrind's memcheck, it
// shows that nothing a cycle makes outlives it. Prints the process's resident
// memory after the first cycle and at the end, and its peak. Exit status 1
// when a cycle did not open every plug-in's panel, or when, with
// --max-growth-kb, resident memory grew by more than KB kilobytes from the end
// of the first cycle to the end of the last: memory a cycle keeps, even memory
// still reachable and so never reported as a leak, grows with the cycles.
//
// With --keep-modules the plug-ins' modules are loaded once beforehand and
// stay mapped, so each cycle's dlclose leaves them in place. AddressSanitizer
// keeps the call stack of every allocation for good, and a module mapped at a
// new address each cycle makes every stack a new one, so its memory would grow
// with the cycles; modules kept in place also let leak reports name their
// functions.

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "pdeframework/host/bundle.h"
#include "pdeframework/host/platform-process.h"
#include "tests/support/dialog-round.h"
#include "tools/dialog-session/session-config.h"

namespace {

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long StatusKilobytes(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name + ":", 0) == 0) {
      return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
    }
  }
  return -1;
}

// The number of plug-in bundles in the folder.
int BundleCount(const std::string& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    count += entry.path().extension() == ".plugin" ? 1 : 0;
  }
  return count;
}

}  // namespace

// Loads every plug-in module of the folder once more, never to be unloaded.
bool KeepModules(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".plugin") {
      continue;
    }
    const std::shared_ptr<qv::Bundle> bundle = qv::Bundle::bundleWithPath(entry.path().string());
    if (!bundle || dlopen(bundle->executablePath().c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) {
      std::cerr << "cannot load the module of " << entry.path().string() << "\n";
      return false;
    }
  }
  return true;
}

int main(int argc, char** argv) {
  const long cycles = argc >= 2 ? std::strtol(argv[1], nullptr, 10) : 0;
  bool keepModules = false;
  long maxGrowth = -1;  // kB; none when negative
  bool usage = cycles <= 0;
  for (int i = 2; i < argc && !usage; ++i) {
    const std::string word = argv[i];
    if (word == "--keep-modules") {
      keepModules = true;
    } else if (word == "--max-growth-kb" && i + 1 < argc) {
      char* end = nullptr;
      maxGrowth = std::strtol(argv[++i], &end, 10);
      usage = *end != '\0' || maxGrowth < 0;
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::cerr << "usage: qv_panel_cycles CYCLES [--keep-modules] [--max-growth-kb KB]\n";
    return 2;
  }

  // 1. The dialog as qvdialog opens it with nothing given, its log kept in,
  //    and the sample keys for the security panel's cipher.
  setenv("QV_CIPHER_CONFIG", QV_SAMPLE_CIPHER_CONFIG, 0);
  qv::SystemLog& log = qv::PlatformProcess::current().log();
  log.setSyslogEnabled(false);
  log.setStandardErrorEnabled(false);
  qv::session::SessionConfig config;
  config.ppd = QV_SAMPLE_PPD;
  config.pluginFolder = QV_PLUGIN_FOLDER;
  const int plugIns = BundleCount(config.pluginFolder);
  if (keepModules && !KeepModules(config.pluginFolder)) {
    return 1;
  }

  // 2. The cycles; the state steps' output is not wanted.
  std::streambuf* out = std::cout.rdbuf(nullptr);
  long afterFirst = -1;
  for (long cycle = 1; cycle <= cycles; ++cycle) {
    std::string failure;
    const int opened = qvtest::RunDialogRound(config, &failure);
    if (opened != plugIns) {
      std::cout.rdbuf(out);
      std::cerr << "cycle " << cycle << ": " << opened << " panels opened of " << plugIns
                << " plug-ins " << failure << "\n";
      return 1;
    }
    if (cycle == 1) {
      afterFirst = StatusKilobytes("VmRSS");
    }
  }
  std::cout.rdbuf(out);
  const long atEnd = StatusKilobytes("VmRSS");
  std::cout << cycles << " cycles of " << plugIns << " plug-ins: resident " << afterFirst
            << " kB after the first, " << atEnd << " kB at the end, peak "
            << StatusKilobytes("VmHWM") << " kB\n";

  // 3. Growth over the cycles, when it is bounded.
  if (maxGrowth >= 0) {
    if (afterFirst < 0 || atEnd < 0) {
      std::cerr << "resident memory cannot be read from /proc/self/status\n";
      return 1;
    }
    const long growth = atEnd - afterFirst;
    std::cout << "growth " << growth << " kB over " << cycles - 1 << " cycles (at most "
              << maxGrowth << " kB)\n";
    if (growth > maxGrowth) {
      std::cerr << "resident memory grew by " << growth << " kB over " << cycles - 1
                << " cycles, more than " << maxGrowth << " kB: about "
                << growth * 1024 / std::max(cycles - 1, 1L) << " bytes a cycle are kept\n";
      return 1;
    }
  }
  return 0;
}
