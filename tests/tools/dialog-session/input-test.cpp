// The input gesture: a line read from the front end typed into an entry field.
// The line is asked for only once the field is known, without echo for a
// secure field, and taken off the input even when the field then ignores it;
// a missing line or one that is not UTF-8 is a mistake whose message never
// repeats the line.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "session-test-support.h"

namespace sessiontest {
namespace {

using qv::session::UsageError;

// A line reader that hands out given lines and remembers every call.
struct ScriptedReader {
  explicit ScriptedReader(std::vector<std::optional<std::string>> given)
      : lines(std::move(given)) {}

  std::vector<std::optional<std::string>> lines;
  struct Call {
    std::string prompt;
    bool echo;
  };
  std::vector<Call> calls;

  DialogSession::LineReader reader() {
    return [this](const std::string& prompt, bool echo) -> std::optional<std::string> {
      calls.push_back({prompt, echo});
      return calls.size() <= lines.size() ? lines[calls.size() - 1] : std::nullopt;
    };
  }
};

// Secure printing enables both secure-print fields.
void ChooseSecurePrint(DialogSession& session) {
  session.select("waitModePopUp", "secure", "set-up");
}

TEST_F(DialogSessionTest, InputAsksOnceEchoingOnlyWhatTheFieldShows) {
  struct Case {
    const char* field;
    bool echo;
  };
  for (const Case c : {Case{"secureIDEditText", true}, Case{"securePasswordEditText", false}}) {
    SCOPED_TRACE(c.field);
    std::unique_ptr<DialogSession> session = Start();
    ChooseSecurePrint(*session);
    ScriptedReader read({"4321"});

    const StepRecord record = session->input(c.field, read.reader(), "script.txt:2");
    ExpectRecord(record, std::string("input ") + c.field, "script.txt:2", "ok", "", "security");
    ASSERT_EQ(read.calls.size(), 1u);
    EXPECT_EQ(read.calls[0].prompt, std::string(c.field) + ": ");
    EXPECT_EQ(read.calls[0].echo, c.echo);
    EXPECT_EQ(Field(*session, c.field)->stringValue(), "4321");
  }
}

// A field the user cannot reach ignores the line, which is read all the same
// so that the next line goes to the next input.
TEST_F(DialogSessionTest, InputIntoADisabledFieldTakesTheLineAndIgnoresIt) {
  std::unique_ptr<DialogSession> session = Start();
  ScriptedReader read({"4321"});
  const StepRecord record = session->input("secureIDEditText", read.reader(), "window");
  ExpectRecord(record, "input secureIDEditText", "window", "ignored", "ignored-disabled",
               "security");
  EXPECT_EQ(read.calls.size(), 1u);
  EXPECT_EQ(Field(*session, "secureIDEditText")->stringValue(), "");
}

TEST_F(DialogSessionTest, InputMistakesThrowAndAreRecorded) {
  struct Case {
    const char* name;
    const char* field;
    std::optional<std::string> line;
    std::size_t reads;
    const char* message;
  };
  const Case cases[] = {
      {"UnknownField", "pinEditText", "4321", 0,
       "unknown field pinEditText (no open panel has it)"},
      {"NotAnEntryField", "waitModePopUp", "4321", 0,
       "field waitModePopUp of panel security is a popup, not an entry field"},
      {"NoLineLeft", "secureIDEditText", std::nullopt, 1,
       "input secureIDEditText: standard input has no line left for it"},
      {"NotUTF8", "securePasswordEditText", "Zq9\xC0\xAF", 1,
       "input securePasswordEditText: the line is not UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<DialogSession> session = Start();
    ChooseSecurePrint(*session);
    ScriptedReader read({c.line});
    try {
      session->input(c.field, read.reader(), c.name);
      ADD_FAILURE() << "no UsageError";
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_EQ(read.calls.size(), c.reads);
    const StepRecord& record = session->steps().back();
    EXPECT_EQ(record.text, std::string("input ") + c.field);
    EXPECT_EQ(record.result, "error");
    EXPECT_EQ(record.reason, c.message);
    EXPECT_EQ(Field(*session, "securePasswordEditText")->stringValue(), "");
    EXPECT_EQ(Field(*session, "secureIDEditText")->stringValue(), "");
  }
}

}  // namespace
}  // namespace sessiontest
