// The user's gestures as the dialog session's typed operations, on the build's
// panels: what each records (result, reason, panel, text and origin), what it
// does to the controls and the print settings, the controls a user cannot
// reach, the mistakes that throw and are still recorded, the end of the
// editing of a field when the user turns elsewhere, and the secret texts that
// no record, no state and no message may repeat.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pdeframework/controls/text-field.h"
#include "session-test-support.h"
#include "tools/dialog-session/session-state.h"
#include "tools/dialog-session/step-runner.h"

namespace sessiontest {
namespace {

using qv::session::Source;
using PanelAction = DialogSession::PanelAction;

// The text of an entry field.
std::string TextOf(DialogSession& session, const std::string& field) {
  // A field that isn't found reads as an empty text, so comparing with "" doesn't prove the field
  // exists, while comparing with "1234" fails without dereferencing null.
  qv::Control* control = Field(session, field);
  return control != nullptr ? control->stringValue() : std::string();
}

// Chooses secure printing, which enables the secure-print ID and password.
void ChooseSecurePrint(DialogSession& session) {
  // This select is itself recorded as a step, under the origin "set-up", so a test that counts
  // steps must take its count after calling this.
  session.select("waitModePopUp", "secure", "set-up");
}

// ---------------------------------------------------------------------------
// Each gesture's record and its effect.

struct GestureCase {
  // Serves three times: as the test's name suffix, as the Source handed to `act`, and so as the
  // origin expected in the record. GoogleTest needs it to be unique and made of letters, digits
  // and underscores.
  const char* name;
  // Brings the session into the state the gesture needs; null when a fresh session will do. Its
  // own steps are recorded before the test takes its count.
  std::function<void(DialogSession&)> before;
  // Must perform exactly one recorded operation and pass on the Source it gets, or the checks of
  // count and origin fail.
  std::function<StepRecord(DialogSession&, const Source&)> act;
  // The record's whole text. Typing and pasting leave out the text itself: typing "1234" is
  // expected as "type secureIDEditText".
  const char* text;
  // Either "ok" or "ignored". An ignored gesture returns a record as usual and doesn't throw;
  // gestures that throw belong in kMistakeCases.
  const char* result;
  // Empty for "ok"; for "ignored" it tells a disabled control, a disabled item and a hidden
  // control apart.
  const char* reason;
  // The panel that holds the control or that is acted on; empty for `recordState`, which concerns
  // no single panel.
  const char* panel;
  // Looks at the session after the gesture; null where the record is all that the row checks.
  std::function<void(DialogSession&)> effect;
};

// Each row gets a session of its own, so the order of rows doesn't matter and whatever a row
// relies on has to be set up in its `before`.
const GestureCase kGestureCases[] = {
    {"SelectByKeyword", nullptr,
     [](DialogSession& s, const Source& from) { return s.select("waitModePopUp", "secure", from); },
     "select waitModePopUp secure", "ok", "", "security",
     [](DialogSession& s) {
       // The choice is checked in the print settings and in a control that depends on it.
       // DisabledEntry below shows the other side: without this choice the ID field takes no text.
       EXPECT_EQ(ModelValue(s, "770", "WaitMode"), "secure");
       EXPECT_TRUE(Field(s, "secureIDEditText")->isEnabled());
     }},
    {"SelectByIndex", nullptr,
     [](DialogSession& s, const Source& from) { return s.select("outputBinPopUp", "#1", from); },
     "select outputBinPopUp #1", "ok", "", "finishing",
     [](DialogSession& s) {
       // Indexes count from 0, so "#1" is the second item. Both the control and the stored setting
       // must agree on it.
       EXPECT_EQ(SelectedChoice(s, "outputBinPopUp"), "FaceUp");
       EXPECT_EQ(ModelValue(s, "750", "OutputBin"), "FaceUp");
     }},
    {"CheckOn", nullptr,
     [](DialogSession& s, const Source& from) { return s.check("qvduplexCheckBox", true, from); },
     "check qvduplexCheckBox on", "ok", "", "finishing",
     [](DialogSession& s) {
       // A check box is stored as the text "True" or "False", not as a JSON boolean.
       EXPECT_EQ(ModelValue(s, "750", "QVDuplex"), "True");
       // Two-sided printing is what lets the user combine pages.
       EXPECT_TRUE(Field(s, "combinationPopUp")->isEnabled());
     }},
    {"CheckOff", [](DialogSession& s) { s.check("qvduplexCheckBox", true, "set-up"); },
     [](DialogSession& s, const Source& from) { return s.check("qvduplexCheckBox", false, from); },
     "check qvduplexCheckBox off", "ok", "", "finishing",
     [](DialogSession& s) { EXPECT_EQ(ModelValue(s, "750", "QVDuplex"), "False"); }},
    {"Type", ChooseSecurePrint,
     [](DialogSession& s, const Source& from) { return s.type("secureIDEditText", "1234", from); },
     "type secureIDEditText", "ok", "", "security",
     [](DialogSession& s) { EXPECT_EQ(TextOf(s, "secureIDEditText"), "1234"); }},
    {"Paste",
     [](DialogSession& s) {
       // Has to come before the typing: the ID field is disabled until secure printing is chosen,
       // and a gesture on it would be ignored.
       ChooseSecurePrint(s);
       // Left uncommitted on purpose of the case: the paste continues this editing and lands after
       // the typed text, so "12" and "ab" give "12ab".
       s.type("secureIDEditText", "12", "set-up");
     },
     [](DialogSession& s, const Source& from) { return s.paste("secureIDEditText", "ab", from); },
     "paste secureIDEditText", "ok", "", "security",
     [](DialogSession& s) { EXPECT_EQ(TextOf(s, "secureIDEditText"), "12ab"); }},
    {"Erase",
     [](DialogSession& s) {
       ChooseSecurePrint(s);
       // Erasing works backwards from the end of the text: two characters off "1234" leave "12".
       s.type("secureIDEditText", "1234", "set-up");
     },
     [](DialogSession& s, const Source& from) { return s.erase("secureIDEditText", 2, from); },
     "erase secureIDEditText 2", "ok", "", "security",
     [](DialogSession& s) { EXPECT_EQ(TextOf(s, "secureIDEditText"), "12"); }},
    // A count far beyond the text stops at the beginning of the field.
    {"EraseBeyondTheText",
     [](DialogSession& s) {
       ChooseSecurePrint(s);
       s.type("secureIDEditText", "1234", "set-up");
     },
     [](DialogSession& s, const Source& from) {
       // The record keeps the count as given, not cut down to the four characters erased. The
       // expected 9223372036854775807 is LONG_MAX where long has 64 bits, so this row depends on
       // such a platform.
       return s.erase("secureIDEditText", LONG_MAX, from);
     },
     "erase secureIDEditText 9223372036854775807", "ok", "", "security",
     [](DialogSession& s) { EXPECT_EQ(TextOf(s, "secureIDEditText"), ""); }},
    {"Commit",
     [](DialogSession& s) {
       ChooseSecurePrint(s);
       // Typing alone stores nothing; the commit in `act` does.
       s.type("secureIDEditText", "1234", "set-up");
     },
     [](DialogSession& s, const Source& from) { return s.commit("secureIDEditText", from); },
     "commit secureIDEditText", "ok", "", "security",
     [](DialogSession& s) {
       // The ID is stored as two hexadecimal digits per character: "1234" has the codes 31, 32, 33
       // and 34, which gives "31323334".
       EXPECT_EQ(ModelValue(s, "770", "talverin.printers.770.secureName"), "31323334");
     }},

    // Controls the user cannot reach ignore the gesture and change nothing.
    {"DisabledEntry", nullptr,
     [](DialogSession& s, const Source& from) { return s.type("secureIDEditText", "1", from); },
     "type secureIDEditText", "ignored", "ignored-disabled", "security",
     [](DialogSession& s) {
       EXPECT_EQ(TextOf(s, "secureIDEditText"), "");
       // An ignored gesture mustn't start editing either, or a later turn to another control would
       // have something to store. The cast is unchecked, so the name must be that of an entry
       // field.
       EXPECT_FALSE(static_cast<qv::TextField*>(Field(s, "secureIDEditText"))->isEditing());
     }},
    {"DisabledPopUp", nullptr,
     [](DialogSession& s, const Source& from) {
       // Combining pages needs two-sided printing, as CheckOn shows. Nothing switches it on here,
       // so the whole pop-up is disabled and the setting stays "None".
       return s.select("combinationPopUp", "Booklet", from);
     },
     "select combinationPopUp Booklet", "ignored", "ignored-disabled", "finishing",
     [](DialogSession& s) { EXPECT_EQ(ModelValue(s, "750", "Combination"), "None"); }},
    {"DisabledItem", nullptr,
     [](DialogSession& s, const Source& from) {
       // Here the pop-up itself is enabled and only the one item is not, hence a reason different
       // from DisabledPopUp's. The earlier choice, "normal", stays.
       return s.select("waitModePopUp", "proofmode", from);
     },
     "select waitModePopUp proofmode", "ignored", "ignored-item-disabled", "security",
     [](DialogSession& s) { EXPECT_EQ(ModelValue(s, "770", "WaitMode"), "normal"); }},
    // The bare queue's PPD has no output-tray option: the panel hides its pop-up.
    {"HiddenPopUp", [](DialogSession& s) { s.openDestination(kBareQueue, "set-up"); },
     [](DialogSession& s, const Source& from) {
       return s.select("outputBinPopUp", "FaceUp", from);
     },
     "select outputBinPopUp FaceUp", "ignored", "ignored-hidden", "finishing",
     [](DialogSession& s) {
       // The settings are read for the bare queue, not the first one. No value at all is expected,
       // rather than a default, because the gesture must not add an option that the queue's PPD
       // lacks.
       EXPECT_EQ(ModelValue(s, "750", "OutputBin", kBareQueue), std::nullopt);
     }},

    // The panels themselves.
    {"ShowPanel", nullptr,
     [](DialogSession& s, const Source& from) { return s.panel(PanelAction::Show, "setup", from); },
     "show setup", "ok", "", "setup", nullptr},
    {"HidePanel", nullptr,
     [](DialogSession& s, const Source& from) {
       // What hiding does to a field still being edited is checked by HideThePanel in kTurnCases.
       return s.panel(PanelAction::Hide, "security", from);
     },
     "hide security", "ok", "", "security", nullptr},
    {"SummaryOfPanel", [](DialogSession& s) { s.select("outputBinPopUp", "FaceUp", "set-up"); },
     [](DialogSession& s, const Source& from) {
       return s.panel(PanelAction::Summary, "finishing", from);
     },
     "summary finishing", "ok", "", "finishing",
     [](DialogSession& s) {
       // Goes over all open panels to show that a summary is made only for the panel asked: the
       // others must still have none.
       for (const DialogSession::OpenPanel& open : s.openPanels()) {
         if (open.name == "finishing") {
           // The summary is dereferenced next, so this must be fatal. Inside a lambda it leaves
           // only the lambda, not the test.
           ASSERT_NE(open.summary, nullptr);
           // The summary holds the words a user reads, not the keyword: "FaceUp", chosen in
           // `before`, appears as "Face-Up Tray".
           EXPECT_EQ((*open.summary)["entries"]["Output Tray"], "Face-Up Tray");
         } else {
           EXPECT_EQ(open.summary, nullptr) << open.name;
         }
       }
     }},
    {"SavePanel", nullptr,
     [](DialogSession& s, const Source& from) { return s.panel(PanelAction::Save, "setup", from); },
     "save setup", "ok", "", "setup",
     [](DialogSession& s) { EXPECT_EQ(ModelValue(s, "750", "MediaType"), "Plain"); }},
    {"RestorePanel", nullptr,
     [](DialogSession& s, const Source& from) {
       return s.panel(PanelAction::Restore, "setup", from);
     },
     "restore setup", "ok", "", "setup", nullptr},
    {"State", nullptr, [](DialogSession& s, const Source& from) { return s.recordState(from); },
     "state", "ok", "", "", nullptr},
};

// Names a case in test output.
void PrintTo(const GestureCase& c, std::ostream* out) {
  *out << c.name;
}

// WithParamInterface adds the table row to the fixture that the plain TEST_F tests use, so both
// kinds of test start their sessions the same way.
class GestureTest : public DialogSessionTest, public testing::WithParamInterface<GestureCase> {};

TEST_P(GestureTest, RecordsWhatItDidUnderItsSource) {
  const GestureCase& c = GetParam();
  std::unique_ptr<DialogSession> session = Start();
  // A std::function made from nullptr tests as false; calling it would throw
  // std::bad_function_call.
  if (c.before) {
    c.before(*session);
  }
  // Taken after `before`, whose steps are kept too: Paste, for example, records a select and a
  // type first.
  const std::size_t kept = session->steps().size();

  const StepRecord record = c.act(*session, Source(c.name));
  ExpectRecord(record, c.text, c.name, c.result, c.reason, c.panel);
  // Exactly one new record, whether the gesture was carried out or ignored. Fatal, because
  // `back()` below needs a step to exist.
  ASSERT_EQ(session->steps().size(), kept + 1);
  // The record returned and the one the session keeps must say the same.
  ExpectRecord(session->steps().back(), c.text, c.name, c.result, c.reason, c.panel);
  if (c.effect) {
    c.effect(*session);
  }
}

INSTANTIATE_TEST_SUITE_P(DialogSession, GestureTest, testing::ValuesIn(kGestureCases),
                         [](const testing::TestParamInfo<GestureCase>& info) {
                           // Names the tests by row instead of by number, so that adding a row
                           // doesn't rename the others.
                           return std::string(info.param.name);
                         });

// A step's own text, when its source has one, is the record's text.
TEST_F(DialogSessionTest, RecordTakesTheStepAsWrittenFromItsSource) {
  std::unique_ptr<DialogSession> session = Start();
  // The Source's second argument replaces the text the operation would compose, so the quotes
  // around FaceUp survive in the record. The action itself still follows the arguments of
  // `select`.
  const StepRecord record = session->select(
      "outputBinPopUp", "FaceUp", Source("script.txt:3", "select outputBinPopUp 'FaceUp'"));
  ExpectRecord(record, "select outputBinPopUp 'FaceUp'", "script.txt:3", "ok", "", "finishing");
}

// ---------------------------------------------------------------------------
// Mistakes: each throws UsageError naming what was wrong, changes nothing, and
// is recorded as an error with its message.

struct MistakeCase {
  const char* name;
  std::function<void(DialogSession&)> before;
  // Returns nothing, since the operation is expected to throw before it can return a record.
  std::function<void(DialogSession&, const Source&)> act;
  const char* text;
  // Compared whole in three places: the exception's what(), the record's reason and the "message"
  // of the step in the session state.
  const char* message;
  // Empty when the field has the wrong kind, even though the message names its panel: compare
  // UnknownChoice, which has "security", with CheckOnAPopUp, which has none.
  const char* panel;  // the panel of a field found before the mistake showed
};

// Some rows sit on a boundary. "#4" is the first index past a pop-up of 4 items, whose last is
// "#3". "12\xC3" ends with the first byte of a two-byte UTF-8 sequence whose second is absent.
// ClosedPanel differs from UnknownPanel because the session still knows a panel's name after
// closing it.
const MistakeCase kMistakeCases[] = {
    {"UnknownField", nullptr,
     [](DialogSession& s, const Source& from) { s.select("tonerPopUp", "Eco", from); },
     "select tonerPopUp Eco", "unknown field tonerPopUp (no open panel has it)", ""},
    {"UnknownChoice", nullptr,
     [](DialogSession& s, const Source& from) { s.select("waitModePopUp", "sideways", from); },
     "select waitModePopUp sideways", "unknown choice sideways of waitModePopUp", "security"},
    {"IndexPastTheLastItem", nullptr,
     [](DialogSession& s, const Source& from) { s.select("outputBinPopUp", "#4", from); },
     "select outputBinPopUp #4", "unknown choice #4 of outputBinPopUp (it has 4 items)",
     "finishing"},
    {"CheckOnAPopUp", nullptr,
     [](DialogSession& s, const Source& from) { s.check("outputBinPopUp", true, from); },
     "check outputBinPopUp on",
     "field outputBinPopUp of panel finishing is a popup, not a check box", ""},
    {"SelectOnACheckBox", nullptr,
     [](DialogSession& s, const Source& from) { s.select("qvcollateCheckBox", "#0", from); },
     "select qvcollateCheckBox #0",
     "field qvcollateCheckBox of panel finishing is a checkbox, not a pop-up", ""},
    {"TypeIntoAPopUp", nullptr,
     [](DialogSession& s, const Source& from) { s.type("staplePopUp", "TopLeft", from); },
     "type staplePopUp", "field staplePopUp of panel finishing is a popup, not an entry field", ""},
    {"EraseInALabel", nullptr,
     [](DialogSession& s, const Source& from) { s.erase("waitModeStaticText", 1, from); },
     "erase waitModeStaticText 1",
     "field waitModeStaticText of panel security is a statictext, not an entry field", ""},
    {"TextNotUTF8", ChooseSecurePrint,
     [](DialogSession& s, const Source& from) { s.type("secureIDEditText", "12\xC3", from); },
     "type secureIDEditText", "type secureIDEditText: the text is not UTF-8", ""},
    {"UnknownPanel", nullptr,
     [](DialogSession& s, const Source& from) { s.panel(PanelAction::Show, "printer", from); },
     "show printer", "unknown panel printer (known: security, finishing, setup)", ""},
    {"ClosedPanel", [](DialogSession& s) { s.close("set-up"); },
     [](DialogSession& s, const Source& from) { s.panel(PanelAction::Summary, "finishing", from); },
     "summary finishing", "panel finishing is not open", ""},
};

// Names a case in test output.
void PrintTo(const MistakeCase& c, std::ostream* out) {
  *out << c.name;
}

class MistakeTest : public DialogSessionTest, public testing::WithParamInterface<MistakeCase> {};

// Runs the mistake once, then compares its traces: the message thrown, the last record, and the
// settings before and after.
TEST_P(MistakeTest, ThrowsChangesNothingAndIsRecorded) {
  const MistakeCase& c = GetParam();
  std::unique_ptr<DialogSession> session = Start();
  if (c.before) {
    c.before(*session);
  }
  // Taken after `before`, so that what the preparation changes, such as choosing secure printing,
  // isn't counted against the mistake.
  const Json settings = qv::session::SessionState(*session)["printSettings"];

  // A plain try block rather than EXPECT_THROW, because the message has to be read from the
  // exception.
  try {
    c.act(*session, Source(c.name));
    // Reached only when `act` returns. The failure isn't fatal, so the checks of the record and
    // the settings still run and report.
    ADD_FAILURE() << "no UsageError";
  } catch (const qv::session::UsageError& error) {
    EXPECT_EQ(std::string(error.what()), c.message);
  }
  // For an error the record's reason carries the message; there is no fixed keyword like
  // "ignored-disabled".
  ExpectRecord(session->steps().back(), c.text, c.name, "error", c.message, c.panel);
  // Read afresh, since the earlier Json shows the session before the mistake.
  const Json state = qv::session::SessionState(*session);
  EXPECT_EQ(state["printSettings"], settings);
  EXPECT_EQ(state["steps"].back()["message"], c.message);
}

INSTANTIATE_TEST_SUITE_P(DialogSession, MistakeTest, testing::ValuesIn(kMistakeCases),
                         [](const testing::TestParamInfo<MistakeCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// The field being edited: typing alone stores nothing yet; turning to another
// control ends the editing there, and the entry's action stores the text.

struct TurnCase {
  const char* name;
  // The one operation that takes the user away from the ID field; the test has already typed
  // "1234" there without committing it.
  std::function<void(DialogSession&)> turn;
  // "31323334" is the typed "1234" with each character as two hexadecimal digits; an empty text
  // means the typing was dropped.
  const char* stored;  // the ID the security panel then keeps, as MFP text
};

// The turns needn't leave the panel: committing, saving and summing it up end the editing as well.
// Hiding the security panel is the one row that loses the text instead of storing it.
const TurnCase kTurnCases[] = {
    {"SelectAPopUp", [](DialogSession& s) { s.select("outputBinPopUp", "FaceUp", "window"); },
     "31323334"},
    {"CheckACheckBox", [](DialogSession& s) { s.check("qvcollateCheckBox", true, "window"); },
     "31323334"},
    {"TypeIntoAnotherEntry",
     [](DialogSession& s) { s.type("securePasswordEditText", "pw", "window"); }, "31323334"},
    {"CommitTheField", [](DialogSession& s) { s.commit("secureIDEditText", "window"); },
     "31323334"},
    {"ShowAPanel", [](DialogSession& s) { s.panel(PanelAction::Show, "setup", "window"); },
     "31323334"},
    {"SaveThePanel", [](DialogSession& s) { s.panel(PanelAction::Save, "security", "window"); },
     "31323334"},
    {"SumUpThePanel", [](DialogSession& s) { s.panel(PanelAction::Summary, "security", "window"); },
     "31323334"},
    {"ChangeThePaper",
     [](DialogSession& s) {
       s.setPaper({"Letter", 612, 792}, "window");
     },
     "31323334"},
    {"Print", [](DialogSession& s) { s.print("window"); }, "31323334"},
    {"AnotherDestination", [](DialogSession& s) { s.openDestination(kBareQueue, "window"); },
     "31323334"},
    // Leaving the security panel: the panel abandons its fields' editing first.
    {"HideThePanel", [](DialogSession& s) { s.panel(PanelAction::Hide, "security", "window"); },
     ""},
};

// Names a case in test output.
void PrintTo(const TurnCase& c, std::ostream* out) {
  *out << c.name;
}

class TurnTest : public DialogSessionTest, public testing::WithParamInterface<TurnCase> {};

TEST_P(TurnTest, EndsTheEditingOfTheFieldBeingEdited) {
  const TurnCase& c = GetParam();
  std::unique_ptr<DialogSession> session = Start();
  // Without secure printing the ID field is disabled, the typing would be ignored, and there would
  // be no editing to end.
  ChooseSecurePrint(*session);
  session->type("secureIDEditText", "1234", "window");
  // Shows that the typing stored nothing yet; otherwise the check after the turn couldn't credit
  // the turn with storing the ID.
  ASSERT_EQ(ModelValue(*session, "770", "talverin.printers.770.secureName"), "");

  c.turn(*session);
  EXPECT_EQ(ModelValue(*session, "770", "talverin.printers.770.secureName"), c.stored);
  // The open panels are looked up after the turn, because a change of destination makes them
  // afresh and pointers taken earlier would belong to the old ones.
  for (const DialogSession::OpenPanel& open : session->openPanels()) {
    // Passes over a panel for which the lookup gives null. The cast is unchecked and relies on
    // this name being an entry field's.
    if (auto* id = static_cast<qv::TextField*>(
            open.panel->panelView()->controlNamed("secureIDEditText"))) {
      // Holds for the hidden panel too: abandoning the text ends the editing just as storing it
      // does.
      EXPECT_FALSE(id->isEditing());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DialogSession, TurnTest, testing::ValuesIn(kTurnCases),
                         [](const testing::TestParamInfo<TurnCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// Secret texts: a password typed, pasted, read as a line or written in a step
// reaches the panel and nothing else.

TEST_F(DialogSessionTest, SecretTextsReachThePanelAndNoRecordStateOrMessage) {
  // One text per way in, each with its own ending, so a failure shows which way let it through.
  // The shared, unusual beginning keeps them from matching ordinary words in the state or the
  // messages.
  const std::vector<std::string> secrets = {"Zq9typed", "Zq9pasted", "Zq9line", "Zq9step",
                                            "Zq9bad"};
  std::unique_ptr<DialogSession> session = Start();
  // Enables the password field; otherwise the gestures below would be ignored and the secrets
  // would never reach the panel.
  ChooseSecurePrint(*session);
  session->type("secureIDEditText", "1234", "window");

  // 1. Each way a text reaches the password field.
  EXPECT_EQ(session->type("securePasswordEditText", secrets[0], "window").text,
            "type securePasswordEditText");
  EXPECT_EQ(session->paste("securePasswordEditText", secrets[1], "window").text,
            "paste securePasswordEditText");
  // The count is no secret and stays in the record. 100 is more than the field holds, so it is
  // emptied.
  EXPECT_EQ(session->erase("securePasswordEditText", 100, "window").text,
            "erase securePasswordEditText 100");
  // `input` gets the text from a callback instead of an argument; the record must still name only
  // the field.
  EXPECT_EQ(session
                ->input(
                    "securePasswordEditText", [&](const std::string&, bool) { return secrets[2]; },
                    "window")
                .text,
            "input securePasswordEditText");
  // Empties the field again so that the step below leaves its own text there and nothing before
  // it, which part 2 compares exactly.
  session->erase("securePasswordEditText", 100, "window");
  // The step is built by hand and run as a script's would be. On this way the record's text comes
  // from the step's words, secret included, so it has to be masked.
  qv::session::Step step;
  step.kind = qv::session::StepKind::Type;
  step.words = {"type", "securePasswordEditText", secrets[3]};
  step.origin = "script.txt:4";
  qv::session::RunStep(*session, step);
  // "Zq9step" has seven characters, hence seven asterisks.
  EXPECT_EQ(session->steps().back().text, "type securePasswordEditText *******");
  // The byte FF occurs nowhere in UTF-8, so the text is refused. Its error is recorded too, and
  // part 3 checks that the message doesn't quote the text; the field keeps the step's text.
  EXPECT_THROW(session->type("securePasswordEditText", secrets[4] + "\xFF", "window"),
               qv::session::UsageError);

  // 2. The field has the last text whole: the print goes with it enciphered.
  EXPECT_EQ(Field(*session, "securePasswordEditText")->stringValue(), secrets[3]);
  EXPECT_EQ(session->print("Print button").result, "ok");
  // Fatal, because the options are dereferenced next.
  ASSERT_TRUE(session->jobOptions());
  // Only the length of the stored value is compared, not its content.
  EXPECT_EQ((*session->jobOptions())["talverin.printers.770.secureKey"].get<std::string>().size(),
            288u);

  // 3. No secret anywhere the session tells.
  const std::string state = qv::session::StateText(qv::session::SessionState(*session));
  // Includes the refused text, which never entered the field but did pass through the error
  // handling.
  for (const std::string& secret : secrets) {
    EXPECT_EQ(state.find(secret), std::string::npos) << secret;
    for (const StepRecord& record : session->steps()) {
      EXPECT_EQ(record.text.find(secret), std::string::npos) << record.text;
      // The reason is searched separately because for a failed step it holds the exception's
      // message.
      EXPECT_EQ(record.reason.find(secret), std::string::npos) << record.reason;
    }
    // What the session said to its front end during the test, of whatever kind, notices among
    // them.
    for (const auto& [kind, text] : output_) {
      EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
  }
}

// A step's text as recorded: quoted as a shell reads it, a secret text
// replaced by one asterisk per character.
TEST(RecordedStepTextTest, QuotesWordsAndMasksASecretText) {
  struct Case {
    std::vector<std::string> words;
    // Passed in by the test: whether a text is secret isn't worked out from the field's name.
    bool secret;
    const char* recorded;
  };
  // Asterisks count characters, not bytes: "p\xC3\xA9\xE2\x9C\x93" is six bytes but three
  // characters, so three asterisks. An empty secret is written '' so that the word doesn't vanish.
  // "#1" needs quotes because a shell takes a leading # as a comment, and the quote in "it's" is
  // written by closing the quotes, escaping it and opening them again.
  const Case cases[] = {
      {{"type", "securePasswordEditText", "s3cret"}, true, "type securePasswordEditText ******"},
      {{"type", "securePasswordEditText", "p\xC3\xA9\xE2\x9C\x93"},
       true,
       "type securePasswordEditText ***"},
      {{"paste", "securePasswordEditText", "two words"},
       true,
       "paste securePasswordEditText *********"},
      {{"type", "securePasswordEditText", ""}, true, "type securePasswordEditText ''"},
      {{"type", "secureIDEditText", "two words"}, false, "type secureIDEditText 'two words'"},
      {{"type", "secureIDEditText", "it's"}, false, "type secureIDEditText 'it'\\''s'"},
      {{"select", "outputBinPopUp", "#1"}, false, "select outputBinPopUp '#1'"},
      {{"print"}, false, "print"},
  };
  for (const Case& c : cases) {
    qv::session::Step step;
    // Only the words are set; the recorded text is expected to follow from them and the secret
    // flag alone.
    step.words = c.words;
    EXPECT_EQ(qv::session::RecordedStepText(step, c.secret), c.recorded);
  }
}

}  // namespace
}  // namespace sessiontest
