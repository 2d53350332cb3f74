// The system log: formatted messages reach hooks, captures and standard error.

#include "pdeframework/host/system-log.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemLogTest, FormattedMessagesReachCapturesInOrder) {
  // Captures nest: a message goes to each one alive when it is written. The outer one therefore
  // ends with three messages, two from the inner block and one logged after it.
  qv::LogCapture outer;
  {
    qv::LogCapture inner;
    NSLog("keyword:%s is NULL", "Staple");
    NSLog("PDECoreGetModelDictionary error1:%d", -1);
    EXPECT_EQ(inner.messages(), (std::vector<std::string>{"keyword:Staple is NULL",
                                                          "PDECoreGetModelDictionary error1:-1"}));
  }
  NSLog("PDECoreGetModelDictionary error3");
  EXPECT_EQ(outer.messages().size(), 3u);
  EXPECT_TRUE(outer.contains("PDECoreGetModelDictionary error3"));
}

TEST(SystemLogTest, StandardErrorCanBeSilenced) {
  qv::SystemLog& log = qv::SystemLog::shared();
  testing::internal::CaptureStderr();
  NSLog("[PopUp] index is Not Found");
  const std::string shown = testing::internal::GetCapturedStderr();
  // Only the end of the prefix is matched, because the text before it is not fixed by this test.
  EXPECT_NE(shown.find("]: [PopUp] index is Not Found\n"), std::string::npos);

  log.setStandardErrorEnabled(false);
  testing::internal::CaptureStderr();
  NSLog("quiet");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The log is shared by the whole process, so the setting must be put back for later tests.
  log.setStandardErrorEnabled(true);
}

TEST(SystemLogTest, HookMayLogWithoutDeadlock) {
  qv::SystemLog& log = qv::SystemLog::shared();
  log.setStandardErrorEnabled(false);
  int calls = 0;
  std::size_t id = 0;
  // The hook captures the id by reference, and it is assigned before the first write runs the
  // hook. The hook removes itself and then logs again, which would deadlock if the log held its
  // lock while calling hooks. As it is gone by then, "second" does not reach it and the count
  // stays at 1.
  id = log.addHook([&](const std::string& message) {
    ++calls;
    if (message == "first") {
      log.removeHook(id);
      log.write("second");
    }
  });
  log.write("first");
  log.setStandardErrorEnabled(true);
  EXPECT_EQ(calls, 1);
}

}  // namespace
