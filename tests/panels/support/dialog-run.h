// Test support: runs the dialog host qvdialog as its users run it, on the
// built plug-in folder, and reads its JSON state.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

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

// Reads a whole file.
inline std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs `qvdialog --no-syslog --plugins <build folder> --json ARGS...` with an
// English environment, standard input empty.
inline DialogRun RunDialog(const std::vector<std::string>& args) {
  // 1. A temporary folder for the streams.
  char folderTemplate[] = "/tmp/qv-panels-dialog-XXXXXX";
  const char* made = mkdtemp(folderTemplate);
  EXPECT_NE(made, nullptr);
  const std::string folder = made != nullptr ? made : "/tmp";
  const std::string out = folder + "/out";
  const std::string err = folder + "/err";

  // 2. The arguments.
  std::vector<std::string> words = {QVDIALOG_PATH, "--no-syslog", "--plugins", QV_PLUGIN_FOLDER,
                                    "--json"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  // 3. The run.
  DialogRun run;
  const pid_t child = fork();
  if (child == 0) {
    const int inFd = open("/dev/null", O_RDONLY);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (inFd < 0 || outFd < 0 || errFd < 0 || dup2(inFd, 0) < 0 || dup2(outFd, 1) < 0 ||
        dup2(errFd, 2) < 0) {
      _exit(127);
    }
    setenv("LANGUAGE", "en", 1);
    unsetenv("QVDIALOG_PLUGINS");
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "qvdialog ended by a signal";
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadWhole(out);
  run.err = ReadWhole(err);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);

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
