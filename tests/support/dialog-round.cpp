// The dialog round: qvdialog's host driven over every control it shows.

#include "tests/support/dialog-round.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/dialog-session/dialog-host.h"
#include "tools/dialog-session/script.h"

namespace qvtest {

namespace {

using qv::session::Json;

// Most items of one pop-up the round selects.
constexpr int kItemsPerPopUp = 6;

// Runs one step given as words; the errors qvdialog reports end only that step.
void RunStep(qv::session::DialogHost& host, const std::vector<std::string>& words) {
  try {
    for (const qv::session::Step& step : qv::session::ParseStepWords(words)) {
      host.run(step);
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
void ActOnPanel(qv::session::DialogHost& host, const Json& panel) {
  const std::string name = panel.value("name", "");
  RunStep(host, {"show", name});
  for (const auto& [field, control] : panel["controls"].items()) {
    if (control.contains("items")) {
      for (const int index : ItemsToSelect(static_cast<int>(control["items"].size()))) {
        RunStep(host, {"select", field, "#" + std::to_string(index)});
      }
    } else if (control.contains("state")) {
      RunStep(host, {"check", field, "on"});
      RunStep(host, {"check", field, "off"});
    } else if (control.contains("secure")) {
      RunStep(host, {"type", field, "12"});
      RunStep(host, {"paste", field, "\xC3\xA9x"});
      RunStep(host, {"erase", field, "1"});
      RunStep(host, {"commit", field});
    }
  }
  RunStep(host, {"summary", name});
  RunStep(host, {"save", name});
  RunStep(host, {"restore", name});
  RunStep(host, {"hide", name});
}

}  // namespace

int RunDialogRound(const qv::session::Options& options, std::string* failure) {
  qv::session::DialogHost host(options);
  try {
    host.start();
  } catch (const std::runtime_error& error) {
    if (failure != nullptr) {
      *failure = error.what();
    }
    return -1;
  }
  const Json panels = host.state()["panels"];
  for (const Json& panel : panels) {
    ActOnPanel(host, panel);
  }
  RunStep(host, {"paper", "Letter", "612x792"});
  RunStep(host, {"print"});
  RunStep(host, {"destination", "second"});
  RunStep(host, {"print"});
  (void)qv::session::StateText(host.state());
  RunStep(host, {"close"});
  host.shutDown();
  return static_cast<int>(panels.size());
}

}  // namespace qvtest
