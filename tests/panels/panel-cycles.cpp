// The panel plug-ins' life, many times over in one process: every plug-in of
// the build's plug-in folder is loaded, its panel made on the sample PPD,
// every control acted on, printed, destroyed and unloaded, as qvdialog does,
// CYCLES times.
//
//   qv_panel_cycles CYCLES
//
// Run under LeakSanitizer (the sanitizer build) or valgrind's memcheck, it
// shows that nothing a cycle makes outlives it. Prints the process's resident
// memory after the first cycle and at the end, and its peak. Exit status 1
// when a cycle did not open every plug-in's panel.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "pdeframework/host/platform-process.h"
#include "tests/support/dialog-round.h"
#include "tools/qvdialog/options.h"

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

int main(int argc, char** argv) {
  const long cycles = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (cycles <= 0) {
    std::cerr << "usage: qv_panel_cycles CYCLES\n";
    return 2;
  }

  // 1. The dialog as qvdialog opens it with nothing given, its log kept in.
  qv::SystemLog& log = qv::PlatformProcess::current().log();
  log.setSyslogEnabled(false);
  log.setStandardErrorEnabled(false);
  qvdialog::Options options;
  options.ppd = QV_SAMPLE_PPD;
  options.pluginFolder = QV_PLUGIN_FOLDER;
  options.json = true;
  options.syslog = false;
  const int plugIns = BundleCount(options.pluginFolder);

  // 2. The cycles; the state steps' output is not wanted.
  std::streambuf* out = std::cout.rdbuf(nullptr);
  long afterFirst = -1;
  for (long cycle = 1; cycle <= cycles; ++cycle) {
    const int opened = qvtest::RunDialogRound(options);
    if (opened != plugIns) {
      std::cout.rdbuf(out);
      std::cerr << "cycle " << cycle << ": " << opened << " panels opened of " << plugIns
                << " plug-ins\n";
      return 1;
    }
    if (cycle == 1) {
      afterFirst = StatusKilobytes("VmRSS");
    }
  }
  std::cout.rdbuf(out);
  std::cout << cycles << " cycles of " << plugIns << " plug-ins: resident " << afterFirst
            << " kB after the first, " << StatusKilobytes("VmRSS") << " kB at the end, peak "
            << StatusKilobytes("VmHWM") << " kB\n";
  return 0;
}
