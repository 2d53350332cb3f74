// The security panel in the dialog host qvdialog, as people use it: typing,
// pasting, erasing and committing in its entry fields, the checks before
// printing and on saving, the job options an accepted print gives, the state
// it shows (never a password), and the driver without its cipher
// configuration.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "panels/support/dialog-run.h"
#include "panels/support/panel-host.h"
#include "valuecodec/string-codec.h"

namespace qvtest {
namespace {

constexpr const char* kSecureName = "talverin.printers.770.secureName";
constexpr const char* kSecureKey = "talverin.printers.770.secureKey";
constexpr const char* kBoxNumber = "talverin.printers.770.boxNumber";

// The security panel's controls in a state.
const Json& Controls(const Json& state) {
  return DialogPanel(state, "security")["controls"];
}

const DialogCase kCases[] = {
    {"DefaultPanelsAreAllThree",
     {"--ppd", kSamplePPD, "state"},
     0,
     [](const Json& state) {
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
       for (const Json& step : state["steps"]) {
         EXPECT_EQ(step["result"], "ok") << step.dump();
       }
       // "+" is removed and the ninth character undone; two erased leave
       // six, a paste of eight is too wide as a whole, one more fits.
       EXPECT_EQ(Controls(state)["secureIDEditText"]["text"], "123456x");
       EXPECT_EQ(state["printSettings"]["770"]["default"][kSecureName], QVMfpEncode("123456x"));
     }},
    {"DisabledFieldIgnoresTheUser",
     {"--ppd", kSamplePPD, "--panels", "security", "type", "boxNumberEditText", "12", "type",
      "userNameEditText", "ada"},
     0,
     [](const Json& state) {
       EXPECT_EQ(state["steps"][0]["result"], "ignored");
       EXPECT_EQ(state["steps"][0]["reason"], "ignored-disabled");
       EXPECT_EQ(state["steps"][1]["result"], "ignored");
       EXPECT_EQ(Controls(state)["boxNumberEditText"]["text"], "");
       EXPECT_EQ(Controls(state)["boxNumberStaticText"]["color"], "gray");
     }},
    {"BoxJobWithSummary",
     {"--ppd", kSamplePPD, "--panels", "security", "select", "waitModePopUp", "storeprint", "type",
      "boxNumberEditText", "007", "type", "boxFileNameEditText", "Q3 \u00E9t\u00E9", "summary",
      "security", "print"},
     0,
     [](const Json& state) {
       const Json& summary = DialogPanel(state, "security")["summary"];
       EXPECT_EQ(summary["order"], Json::parse(R"(["Job Handling", "File Name", "Box Number",
                                                   "User Authentication", "Section Management"])"));
       EXPECT_EQ(summary["entries"]["Box Number"], "7");
       EXPECT_EQ(summary["entries"]["File Name"], "Q3 \u00E9t\u00E9");
       EXPECT_EQ(summary["entries"]["Job Handling"], "Store in Box and Print");
       EXPECT_EQ(state["jobOptions"]["WaitMode"], "storeprint");
       EXPECT_EQ(state["jobOptions"][kBoxNumber], QVMfpEncode("7"));
       EXPECT_EQ(state["jobOptions"]["talverin.printers.770.boxFileName"],
                 QVMfpEncode("Q3 \u00E9t\u00E9"));
       EXPECT_TRUE(state["jobOptions"]["talverin.printers.770.loginName"].is_string());
     }},
    {"PrintWithoutIdIsRefused",
     {"--ppd", kSamplePPD, "select", "waitModePopUp", "secure", "print"},
     3,
     [](const Json& state) {
       EXPECT_EQ(state["alerts"],
                 Json::parse(R"(["The ID field is empty. Secure Print requires the ID.\n"])"));
       EXPECT_EQ(state["steps"][1]["result"], "refused");
       EXPECT_EQ(state["steps"][1]["panel"], "security");
       EXPECT_EQ(state["jobOptions"], nullptr);
       EXPECT_FALSE(state["printSettings"].contains("WaitMode"));
     }},
    {"SavingWithoutNamesSwitchesBack",
     {"--ppd", kSamplePPD, "--panels", "security", "check", "userAuthenticationCheckBox", "on",
      "check", "sectionManagementCheckBox", "on", "save", "security"},
     0,
     [](const Json& state) {
       EXPECT_EQ(state["alerts"], Json::parse(R"([
                   "User Authentication was turned off because the User Name field is empty.\nSection Management was turned off because the Section Name field is empty.\n"
                 ])"));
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
       EXPECT_EQ(Controls(state)["secureIDEditText"]["text"], "427");
     }},
    {"TextThatIsNotUtf8IsRefused",
     {"--ppd", kSamplePPD, "--panels", "security", "select", "waitModePopUp", "secure", "type",
      "securePasswordEditText", "ab\xFF"},
     2,
     [](const Json& state) {
       EXPECT_EQ(state["steps"][1]["result"], "error");
       EXPECT_EQ(state["steps"][1]["message"],
                 "type securePasswordEditText: the text is not UTF-8");
       EXPECT_EQ(state["steps"][1]["step"], "type securePasswordEditText ***");
       EXPECT_EQ(Controls(state)["securePasswordEditText"]["length"], 0);
     }},
};

class SecurityDialogTest : public testing::TestWithParam<DialogCase> {};

TEST_P(SecurityDialogTest, Runs) {
  const DialogRun run = RunDialog(GetParam().args);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  ASSERT_TRUE(run.state.is_object()) << run.out << run.err;
  ASSERT_TRUE(DialogPanel(run.state, "security").is_object()) << run.err;
  GetParam().check(run.state);
}

INSTANTIATE_TEST_SUITE_P(Steps, SecurityDialogTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DialogCase>& info) {
                           return std::string(info.param.name);
                         });

// A typed password appears nowhere in what qvdialog shows or writes: not in
// the state, the steps, the log, the summary or the job options, neither
// plain nor in the reversible text forms.
TEST(SecurityDialogSecretsTest, PasswordsNeverShow) {
  const std::string password = "Zq7!mW3x";
  const DialogRun run = RunDialog({"--ppd",
                                   kSamplePPD,
                                   "select",
                                   "waitModePopUp",
                                   "secure",
                                   "type",
                                   "secureIDEditText",
                                   "1234",
                                   "type",
                                   "securePasswordEditText",
                                   password,
                                   "check",
                                   "userAuthenticationCheckBox",
                                   "on",
                                   "type",
                                   "userNameEditText",
                                   "ada",
                                   "paste",
                                   "userPasswordEditText",
                                   password,
                                   "summary",
                                   "security",
                                   "save",
                                   "security",
                                   "print"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const std::string& form :
       {password, QVMfpEncode(password), QVAsciiEncode(QVMfpEncode(password))}) {
    EXPECT_EQ(run.out.find(form), std::string::npos) << form;
    EXPECT_EQ(run.err.find(form), std::string::npos) << form;
  }
  EXPECT_EQ(run.state["steps"][2]["step"], "type securePasswordEditText ********");
  EXPECT_EQ(run.state["steps"][5]["step"], "paste userPasswordEditText ********");
  const Json& field = Controls(run.state)["securePasswordEditText"];
  EXPECT_EQ(field["text"], nullptr);
  EXPECT_EQ(field["length"], 8);
  EXPECT_EQ(field["secure"], true);
  EXPECT_EQ(run.state["jobOptions"][kSecureKey].get<std::string>().size(), 288u);
}

// A megabyte pasted into an entry is refused as one change: the entry keeps
// what it had.
TEST(SecurityDialogInputTest, MegabytePasteIsRefused) {
  const std::string script =
      "select waitModePopUp secure\ntype secureIDEditText 12\n"
      "paste secureIDEditText " +
      std::string(1 << 20, 'x') + "\ncommit secureIDEditText\n";
  const DialogRun run =
      RunDialog({"--ppd", kSamplePPD, "--panels", "security", "--script", "-"}, script);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Controls(run.state)["secureIDEditText"]["text"], "12");
  EXPECT_EQ(run.state["printSettings"]["770"]["default"][kSecureName], QVMfpEncode("12"));
}

// Without a usable cipher configuration no password is stored in any form,
// and a typed password refuses printing with an alert that says why; a job
// without a password still prints.
TEST(SecurityDialogCipherTest, MissingConfigurationStoresNoPassword) {
  const std::map<std::string, std::optional<std::string>> missing = {
      {"QV_CIPHER_CONFIG", "/nonexistent/qv-cipher.conf"}};
  const std::string password = "pw12";
  const DialogRun refused =
      RunDialog({"--ppd", kSamplePPD, "--panels", "security", "select", "waitModePopUp", "secure",
                 "type", "secureIDEditText", "1234", "type", "securePasswordEditText", password,
                 "commit", "securePasswordEditText", "print"},
                "", missing);
  EXPECT_EQ(refused.status, 3) << refused.err;
  ASSERT_EQ(refused.state["alerts"].size(), 1u);
  EXPECT_NE(refused.state["alerts"][0].get<std::string>().find(
                "the driver's cipher configuration is missing or unreadable"),
            std::string::npos);
  EXPECT_TRUE(DialogLogged(refused.state, "QV password cipher unavailable"));
  const Json& model = refused.state["printSettings"]["770"]["default"];
  EXPECT_FALSE(model.contains(kSecureKey)) << model.dump();
  EXPECT_EQ(model[kSecureName], "31323334");
  // The typed password is still in its field, for a second try.
  EXPECT_EQ(Controls(refused.state)["securePasswordEditText"]["length"], 4);
  for (const std::string& form : {password, QVMfpEncode(password)}) {
    EXPECT_EQ(refused.out.find(form), std::string::npos) << form;
  }

  const DialogRun accepted =
      RunDialog({"--ppd", kSamplePPD, "--panels", "security", "select", "waitModePopUp", "secure",
                 "type", "secureIDEditText", "1234", "print"},
                "", missing);
  EXPECT_EQ(accepted.status, 0) << accepted.err;
  EXPECT_EQ(accepted.state["jobOptions"][kSecureName], "31323334");
  EXPECT_EQ(accepted.state["jobOptions"][kSecureKey], "");
}

}  // namespace
}  // namespace qvtest
