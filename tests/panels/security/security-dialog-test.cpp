// The security panel in the dialog host qvdialog, as people use it: typing,
// pasting, erasing and committing in its entry fields, the checks before
// printing and on saving, the job options an accepted print gives, the state
// it shows (never a password), and the driver without its cipher
// configuration.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "panels/security/security-dialog-cases.h"
#include "panels/support/dialog-run.h"
#include "panels/support/panel-host.h"
#include "valuecodec/string-codec.h"

namespace qvtest {
namespace {

using security_cases::Controls;
using security_cases::kBoxNumber;
using security_cases::kSecureKey;
using security_cases::kSecureName;

class SecurityDialogTest : public testing::TestWithParam<DialogCase> {};

TEST_P(SecurityDialogTest, Runs) {
  const DialogRun run = RunDialog(GetParam().args);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  ASSERT_TRUE(run.state.is_object()) << run.out << run.err;
  ASSERT_TRUE(DialogPanel(run.state, "security").is_object()) << run.err;
  GetParam().check(run.state);
}

INSTANTIATE_TEST_SUITE_P(Steps, SecurityDialogTest, testing::ValuesIn(security_cases::Cases()),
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
       {password, qv::MfpEncode(password), qv::AsciiEncode(qv::MfpEncode(password))}) {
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
  EXPECT_EQ(run.state["printSettings"]["770"]["default"][kSecureName], qv::MfpEncode("12"));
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
  for (const std::string& form : {password, qv::MfpEncode(password)}) {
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
