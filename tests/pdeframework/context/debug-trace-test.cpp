// The debug trace: off by default, switched on by QV_DEBUG_TRACE.

#include "pdeframework/context/debug-trace.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "pdeframework/context/system-log.h"

namespace {

// With the variable unset or "0", Start returns null. The logging calls and _LogEnd accept that
// null and write nothing, so traced code needs no check of its own.
TEST(DebugTraceTest, OffUnlessSwitchedOn) {
  unsetenv("QV_DEBUG_TRACE");
  qv::LogCapture capture;
  QVDebug* tracer = QVDebug::Start(nullptr, "PDECoreOnInitialize");
  EXPECT_EQ(tracer, nullptr);
  _DebugLog(tracer, "thisPtr->printQueueName:%s", "queue");
  _ErrorLog(tracer, "error %d", 1);
  _LogEnd(tracer);
  EXPECT_TRUE(capture.messages().empty());

  setenv("QV_DEBUG_TRACE", "0", 1);
  EXPECT_EQ(QVDebug::Start(nullptr, "x"), nullptr);
  unsetenv("QV_DEBUG_TRACE");
}

TEST(DebugTraceTest, SwitchedOnTraceGoesToTheLog) {
  setenv("QV_DEBUG_TRACE", "1", 1);
  // Keeps the trace off standard error while the capture records it. This switch and the
  // environment variable are process-wide, so both are put back before the checks.
  qv::SystemLog::shared().setStandardErrorEnabled(false);
  qv::LogCapture capture;
  int self = 0;
  QVDebug* tracer = QVDebug::Start(&self, "PDECoreOnInitialize");
  ASSERT_NE(tracer, nullptr);
  EXPECT_EQ(tracer->mID, &self);
  _DebugLog(tracer, "thisPtr->printQueueName:%s", "queue_1");
  _LogEnd(tracer);
  unsetenv("QV_DEBUG_TRACE");
  qv::SystemLog::shared().setStandardErrorEnabled(true);

  EXPECT_TRUE(capture.contains("PDECoreOnInitialize debug: thisPtr->printQueueName:queue_1"));
  // Besides the debug line, starting and ending the trace account for the other two messages.
  EXPECT_EQ(capture.messages().size(), 3u);
}

}  // namespace
