// The finishing panel in the dialog host qvdialog, as people use it: steps on
// its controls, the state it shows, and the job options an accepted print
// gives, on the sample PPD and on fixture PPDs.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "panels/finishing/finishing-dialog-cases.h"
#include "panels/support/dialog-run.h"
#include "panels/support/panel-host.h"

namespace qvtest {
namespace {

using finishing_cases::Controls;

class FinishingDialogTest : public testing::TestWithParam<DialogCase> {};

TEST_P(FinishingDialogTest, Runs) {
  const DialogRun run = RunDialog(GetParam().args);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  ASSERT_TRUE(run.state.is_object()) << run.out << run.err;
  ASSERT_TRUE(DialogPanel(run.state, "finishing").is_object()) << run.err;
  GetParam().check(run.state);
}

INSTANTIATE_TEST_SUITE_P(Steps, FinishingDialogTest, testing::ValuesIn(finishing_cases::Cases()),
                         [](const testing::TestParamInfo<DialogCase>& info) {
                           return std::string(info.param.name);
                         });

// The first state of a run, before any step: the forbidden default is
// already moved and the fold pop-up, left with one choice, disabled.
TEST(FinishingDialogStateTest, ForbiddenDefaultIsMovedAtCreation) {
  const DialogRun run =
      RunDialog({"--ppd", PanelFixture("forbidden-defaults.ppd"), "--panels", "finishing"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Json& controls = Controls(run.state);
  EXPECT_EQ(DialogSelected(controls["staplePopUp"]), "None");
  EXPECT_FALSE(controls["staplePopUp"]["items"][1]["enabled"].get<bool>());
  EXPECT_FALSE(controls["foldPopUp"]["enabled"].get<bool>());
  EXPECT_EQ(controls["foldStaticText"]["color"], "gray");
  EXPECT_EQ(run.state["printSettings"]["750"]["default"]["Staple"], "None");
  EXPECT_EQ(run.state["printSettings"]["750"]["default"]["Offset"], "True");
  EXPECT_EQ(run.state["jobOptions"], nullptr);
}

// A destination whose PPD cannot be read gets no finishing panel.
TEST(FinishingDialogStateTest, DestinationWithoutReadablePPDOpensNoPanel) {
  const DialogRun run =
      RunDialog({"--ppd", kSamplePPD, "--ppd-for", "lobby=" + PanelFixture("missing.ppd"),
                 "--panels", "finishing", "destination", "lobby"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.state["panels"].empty()) << run.state["panels"].dump();
  EXPECT_EQ(run.state["destination"]["queueId"], "lobby");
  EXPECT_NE(run.err.find("panel finishing: no panel for destination lobby"), std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace qvtest
