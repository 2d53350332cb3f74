// What the dialog session's operation tests share: a session on this build's
// panel plug-ins and the sample PPD, with a second queue whose PPD has none of
// the panels' options, a preset folder of the test's own, and what the session
// gave out through its output.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp-folder.h"
#include "tools/dialog-session/dialog-session.h"

namespace sessiontest {

using qv::session::DialogSession;
using qv::session::Json;
using qv::session::SessionConfig;
using qv::session::StepRecord;

// The queue id whose PPD lacks the panels' options.
inline constexpr const char* kBareQueue = "bare";

class DialogSessionTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The build's plug-ins and sample PPD for queue "default", the bare PPD
  // for kBareQueue.
  SessionConfig Config() const;

  // A started session whose output is kept in `output`; fails the test when
  // it does not start.
  std::unique_ptr<DialogSession> Start(const SessionConfig& config);
  std::unique_ptr<DialogSession> Start() { return Start(Config()); }

  // The texts given out of one kind, in order.
  std::vector<std::string> Said(DialogSession::Output kind) const;

  // The session's configuration home: the preset store lies below it.
  qvtest::TempFolder home_;
  std::vector<std::pair<DialogSession::Output, std::string>> output_;

 private:
  std::optional<std::string> savedConfigHome_;
};

// A field of the open panels; fails the test (and returns null) when none has it.
qv::Control* Field(DialogSession& session, const std::string& name);

// A value of a panel's model dictionary for a queue ("750" or "770").
std::optional<std::string> ModelValue(DialogSession& session, const std::string& model,
                                      const std::string& key, const std::string& queue = "default");

// The choice a pop-up shows.
std::string SelectedChoice(DialogSession& session, const std::string& field);

// Whether a record has what a test expects of it.
void ExpectRecord(const StepRecord& record, const std::string& text, const std::string& origin,
                  const std::string& result, const std::string& reason, const std::string& panel);

}  // namespace sessiontest
