// The debug trace, switched on by QV_DEBUG_TRACE.

#include "pdeframework/context/debug-trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pdeframework/context/system-log.h"

namespace {

// Whether the environment switches the trace on.
bool TraceEnabled() {
  const char* value = std::getenv("QV_DEBUG_TRACE");
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// Formats a trace line and writes it with its title and kind.
void WriteTraceLine(const QVDebug* tracer, const char* kind, const char* format, va_list args) {
  char line[1024];
  std::vsnprintf(line, sizeof line, format, args);
  qv::SystemLog::shared().write(tracer->title + " " + kind + ": " + line);
}

}  // namespace

// Starts a trace when the trace is on.
QVDebug* QVDebug::Start(const void* id, const char* title) {
  if (!TraceEnabled()) {
    return nullptr;
  }
  auto* tracer = new QVDebug;
  tracer->title = title != nullptr ? title : "";
  tracer->mID = id;
  qv::SystemLog::shared().write(tracer->title + " start");
  return tracer;
}

// Reports a trace line.
void _DebugLog(QVDebug* tracer, const char* format, ...) {
  if (tracer == nullptr || format == nullptr) {
    return;
  }
  va_list args;
  va_start(args, format);
  WriteTraceLine(tracer, "debug", format, args);
  va_end(args);
}

// Reports an error line.
void _ErrorLog(QVDebug* tracer, const char* format, ...) {
  if (tracer == nullptr || format == nullptr) {
    return;
  }
  va_list args;
  va_start(args, format);
  WriteTraceLine(tracer, "error", format, args);
  va_end(args);
}

// Ends a trace.
void _LogEnd(QVDebug* tracer) {
  if (tracer == nullptr) {
    return;
  }
  qv::SystemLog::shared().write(tracer->title + " end");
  delete tracer;
}
