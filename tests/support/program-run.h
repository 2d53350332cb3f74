// Runs a program under test in a child process, as its callers start it, with
// files in a temporary folder for its three streams.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace qvtest {

// The exit status a sanitizer report gives the programs the tests run: none of
// them uses it, so a report on a path that exits 1 cannot pass for that path.
inline constexpr int kSanitizerExitCode = 86;

// Whether a program's standard error holds a report of AddressSanitizer,
// LeakSanitizer or UndefinedBehaviorSanitizer.
inline bool HoldsSanitizerReport(const std::string& err) {
  return err.find("Sanitizer:") != std::string::npos ||
         err.find("runtime error:") != std::string::npos;
}

// The environment's value of a sanitizer's options variable, with the
// sanitizer exit status added last so that it wins over an earlier one.
inline std::string WithSanitizerExitCode(const char* options) {
  std::string value = options != nullptr ? options : "";
  if (!value.empty()) {
    value += ':';
  }
  return value + "exitcode=" + std::to_string(kSanitizerExitCode);
}

struct ProgramRun {
  int status = -1;  // exit status, -1 when the program did not exit normally
  bool signaled = false;
  std::string out;
  std::string err;
};

// Runs `args` (the first is the program's path) with `input` on standard input
// and this process's environment changed by `environment`: a name with a value
// sets it, a name without one removes it. A sanitizer report makes the program
// exit with kSanitizerExitCode and fails the calling test.
inline ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& input,
                             const std::map<std::string, std::optional<std::string>>& environment) {
  // 1. A temporary folder for the streams.
  char folderTemplate[] = "/tmp/qv-program-run-XXXXXX";
  const char* made = mkdtemp(folderTemplate);
  EXPECT_NE(made, nullptr);
  const std::string folder = made != nullptr ? made : "/tmp";
  const std::string in = folder + "/in";
  const std::string out = folder + "/out";
  const std::string err = folder + "/err";
  std::ofstream(in, std::ios::binary) << input;

  // 2. Environment and arguments as the C arrays exec takes; the sanitizers'
  //    options keep what they hold and gain their own exit status.
  std::map<std::string, std::optional<std::string>> changes = environment;
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const auto given = changes.find(name);
    const char* options = given == changes.end() ? std::getenv(name)
                          : given->second        ? given->second->c_str()
                                                 : nullptr;
    changes[name] = WithSanitizerExitCode(options);
  }
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    if (changes.count(variable.substr(0, variable.find('='))) == 0) {
      variables.push_back(variable);
    }
  }
  for (const auto& [name, value] : changes) {
    if (value) {
      variables.push_back(name + "=" + *value);
    }
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) {
    envp.push_back(variable.data());
  }
  envp.push_back(nullptr);
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  // 3. The run.
  const pid_t child = fork();
  if (child == 0) {
    const int inFd = open(in.c_str(), O_RDONLY);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (inFd < 0 || outFd < 0 || errFd < 0 || dup2(inFd, 0) < 0 || dup2(outFd, 1) < 0 ||
        dup2(errFd, 2) < 0) {
      _exit(127);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  ProgramRun run;
  int waitStatus = 0;
  EXPECT_EQ(waitpid(child, &waitStatus, 0), child);
  run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  run.signaled = WIFSIGNALED(waitStatus);

  // 4. What it wrote; the folder goes.
  for (auto [path, text] : {std::pair{&out, &run.out}, std::pair{&err, &run.err}}) {
    std::ifstream file(*path, std::ios::binary);
    std::stringstream data;
    data << file.rdbuf();
    *text = data.str();
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);

  // 5. No sanitizer found a fault, whatever the status the test expects.
  EXPECT_NE(run.status, kSanitizerExitCode) << args[0] << " reported by a sanitizer:\n" << run.err;
  EXPECT_FALSE(HoldsSanitizerReport(run.err)) << args[0] << " reported by a sanitizer:\n"
                                              << run.err;
  return run;
}

}  // namespace qvtest
