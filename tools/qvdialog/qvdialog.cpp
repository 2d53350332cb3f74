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
#include "tools/dialog-session/dialog-session.h"
#include "tools/dialog-session/presets.h"
#include "tools/dialog-session/script.h"
#include "tools/dialog-session/session-state.h"
#include "tools/front-end/front-end.h"
#include "tools/qvdialog/command-line.h"

namespace {

using qv::frontend::kExitDone;
using qv::frontend::kExitHostError;

constexpr const char* kProgram = "qvdialog";

int Fail(const std::string& message, int status) {
  return qv::frontend::Fail(kProgram, message, status);
}

// --list-printers: the scheduler's queues, one a line (name, make and model,
// "default" for the default queue), or as JSON.
int ListPrinters(const qv::qvdialog::CommandLine& line) {
  std::vector<qv::session::Destination> destinations;
  try {
    const qv::session::HttpHandle http = qv::session::ConnectToScheduler();
    destinations = qv::session::ListDestinations(http.get());
  } catch (const qv::session::CupsError& error) {
    return Fail(error.what(), kExitHostError);
  }
  qv::session::Json list = qv::session::Json::array();
  for (const qv::session::Destination& destination : destinations) {
    if (line.frame.json) {
      list.push_back({{"queue", destination.name},
                      {"makeAndModel", destination.makeAndModel},
                      {"info", destination.info},
                      {"default", destination.isDefault}});
    } else {
      std::cout << destination.name << "\t" << destination.makeAndModel
                << (destination.isDefault ? "\tdefault" : "") << "\n";
    }
  }
  if (line.frame.json) {
    std::cout << qv::session::StateText(list) << std::endl;
  }
  return kExitDone;
}

// --list-presets and --delete-preset.
int ManagePresets(const qv::qvdialog::CommandLine& line) {
  try {
    const qv::session::PresetStore store(qv::session::PresetStore::DefaultFolder());
    if (line.action == qv::qvdialog::Action::DeletePreset) {
      store.remove(*line.deletePreset);
      return kExitDone;
    }
    const std::vector<std::string> names = store.list();
    if (line.frame.json) {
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
  qv::qvdialog::CommandLine line;
  std::vector<qv::session::Step> steps;
  const auto parse = [&]() {
    line = qv::qvdialog::ParseCommandLine(argc, argv, std::getenv("QVDIALOG_PLUGINS"));
    return qv::frontend::CommandLine{line.frame.help, qv::qvdialog::UsageText(),
                                     line.frame.scriptFile, line.stepWords};
  };
  if (const auto ended = qv::frontend::ReadCommandLine(kProgram, parse, steps)) {
    return *ended;
  }
  if (line.action == qv::qvdialog::Action::ListPrinters) {
    return ListPrinters(line);
  }
  if (line.action != qv::qvdialog::Action::Dialog) {
    return ManagePresets(line);
  }

  // 2. The panels' log lines: into the state, and elsewhere as told.
  qv::frontend::RouteLog(line.frame.syslog, line.frame.json);

  // 3. The dialog, then the steps in order; the first error stops them.
  qv::session::DialogSession session(line.session);
  qv::frontend::ShowOutput(kProgram, session, line.frame.json);
  if (const int started = qv::frontend::Start(kProgram, session); started != kExitDone) {
    return started;
  }
  int status = qv::frontend::RunSteps(kProgram, session, steps);

  // 4. The settings and the final state.
  status = qv::frontend::Finish(kProgram, session, line.frame.saveSettingsFile, status);
  if (line.frame.json) {
    std::cout << qv::session::StateText(qv::session::SessionState(session)) << std::endl;
  }
  session.shutDown();
  return status;
}
