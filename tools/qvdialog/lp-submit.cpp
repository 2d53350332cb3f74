// Submitting a job with lp.

#include "tools/qvdialog/lp-submit.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace qvdialog {

// "name=value", quoting the value where cupsParseOptions needs it.
std::string LpOptionArgument(const std::string& name, const std::string& value) {
  bool quote = value.empty() || value[0] == '{';
  for (const char c : value) {
    quote = quote || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'' ||
            c == '\\';
  }
  if (!quote) {
    return name + "=" + value;
  }
  std::string text = name + "=\"";
  for (const char c : value) {
    if (c == '"' || c == '\\') {
      text += '\\';
    }
    text += c;
  }
  return text + "\"";
}

// A name lp can carry.
bool IsJobOptionName(const std::string& name) {
  if (name.empty()) {
    return false;
  }
  for (const char c : name) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F || c == '=' || c == '"' || c == '\'' ||
        c == '\\') {
      return false;
    }
  }
  return true;
}

// lp -d QUEUE -o ... -- FILE.
std::vector<std::string> LpArguments(
    const std::string& queue, const std::vector<std::pair<std::string, std::string>>& options,
    const std::string& file) {
  std::vector<std::string> arguments = {"lp", "-d", queue};
  for (const auto& [name, value] : options) {
    arguments.push_back("-o");
    arguments.push_back(LpOptionArgument(name, value));
  }
  arguments.push_back("--");
  arguments.push_back(file);
  return arguments;
}

// Spawns lp and waits for it.
std::string RunLp(const std::vector<std::string>& arguments) {
  // 1. argv for the new process.
  std::vector<char*> argv;
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);

  // 2. lp prints the request id; keep standard output for the state.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  pid_t child = 0;
  const int error = posix_spawnp(&child, "lp", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    return std::string("lp cannot be started: ") + std::strerror(error);
  }

  // 3. Its exit status.
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      return std::string("waiting for lp failed: ") + std::strerror(errno);
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    return {};
  }
  if (WIFEXITED(status)) {
    return "lp ended with exit status " + std::to_string(WEXITSTATUS(status));
  }
  return "lp was ended by signal " + std::to_string(WTERMSIG(status));
}

}  // namespace qvdialog
