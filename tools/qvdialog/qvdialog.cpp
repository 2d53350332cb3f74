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

using qv::frontend::kExitDone;
using qv::frontend::kExitHostError;

constexpr const char* kProgram = "qvdialog";

int Fail(const std::string& message, int status) {
  return qv::frontend::Fail(kProgram, message, status);
}

// --list-printers: the scheduler's queues, one a line (name, make and model,
// "default" for the default queue), or as JSON.
int ListPrinters(const qv::session::Options& options) {
  std::vector<qv::session::Destination> destinations;
  try {
    const qv::session::HttpHandle http = qv::session::ConnectToScheduler();
    destinations = qv::session::ListDestinations(http.get());
  } catch (const qv::session::CupsError& error) {
    return Fail(error.what(), kExitHostError);
  }
  qv::session::Json list = qv::session::Json::array();
  for (const qv::session::Destination& destination : destinations) {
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
    std::cout << qv::session::StateText(list) << std::endl;
  }
  return kExitDone;
}

// --list-presets and --delete-preset.
int ManagePresets(const qv::session::Options& options) {
  try {
    const qv::session::PresetStore store(qv::session::PresetStore::DefaultFolder());
    if (options.action == qv::session::Action::DeletePreset) {
      store.remove(*options.deletePreset);
      return kExitDone;
    }
    const std::vector<std::string> names = store.list();
    if (options.json) {
      std::cout << qv::session::StateText(qv::session::Json(names)) << std::endl;
    } else {
      for (const std::string& name : names) {
        std::cout << name << "\n";
      }
    }
  } catch (const qv::session::PresetError& error) {
    return Fail(error.what(), kExitHostError);
  }
  return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
  // 1. Options and steps.
  qv::session::Options options;
  std::vector<qv::session::Step> steps;
  const auto parse = [&]() {
    options = qv::session::ParseOptions(argc, argv, std::getenv("QVDIALOG_PLUGINS"));
    return qv::frontend::CommandLine{options.help, qv::session::UsageText(), options.scriptFile,
                                     options.stepWords};
  };
  if (const auto ended = qv::frontend::ReadCommandLine(kProgram, parse, steps)) {
    return *ended;
  }
  if (options.action == qv::session::Action::ListPrinters) {
    return ListPrinters(options);
  }
  if (options.action != qv::session::Action::Dialog) {
    return ManagePresets(options);
  }

  // 2. The panels' log lines: into the state, and elsewhere as told.
  qv::frontend::RouteLog(options.syslog, options.json);

  // 3. The dialog, then the steps in order; the first error stops them.
  qv::session::DialogHost host(options);
  qv::frontend::ShowOutput(host, options.json);
  if (const int started = qv::frontend::Start(kProgram, host); started != kExitDone) {
    return started;
  }
  int status = qv::frontend::RunSteps(kProgram, host, steps);

  // 4. The settings and the final state.
  status = qv::frontend::Finish(kProgram, host, options.saveSettingsFile, status);
  if (options.json) {
    std::cout << qv::session::StateText(host.state()) << std::endl;
  }
  host.shutDown();
  return status;
}
