// The system log: syslog, standard error and the host's hooks.

#include "pdeframework/host/system-log.h"

#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "pdeframework/host/platform-process.h"

namespace qv {

// The log of the process the plug-ins run in.
SystemLog& SystemLog::shared() {
  return PlatformProcess::current().log();
}

// Sends one message to every output that is switched on.
void SystemLog::write(std::string_view message) {
  // 1. Take the settings and a copy of the hooks, so a hook may log or remove itself.
  std::vector<Hook> hooks;
  bool toStandardError = false;
  bool toSyslog = false;
  {
    std::lock_guard lock(mutex_);
    toStandardError = standardError_;
    toSyslog = syslog_;
    for (const auto& entry : hooks_) {
      hooks.push_back(entry.second);
    }
  }
  const std::string text(message);

  // 2. syslog adds time and process itself.
  if (toSyslog) {
    syslog(LOG_USER | LOG_NOTICE, "%s", text.c_str());
  }

  // 3. Standard error gets the program name and process id, as syslog shows them.
  if (toStandardError) {
    const int saved = errno;
    std::fprintf(stderr, "%s[%d]: %s\n", program_invocation_short_name, static_cast<int>(getpid()),
                 text.c_str());
    errno = saved;
  }

  // 4. The host's hooks.
  for (const Hook& hook : hooks) {
    hook(text);
  }
}

// Switches standard error.
void SystemLog::setStandardErrorEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  standardError_ = enabled;
}

// Switches syslog.
void SystemLog::setSyslogEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  syslog_ = enabled;
}

// Adds a hook.
std::size_t SystemLog::addHook(Hook hook) {
  std::lock_guard lock(mutex_);
  const std::size_t id = nextHookId_++;
  hooks_.emplace_back(id, std::move(hook));
  return id;
}

// Removes a hook.
void SystemLog::removeHook(std::size_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(hooks_, [id](const auto& entry) { return entry.first == id; });
}

// Starts collecting.
LogCapture::LogCapture() {
  hookId_ = SystemLog::shared().addHook([this](const std::string& message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
  });
}

// Stops collecting.
LogCapture::~LogCapture() {
  SystemLog::shared().removeHook(hookId_);
}

// The messages so far.
std::vector<std::string> LogCapture::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

// Whether a message was logged.
bool LogCapture::contains(std::string_view message) const {
  std::lock_guard lock(mutex_);
  return std::find(messages_.begin(), messages_.end(), message) != messages_.end();
}

}  // namespace qv

// Formats and logs a message.
void NSLog(const char* format, ...) {
  if (format == nullptr) {
    return;
  }
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string message;
  if (length > 0) {
    message.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(message.data(), message.size(), format, args);
    message.resize(static_cast<std::size_t>(length));
  }
  va_end(args);
  qv::SystemLog::shared().write(message);
}
