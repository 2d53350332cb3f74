// qvdialog: the print dialog for the TALVERIN panels, driven by steps.
//
//   qvdialog [options] [STEP ...]
//
//   qvdialog --list-printers | --list-presets | --delete-preset NAME
//
// Exit status: 0 when every step ran (printing accepted or not asked), 3 when
// printing was refused, 2 for a usage error or an unknown field, panel or
// choice, 1 when the PPD, the plug-ins, the scheduler, the queue, the document
// or the preset cannot be used, or an accepted job was not submitted or (with
// --wait) did not complete.

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "pdeframework/host/platform-process.h"
#include "tools/dialog-session/destinations.h"
#include "tools/dialog-session/dialog-host.h"
#include "tools/dialog-session/options.h"
#include "tools/dialog-session/presets.h"
#include "tools/dialog-session/script.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitHostError = 1;
constexpr int kExitUsage = 2;
constexpr int kExitPrintRefused = 3;

// Prints an error; a usage error also points at --help.
int Fail(const std::string& message, int status) {
  std::cerr << "qvdialog: " << message << "\n";
  if (status == kExitUsage) {
    std::cerr << "Try 'qvdialog --help' for more information.\n";
  }
  return status;
}

// The steps: the script's first, then those after the options.
std::vector<qvdialog::Step> ReadSteps(const qvdialog::Options& options) {
  std::vector<qvdialog::Step> steps;
  if (options.scriptFile) {
    if (*options.scriptFile == "-") {
      steps = qvdialog::ParseScript(std::cin, "standard input");
    } else {
      std::ifstream file(*options.scriptFile);
      if (!file) {
        throw qvdialog::UsageError("--script " + *options.scriptFile + ": cannot be read");
      }
      steps = qvdialog::ParseScript(file, *options.scriptFile);
    }
  }
  for (qvdialog::Step& step : qvdialog::ParseStepWords(options.stepWords)) {
    steps.push_back(std::move(step));
  }
  for (const qvdialog::Step& step : steps) {
    if (step.kind == qvdialog::StepKind::Input && options.scriptFile == "-") {
      throw qvdialog::UsageError(step.origin +
                                 ": input reads standard input, which --script - already takes");
    }
  }
  return steps;
}

// --list-printers: the scheduler's queues, one a line (name, make and model,
// "default" for the default queue), or as JSON.
int ListPrinters(const qvdialog::Options& options) {
  std::vector<qvdialog::Destination> destinations;
  try {
    const qvdialog::HttpHandle http = qvdialog::ConnectToScheduler();
    destinations = qvdialog::ListDestinations(http.get());
  } catch (const qvdialog::CupsError& error) {
    return Fail(error.what(), kExitHostError);
  }
  qvdialog::Json list = qvdialog::Json::array();
  for (const qvdialog::Destination& destination : destinations) {
    if (options.json) {
      list.push_back({{"queue", destination.name},
                      {"makeAndModel", destination.makeAndModel},
                      {"info", destination.info},
                      {"default", destination.isDefault}});
    } else {
      std::cout << destination.name << "\t" << destination.makeAndModel
                << (destination.isDefault ? "\tdefault" : "") << "\n";
    }
  }
  if (options.json) {
    std::cout << qvdialog::StateText(list) << std::endl;
  }
  return kExitDone;
}

// --list-presets and --delete-preset.
int ManagePresets(const qvdialog::Options& options) {
  try {
    const qvdialog::PresetStore store(qvdialog::PresetStore::DefaultFolder());
    if (options.action == qvdialog::Action::DeletePreset) {
      store.remove(*options.deletePreset);
      return kExitDone;
    }
    const std::vector<std::string> names = store.list();
    if (options.json) {
      std::cout << qvdialog::StateText(qvdialog::Json(names)) << std::endl;
    } else {
      for (const std::string& name : names) {
        std::cout << name << "\n";
      }
    }
  } catch (const qvdialog::PresetError& error) {
    return Fail(error.what(), kExitHostError);
  }
  return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
  // 1. Options and steps: nothing runs unless all of them read.
  qvdialog::Options options;
  std::vector<qvdialog::Step> steps;
  try {
    options = qvdialog::ParseOptions(argc, argv, std::getenv("QVDIALOG_PLUGINS"));
    if (options.help) {
      std::cout << qvdialog::UsageText();
      return kExitDone;
    }
    steps = ReadSteps(options);
  } catch (const qvdialog::UsageError& error) {
    return Fail(error.what(), kExitUsage);
  }
  if (options.action == qvdialog::Action::ListPrinters) {
    return ListPrinters(options);
  }
  if (options.action != qvdialog::Action::Dialog) {
    return ManagePresets(options);
  }

  // 2. The panels' log lines: into the state, to syslog unless told not to, and
  // to standard error unless the state goes to standard output.
  qv::SystemLog& log = qv::PlatformProcess::current().log();
  log.setSyslogEnabled(options.syslog);
  log.setStandardErrorEnabled(!options.json);

  // 3. The dialog, then the steps in order; the first error stops them.
  qvdialog::DialogHost host(options);
  int status = kExitDone;
  try {
    host.start();
  } catch (const qvdialog::UsageError& error) {
    return Fail(error.what(), kExitUsage);
  } catch (const qvdialog::HostError& error) {
    return Fail(error.what(), kExitHostError);
  }
  for (const qvdialog::Step& step : steps) {
    try {
      host.run(step);
    } catch (const qvdialog::UsageError& error) {
      status = Fail(step.origin + ": " + error.what(), kExitUsage);
      break;
    } catch (const qvdialog::HostError& error) {
      status = Fail(step.origin + ": " + error.what(), kExitHostError);
      break;
    }
  }
  if (status == kExitDone && host.printRefused()) {
    status = kExitPrintRefused;
  }

  // 4. The settings and the final state.
  if (options.saveSettingsFile && (status == kExitDone || status == kExitPrintRefused)) {
    try {
      host.saveSettings(*options.saveSettingsFile);
    } catch (const qvdialog::UsageError& error) {
      status = Fail(error.what(), kExitUsage);
    }
  }
  if (options.json) {
    std::cout << qvdialog::StateText(host.state()) << std::endl;
  }
  host.shutDown();
  return status;
}
