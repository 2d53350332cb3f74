// The dialog session's operation tests: their session and helpers.

#include "session-test-support.h"

#include <cstdlib>

#include "pdeframework/controls/pop-up-button.h"
#include "pdeframework/host/platform-process.h"
#include "tools/dialog-session/session-state.h"

namespace sessiontest {

// Presets go to the test's own folder; the panels' log lines stay out of the
// test's output and out of syslog (the session captures them).
void DialogSessionTest::SetUp() {
  // The old value is copied before setenv runs, since the pointer getenv gives may not survive it.
  // An unset variable leaves savedConfigHome_ empty, which is how TearDown tells it from one set
  // to "".
  if (const char* configHome = std::getenv("XDG_CONFIG_HOME")) {
    savedConfigHome_ = configHome;
  }
  setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
  qv::PlatformProcess::current().log().setStandardErrorEnabled(false);
  qv::PlatformProcess::current().log().setSyslogEnabled(false);
}

void DialogSessionTest::TearDown() {
  if (savedConfigHome_) {
    setenv("XDG_CONFIG_HOME", savedConfigHome_->c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

SessionConfig DialogSessionTest::Config() const {
  SessionConfig config;
  config.ppd = QV_SAMPLE_PPD;
  config.pluginFolder = QV_PLUGIN_FOLDER;
  config.ppdForQueue[kBareQueue] = QV_SESSION_FIXTURES "/bare-queue.ppd";
  return config;
}

// The output handler goes in before start(), so notices given during the start are kept too. It
// writes to this fixture's output_, so the session must not outlive the fixture. Nothing here
// empties output_: a test that starts two sessions finds the texts of both in Said().
std::unique_ptr<DialogSession> DialogSessionTest::Start(const SessionConfig& config) {
  auto session = std::make_unique<DialogSession>(config);
  session->setOutput([this](DialogSession::Output kind, const std::string& text) {
    output_.emplace_back(kind, text);
  });
  try {
    session->start();
  } catch (const std::exception& error) {
    // Records the failure without ending the test: the caller still gets the session, not null,
    // and goes on with one that did not start.
    ADD_FAILURE() << "the session did not start: " << error.what();
  }
  return session;
}

std::vector<std::string> DialogSessionTest::Said(DialogSession::Output kind) const {
  std::vector<std::string> texts;
  for (const auto& [said, text] : output_) {
    if (said == kind) {
      texts.push_back(text);
    }
  }
  return texts;
}

// Searches the panels in the order openPanels() gives them; if two have a control of this name,
// the first wins.
qv::Control* Field(DialogSession& session, const std::string& name) {
  for (const DialogSession::OpenPanel& open : session.openPanels()) {
    if (qv::Control* control = open.panel->panelView()->controlNamed(name)) {
      return control;
    }
  }
  ADD_FAILURE() << "no open panel has " << name;
  return nullptr;
}

std::optional<std::string> ModelValue(DialogSession& session, const std::string& model,
                                      const std::string& key, const std::string& queue) {
  const Json settings = qv::session::SessionState(session)["printSettings"];
  // Each level is checked before it is indexed, so a missing model, queue or key gives nullopt
  // rather than a failure.
  if (!settings.contains(model) || !settings[model].contains(queue) ||
      !settings[model][queue].contains(key)) {
    return std::nullopt;
  }
  return settings[model][queue][key].get<std::string>();
}

std::string SelectedChoice(DialogSession& session, const std::string& field) {
  auto* popUp = static_cast<qv::PopUpButton*>(Field(session, field));
  // A missing field is reported twice, by Field and again here.
  if (popUp == nullptr || popUp->kind() != qv::ControlKind::PopUpButton) {
    ADD_FAILURE() << field << " is no pop-up";
    return {};
  }
  const qv::MenuItem* item = popUp->itemAtIndex(popUp->indexOfSelectedItem());
  // Gives the item's represented object, such as "FaceUp", not its title. No item, or one without
  // such an object, gives "" and no failure.
  return item != nullptr ? item->representedObject().value_or("") : "";
}

void ExpectRecord(const StepRecord& record, const std::string& text, const std::string& origin,
                  const std::string& result, const std::string& reason, const std::string& panel) {
  // EXPECT rather than ASSERT, so one call reports every field that differs; a wrong result also
  // prints the record's reason.
  EXPECT_EQ(record.text, text);
  EXPECT_EQ(record.origin, origin);
  EXPECT_EQ(record.result, result) << record.text << ": " << record.reason;
  EXPECT_EQ(record.reason, reason) << record.text;
  EXPECT_EQ(record.panel, panel) << record.text;
}

}  // namespace sessiontest
