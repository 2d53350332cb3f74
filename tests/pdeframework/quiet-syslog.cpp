// Keeps the tests' log lines out of the machine's syslog; standard error and
// captures still see them.

#include <gtest/gtest.h>

#include "pdeframework/context/system-log.h"

namespace {

class QuietSyslog : public testing::Environment {
 public:
  void SetUp() override { qv::SystemLog::shared().setSyslogEnabled(false); }
};

const testing::Environment* const kQuietSyslog = testing::AddGlobalTestEnvironment(new QuietSyslog);

}  // namespace
