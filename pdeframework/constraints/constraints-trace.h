// The debug trace of one constraints-engine entry point: started with the
// entry point's title when the scope opens and ended when it closes, so that
// every way out of an operation ends its trace.
#pragma once

#include "pdeframework/context/debug-trace.h"

namespace qv {

class ConstraintsTrace {
 public:
  ConstraintsTrace(const void* id, const char* title) : tracer_(QVDebug::Start(id, title)) {}
  ~ConstraintsTrace() { _LogEnd(tracer_); }
  ConstraintsTrace(const ConstraintsTrace&) = delete;
  ConstraintsTrace& operator=(const ConstraintsTrace&) = delete;

  // The tracer for _DebugLog and _ErrorLog; none while the trace is off.
  QVDebug* get() const { return tracer_; }

 private:
  QVDebug* tracer_;
};

}  // namespace qv
