// Test support: runs the dialog host qvdialog as its users run it, on the
// built plug-in folder, and reads its JSON state.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/program-run.h"

namespace qvtest {

using Json = nlohmann::ordered_json;

// What one run of qvdialog gave: exit status, standard output and error, and
// the final state (null when standard output held no JSON document).
struct DialogRun {
  int status = -1;
  std::string out;
  std::string err;
  Json state;
};

// Runs a dialog front end (qvdialog, or qvprint with the same options) as
// `PROGRAM --no-syslog --plugins <build folder> --json ARGS...` with an
// English environment changed by `environment` (as RunProgram changes it),
// `input` on standard input.
inline DialogRun RunFrontEnd(
    const std::string& frontEnd, const std::vector<std::string>& args,
    const std::string& input = "",
    const std::map<std::string, std::optional<std::string>>& environment = {}) {
  std::vector<std::string> words = {frontEnd, "--no-syslog", "--plugins", QV_PLUGIN_FOLDER,
                                    "--json"};
  words.insert(words.end(), args.begin(), args.end());
  std::map<std::string, std::optional<std::string>> changes = {{"LANGUAGE", "en"},
                                                               {"QVDIALOG_PLUGINS", std::nullopt}};
  for (const auto& [name, value] : environment) {
    changes[name] = value;
  }
  const ProgramRun program = RunProgram(words, input, changes);
  EXPECT_FALSE(program.signaled) << words[0] << " ended by a signal";
  DialogRun run;
  run.status = program.status;
  run.out = program.out;
  run.err = program.err;

  // 4. The last JSON document of standard output is the final state.
  const std::size_t newline = run.out.rfind("\n{");
  const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
  run.state = Json::parse(run.out.substr(start), nullptr, false);
  if (run.state.is_discarded()) {
    run.state = nullptr;
  }
  return run;
}

// A panel of a state by name ("finishing", "setup"); null when it is not open.
inline const Json& DialogPanel(const Json& state, const std::string& name) {
  static const Json none;
  if (!state.is_object() || !state.contains("panels")) {
    return none;
  }
  for (const Json& panel : state["panels"]) {
    if (panel["name"] == name) {
      return panel;
    }
  }
  return none;
}

// Runs qvdialog (see RunFrontEnd).
inline DialogRun RunDialog(
    const std::vector<std::string>& args, const std::string& input = "",
    const std::map<std::string, std::optional<std::string>>& environment = {}) {
  return RunFrontEnd(QVDIALOG_PATH, args, input, environment);
}

// The choice keyword of a pop-up's selected item in a state; "" for none.
inline std::string DialogSelected(const Json& control) {
  if (!control.contains("selected") || !control["selected"].is_number()) {
    return "";
  }
  const Json& item = control["items"][control["selected"].get<int>()];
  return item["choice"].is_string() ? item["choice"].get<std::string>() : "";
}

// Whether a log line was written.
inline bool DialogLogged(const Json& state, const std::string& line) {
  if (!state.contains("log")) {
    return false;
  }
  for (const Json& entry : state["log"]) {
    if (entry.is_string() && entry.get<std::string>().find(line) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// One qvdialog run of a table of cases: its arguments, the exit status it
// must give and the checks on its final state.
struct DialogCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::function<void(const Json& state)> check;
};

// Names a case in test output.
inline void PrintTo(const DialogCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

}  // namespace qvtest
