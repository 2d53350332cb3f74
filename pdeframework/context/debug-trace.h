// The developer's debug trace. Off unless the environment variable
// QV_DEBUG_TRACE is set to a non-empty value other than "0"; then trace lines
// go to the system log, prefixed with the trace's title. Callers must not
// depend on getting a tracer: with the trace off, Start answers none and the
// report operations do nothing.
#pragma once

#include <string>

class QVDebug {
 public:
  // Starts a trace for `id` (any pointer) titled `title`; none when the trace
  // is off. The tracer is released by _LogEnd.
  static QVDebug* Start(const void* id, const char* title);

  std::string title;
  const void* mID = nullptr;
};

// Reports a trace line (printf-style); does nothing for a none tracer.
void _DebugLog(QVDebug* tracer, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Reports an error line (printf-style); does nothing for a none tracer.
void _ErrorLog(QVDebug* tracer, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Ends and releases a trace; none is ignored.
void _LogEnd(QVDebug* tracer);
