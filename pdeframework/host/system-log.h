// The system log: developer messages for the support staff. Every message goes
// to syslog and to standard error; a dialog host can also capture the messages
// (a hook, or a LogCapture that collects them) and silence standard error.
//
// There is one log per process, shared by the host and every plug-in module it
// loads (see PlatformProcess), so a host sees what its plug-ins log.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class SystemLog {
 public:
  using Hook = std::function<void(const std::string& message)>;

  // The process's log.
  static SystemLog& shared();

  // Logs one message (one line; the time and process are added by the outputs).
  void write(std::string_view message);

  // Switches the copy on standard error (on by default).
  void setStandardErrorEnabled(bool enabled);
  // Switches the copy to syslog (on by default).
  void setSyslogEnabled(bool enabled);

  // Adds a hook that sees every later message; returns its id for removal.
  std::size_t addHook(Hook hook);
  // Removes a hook; an unknown id is ignored.
  void removeHook(std::size_t id);

 private:
  std::mutex mutex_;
  bool standardError_ = true;
  bool syslog_ = true;
  std::size_t nextHookId_ = 1;
  std::vector<std::pair<std::size_t, Hook>> hooks_;
};

// Collects the messages logged while it exists (on the process's log).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The messages so far, in order.
  std::vector<std::string> messages() const;
  // Whether a message equal to `message` was logged.
  bool contains(std::string_view message) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
  std::size_t hookId_;
};

}  // namespace qv

// Logs a printf-style formatted message to the system log (the platform's
// NSLog; strings are passed as UTF-8 C strings with %s).
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
