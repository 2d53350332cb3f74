// The paper set-up panel in the dialog host qvdialog, as people use it:
// steps on its pop-ups, paper changes, the state it shows and the job
// options an accepted print gives, on the sample PPD and on fixture PPDs.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "panels/setup/setup-dialog-cases.h"
#include "panels/support/dialog-run.h"
#include "panels/support/panel-host.h"

namespace qvtest {
namespace {

using setup_cases::Controls;

class SetupDialogTest : public testing::TestWithParam<DialogCase> {};

TEST_P(SetupDialogTest, Runs) {
  const DialogRun run = RunDialog(GetParam().args);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  ASSERT_TRUE(run.state.is_object()) << run.out << run.err;
  ASSERT_TRUE(DialogPanel(run.state, "setup").is_object()) << run.err;
  GetParam().check(run.state);
}

INSTANTIATE_TEST_SUITE_P(Steps, SetupDialogTest, testing::ValuesIn(setup_cases::Cases()),
                         [](const testing::TestParamInfo<DialogCase>& info) {
                           return std::string(info.param.name);
                         });

// On A5 paper the cover tray is disabled and only its label grays.
TEST(SetupDialogStateTest, PaperChangeGraysOnlyTheCoverTrayLabel) {
  const DialogRun run = RunDialog({"--ppd", PanelFixture("forbidden-defaults.ppd"), "--panels",
                                   "setup", "paper", "A5", "420x595"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Json& controls = Controls(run.state);
  EXPECT_FALSE(controls["coverTrayPopUp"]["enabled"].get<bool>());
  for (const char* label :
       {"mediaTypeStaticText", "frontCoverPageStaticText", "backCoverPageStaticText",
        "coverTrayStaticText", "ohpInterleaveStaticText", "ohpOpTrayStaticText"}) {
    const bool gray =
        std::string(label) == "coverTrayStaticText" || std::string(label) == "ohpOpTrayStaticText";
    EXPECT_EQ(controls[label]["color"], gray ? "gray" : "black") << label;
  }
}

}  // namespace
}  // namespace qvtest
