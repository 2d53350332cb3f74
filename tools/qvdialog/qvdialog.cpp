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
#include <iostream>

#include "tools/dialog-session/destinations.h"
#include "tools/dialog-session/dialog-host.h"
#include "tools/dialog-session/options.h"
#include "tools/dialog-session/presets.h"
#include "tools/dialog-session/script.h"
#include "tools/front-end/front-end.h"

namespace {

using qvdialog::frontend::kExitDone;
using qvdialog::frontend::kExitHostError;
using qvdialog::frontend::kExitUsage;

constexpr const char* kProgram = "qvdialog";

int Fail(const std::string& message, int status) {
  return qvdialog::frontend::Fail(kProgram, message, status);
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
    steps = qvdialog::frontend::ReadSteps(options.scriptFile, options.stepWords);
  } catch (const qvdialog::UsageError& error) {
    return Fail(error.what(), kExitUsage);
  }
  if (options.action == qvdialog::Action::ListPrinters) {
    return ListPrinters(options);
  }
  if (options.action != qvdialog::Action::Dialog) {
    return ManagePresets(options);
  }

  // 2. The panels' log lines: into the state, and elsewhere as told.
  qvdialog::frontend::RouteLog(options.syslog, options.json);

  // 3. The dialog, then the steps in order; the first error stops them.
  qvdialog::DialogHost host(options);
  qvdialog::frontend::ShowOutput(host, options.json);
  if (const int started = qvdialog::frontend::Start(kProgram, host); started != kExitDone) {
    return started;
  }
  int status = qvdialog::frontend::RunSteps(kProgram, host, steps);

  // 4. The settings and the final state.
  status = qvdialog::frontend::Finish(kProgram, host, options.saveSettingsFile, status);
  if (options.json) {
    std::cout << qvdialog::StateText(host.state()) << std::endl;
  }
  host.shutDown();
  return status;
}
