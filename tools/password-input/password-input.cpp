// Reading a password from standard input, unechoed on a terminal.

#include "tools/password-input/password-input.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <string>

namespace qv {

namespace {

// Signals that end or stop the program while it waits for the password.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// The terminal's settings from before echo went off. A signal handler must
// reach them, so they live here, and only while an EchoOff does.
termios gSavedTerminal{};
volatile std::sig_atomic_t gEchoOff = 0;

// Turns echo off on the terminal at standard input.
void SetEchoOff() {
  termios quiet = gSavedTerminal;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
}

void InstallHandler(int signal);

// Gives the terminal back before the signal ends or stops the program, then
// lets the signal act as it would have. After a stop, echo goes off again.
void RestoreTerminalOnSignal(int signal) {
  const int savedErrno = errno;
  if (gEchoOff != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
  }
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Only a stop comes back here, once the program is continued.
  if (gEchoOff != 0) {
    SetEchoOff();
  }
  InstallHandler(signal);
  errno = savedErrno;
}

void InstallHandler(int signal) {
  struct sigaction handler {};
  handler.sa_handler = RestoreTerminalOnSignal;
  sigemptyset(&handler.sa_mask);
  handler.sa_flags = SA_RESTART;
  sigaction(signal, &handler, nullptr);
}

// Turns off echo on the terminal at standard input while it lives, and turns
// it back on afterwards, also when a signal ends the program meanwhile.
// Invariant: at most one exists at a time.
class EchoOff {
 public:
  EchoOff() {
    if (tcgetattr(STDIN_FILENO, &gSavedTerminal) != 0) {
      return;
    }
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      sigaction(kSignals[i], nullptr, &previous_[i]);
      InstallHandler(kSignals[i]);
    }
    gEchoOff = 1;
    SetEchoOff();
    active_ = true;
  }
  ~EchoOff() {
    if (!active_) {
      return;
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSavedTerminal);
    gEchoOff = 0;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      sigaction(kSignals[i], &previous_[i], nullptr);
    }
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  struct sigaction previous_[std::size(kSignals)]{};
  bool active_ = false;
};

// Reads characters up to the end of the line or of the input, at most
// kPasswordLineLimit of them.
std::optional<std::string> ReadLine(std::string* error) {
  std::string line;
  int c = 0;
  while ((c = std::getchar()) != EOF && c != '\n') {
    if (line.size() == kPasswordLineLimit) {
      *error = "the password line is longer than " + std::to_string(kPasswordLineLimit) + " bytes";
      return std::nullopt;
    }
    line.push_back(static_cast<char>(c));
  }
  if (std::ferror(stdin) || (c == EOF && line.empty())) {
    *error = "no password on standard input";
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return line;
}

}  // namespace

// The password, unechoed on a terminal.
std::optional<std::string> ReadPassword(std::string* error) {
  return ReadInputLine("Password: ", false, error);
}

// One line, prompted for on a terminal.
std::optional<std::string> ReadInputLine(const char* prompt, bool echo, std::string* error) {
  if (!isatty(STDIN_FILENO)) {
    return ReadLine(error);
  }
  if (echo) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    return ReadLine(error);
  }
  std::optional<std::string> line;
  {
    // Echo goes off before the prompt, so nothing typed after it shows.
    EchoOff echoOff;
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    line = ReadLine(error);
  }
  std::fputs("\n", stderr);
  return line;
}

}  // namespace qv
