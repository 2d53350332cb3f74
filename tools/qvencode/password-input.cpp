// Reading a password from standard input, unechoed on a terminal.

#include "tools/qvencode/password-input.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Turns off echo on the terminal at standard input while it lives, and turns
// it back on afterwards.
class EchoOff {
 public:
  EchoOff() {
    if (tcgetattr(STDIN_FILENO, &saved_) == 0) {
      termios quiet = saved_;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
  }
  ~EchoOff() {
    if (active_) {
      tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

// Reads characters up to the end of the line or of the input.
std::optional<std::string> ReadLine() {
  std::string line;
  int c = 0;
  while ((c = std::getchar()) != EOF && c != '\n') {
    line.push_back(static_cast<char>(c));
  }
  if (std::ferror(stdin) || (c == EOF && line.empty())) {
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return line;
}

}  // namespace

// The password, unechoed on a terminal.
std::optional<std::string> QVReadPassword() {
  return QVReadInputLine("Password: ", false);
}

// One line, prompted for on a terminal.
std::optional<std::string> QVReadInputLine(const char* prompt, bool echo) {
  if (!isatty(STDIN_FILENO)) {
    return ReadLine();
  }
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  if (echo) {
    return ReadLine();
  }
  std::optional<std::string> line;
  {
    EchoOff echoOff;
    line = ReadLine();
  }
  std::fputs("\n", stderr);
  return line;
}
