// The security panel's dialog cases: steps as people take them in the print
// dialog and what the state must show after them. The panel's dialog test
// runs them through qvdialog, and qvprint's parity test through both front
// ends.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "panels/support/dialog-run.h"
#include "panels/support/panel-host.h"
#include "valuecodec/string-codec.h"

namespace qvtest::security_cases {

// Holds a table of print dialog scenarios, each a name, the words of a command line, an expected
// status and a check of the resulting state. The status is 0 where the run goes through, even with
// ignored steps, 3 where printing is refused and 2 where a step is in error. Checks find a step by
// its place among the commands, counted from 0 after the options, so inserting a command shifts
// the indexes in that case's check. Typed values are compared as plain text in the controls and in
// encoded form in the settings and job options.
inline constexpr const char* kSecureName = "talverin.printers.770.secureName";
inline constexpr const char* kSecureKey = "talverin.printers.770.secureKey";
inline constexpr const char* kBoxNumber = "talverin.printers.770.boxNumber";

// The security panel's controls in a state.
inline const Json& Controls(const Json& state) {
  // This is a reference, not a copy, so the state has to outlive its use.
  return DialogPanel(state, "security")["controls"];
}

inline const std::vector<DialogCase>& Cases() {
  // Built on the first call and kept until the program ends, so callers may hold references to the
  // cases.
  static const std::vector<DialogCase> cases = {
      {"DefaultPanelsAreAllThree",
       {"--ppd", kSamplePPD, "state"},
       0,
       [](const Json& state) {
         // An assertion, so that a wrong count ends the check before the panels are indexed. The
         // order matters as well as the set.
         ASSERT_EQ(state["panels"].size(), 3u);
         EXPECT_EQ(state["panels"][0]["name"], "security");
         EXPECT_EQ(state["panels"][0]["title"], "Security");
         EXPECT_EQ(state["panels"][0]["kind"], "talverin.print.pde.770.Security");
         EXPECT_EQ(state["panels"][1]["name"], "finishing");
         EXPECT_EQ(state["panels"][2]["name"], "setup");
       }},
      {"TypingKeepsWidthAndCharacters",
       {"--ppd",  kSamplePPD, "--panels",         "security",   "select", "waitModePopUp",
        "secure", "type",     "secureIDEditText", "12+3456789", "erase",  "secureIDEditText",
        "2",      "paste",    "secureIDEditText", "abcdefgh",   "type",   "secureIDEditText",
        "x",      "commit",   "secureIDEditText"},
       0,
       [](const Json& state) {
         // Dropping a character or turning away a paste that is too wide does not fail a step, so
         // only the text below shows what was really taken.
         for (const Json& step : state["steps"]) {
           EXPECT_EQ(step["result"], "ok") << step.dump();
         }
         // "+" is removed and the ninth character undone; two erased leave
         // six, a paste of eight is too wide as a whole, one more fits.
         EXPECT_EQ(Controls(state)["secureIDEditText"]["text"], "123456x");
         EXPECT_EQ(state["printSettings"]["770"]["default"][kSecureName], qv::MfpEncode("123456x"));
       }},
      {"DisabledFieldIgnoresTheUser",
       {"--ppd", kSamplePPD, "--panels", "security", "type", "boxNumberEditText", "12", "type",
        "userNameEditText", "ada"},
       0,
       [](const Json& state) {
         // No job handling was selected and user authentication was not switched on, so both
         // fields are still disabled. Typing into them is reported as ignored and leaves the run's
         // status at 0.
         EXPECT_EQ(state["steps"][0]["result"], "ignored");
         EXPECT_EQ(state["steps"][0]["reason"], "ignored-disabled");
         EXPECT_EQ(state["steps"][1]["result"], "ignored");
         EXPECT_EQ(Controls(state)["boxNumberEditText"]["text"], "");
         EXPECT_EQ(Controls(state)["boxNumberStaticText"]["color"], "gray");
       }},
      {"BoxJobWithSummary",
       {"--ppd", kSamplePPD, "--panels", "security", "select", "waitModePopUp", "storeprint",
        "type", "boxNumberEditText", "007", "type", "boxFileNameEditText", "Q3 \u00E9t\u00E9",
        "summary", "security", "print"},
       0,
       [](const Json& state) {
         const Json& summary = DialogPanel(state, "security")["summary"];
         // The order is checked in an array of its own, since the members of a JSON object carry
         // none.
         EXPECT_EQ(summary["order"], Json::parse(R"(["Job Handling", "File Name", "Box Number",
                                                   "User Authentication", "Section Management"])"));
         // The box number is taken as a number: "007" loses its leading zeros and becomes "7",
         // here and in the job options.
         EXPECT_EQ(summary["entries"]["Box Number"], "7");
         EXPECT_EQ(summary["entries"]["File Name"], "Q3 \u00E9t\u00E9");
         EXPECT_EQ(summary["entries"]["Job Handling"], "Store in Box and Print");
         EXPECT_EQ(state["jobOptions"]["WaitMode"], "storeprint");
         EXPECT_EQ(state["jobOptions"][kBoxNumber], qv::MfpEncode("7"));
         EXPECT_EQ(state["jobOptions"]["talverin.printers.770.boxFileName"],
                   qv::MfpEncode("Q3 \u00E9t\u00E9"));
         // No step sets a login name, so only the presence of a string is checked, not its value.
         EXPECT_TRUE(state["jobOptions"]["talverin.printers.770.loginName"].is_string());
       }},
      {"PrintWithoutIdIsRefused",
       {"--ppd", kSamplePPD, "select", "waitModePopUp", "secure", "print"},
       3,
       [](const Json& state) {
         // The whole list is compared, so a second alert would fail the case too.
         EXPECT_EQ(state["alerts"],
                   Json::parse(R"(["The ID field is empty. Secure Print requires the ID.\n"])"));
         EXPECT_EQ(state["steps"][1]["result"], "refused");
         EXPECT_EQ(state["steps"][1]["panel"], "security");
         // A refused print yields no job options at all, and the selection made before it does not
         // reach the print settings either.
         EXPECT_EQ(state["jobOptions"], nullptr);
         EXPECT_FALSE(state["printSettings"].contains("WaitMode"));
       }},
      {"SavingWithoutNamesSwitchesBack",
       {"--ppd", kSamplePPD, "--panels", "security", "check", "userAuthenticationCheckBox", "on",
        "check", "sectionManagementCheckBox", "on", "save", "security"},
       0,
       [](const Json& state) {
         // Both notices come in one alert, a line each, user before section; two separate alerts
         // would not match.
         EXPECT_EQ(state["alerts"], Json::parse(R"([
                   "User Authentication was turned off because the User Name field is empty.\nSection Management was turned off because the Section Name field is empty.\n"
                 ])"));
         // Each box is back to off, and the name field it governs is disabled with it. The saved
         // setting must say "False" too, or the settings would disagree with the panel.
         EXPECT_EQ(Controls(state)["userAuthenticationCheckBox"]["state"], 0);
         EXPECT_EQ(Controls(state)["sectionManagementCheckBox"]["state"], 0);
         EXPECT_FALSE(Controls(state)["userNameEditText"]["enabled"].get<bool>());
         EXPECT_EQ(state["printSettings"]["770"]["default"]["QVAuthentication"], "False");
       }},
      {"HidingAbandonsTheEditing",
       {"--ppd", kSamplePPD, "--panels", "security", "select", "waitModePopUp", "secure", "type",
        "secureIDEditText", "42", "hide", "security", "type", "secureIDEditText", "7"},
       0,
       [](const Json& state) {
         // The abandoned field keeps its text but sent no action; the next
         // typing starts a new edit.
         EXPECT_EQ(state["steps"][2]["result"], "ok");
         // The new edit adds to the end of the kept text instead of replacing it: "42" and then
         // "7" give "427".
         EXPECT_EQ(Controls(state)["secureIDEditText"]["text"], "427");
       }},
      {"TextThatIsNotUtf8IsRefused",
       {"--ppd", kSamplePPD, "--panels", "security", "select", "waitModePopUp", "secure", "type",
        "securePasswordEditText", "ab\xFF"},
       2,
       [](const Json& state) {
         // The byte 0xFF never occurs in UTF-8. The text is refused as a whole, so the valid "ab"
         // before it is not entered either and the length stays 0.
         EXPECT_EQ(state["steps"][1]["result"], "error");
         EXPECT_EQ(state["steps"][1]["message"],
                   "type securePasswordEditText: the text is not UTF-8");
         // The echoed step shows asterisks in place of the password, and the error message leaves
         // the text out. The control likewise gives a length to check.
         EXPECT_EQ(state["steps"][1]["step"], "type securePasswordEditText ***");
         EXPECT_EQ(Controls(state)["securePasswordEditText"]["length"], 0);
       }},
  };
  return cases;
}

}  // namespace qvtest::security_cases
