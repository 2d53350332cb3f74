// The dialog round: the dialog session driven over every control it shows.

#include "tests/support/dialog-round.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/dialog-session/dialog-session.h"
#include "tools/dialog-session/script.h"
#include "tools/dialog-session/session-state.h"
#include "tools/dialog-session/step-runner.h"

namespace qvtest {

namespace {

using qv::session::Json;

// Most items of one pop-up the round selects.
constexpr int kItemsPerPopUp = 6;

// Runs one step given as words; the errors qvdialog reports end only that step.
void RunStep(qv::session::DialogSession& session, const std::vector<std::string>& words) {
  try {
    for (const qv::session::Step& step : qv::session::ParseStepWords(words)) {
      qv::session::RunStep(session, step);
    }
  } catch (const qv::session::UsageError&) {
  } catch (const qv::session::HostError&) {
  }
}

// The item indexes of a pop-up that the round selects: the first few and the
// last.
std::vector<int> ItemsToSelect(int count) {
  std::vector<int> indexes;
  for (int i = 0; i < std::min(count, kItemsPerPopUp - 1); ++i) {
    indexes.push_back(i);
  }
  if (count > 0 && indexes.back() != count - 1) {
    indexes.push_back(count - 1);
  }
  return indexes;
}

// Acts on one open panel's controls, as its state lists them.
void ActOnPanel(qv::session::DialogSession& session, const Json& panel) {
  const std::string name = panel.value("name", "");
  RunStep(session, {"show", name});
  for (const auto& [field, control] : panel["controls"].items()) {
    if (control.contains("items")) {
      for (const int index : ItemsToSelect(static_cast<int>(control["items"].size()))) {
        RunStep(session, {"select", field, "#" + std::to_string(index)});
      }
    } else if (control.contains("state")) {
      RunStep(session, {"check", field, "on"});
      RunStep(session, {"check", field, "off"});
    } else if (control.contains("secure")) {
      RunStep(session, {"type", field, "12"});
      RunStep(session, {"paste", field, "\xC3\xA9x"});
      RunStep(session, {"erase", field, "1"});
      RunStep(session, {"commit", field});
    }
  }
  RunStep(session, {"summary", name});
  RunStep(session, {"save", name});
  RunStep(session, {"restore", name});
  RunStep(session, {"hide", name});
}

}  // namespace

int RunDialogRound(const qv::session::SessionConfig& config, std::string* failure,
                   const std::optional<std::string>& saveSettingsTo) {
  qv::session::DialogSession session(config);
  try {
    session.start();
  } catch (const std::runtime_error& error) {
    if (failure != nullptr) {
      *failure = error.what();
    }
    return -1;
  }
  const Json panels = qv::session::SessionState(session)["panels"];
  for (const Json& panel : panels) {
    ActOnPanel(session, panel);
  }
  RunStep(session, {"paper", "Letter", "612x792"});
  RunStep(session, {"print"});
  RunStep(session, {"destination", "second"});
  RunStep(session, {"print"});
  (void)qv::session::StateText(qv::session::SessionState(session));
  RunStep(session, {"close"});
  if (saveSettingsTo) {
    try {
      session.saveSettings(*saveSettingsTo);
    } catch (const qv::session::UsageError&) {
    }
  }
  session.shutDown();
  return static_cast<int>(panels.size());
}

}  // namespace qvtest
