// The paper set-up panel in the dialog host qvdialog, as people use it:
// steps on its pop-ups, paper changes, the state it shows and the job
// options an accepted print gives, on the sample PPD and on fixture PPDs.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "panels/support/dialog-run.h"
#include "panels/support/panel-host.h"

namespace qvtest {
namespace {

// The setup panel's controls in a state.
const Json& Controls(const Json& state) {
  return DialogPanel(state, "setup")["controls"];
}

const DialogCase kCases[] = {
    {"InterleaveTrayGoesBackToBypass",
     {"--ppd",        kSamplePPD, "--panels",           "setup",   "select", "mediaTypePopUp",
      "Transparency", "select",   "ohpInterleavePopUp", "Printed", "select", "ohpOpTrayPopUp",
      "Tray2",        "select",   "ohpInterleavePopUp", "None",    "select", "ohpOpTrayPopUp",
      "Tray3",        "print"},
     0,
     [](const Json& state) {
       EXPECT_EQ(state["steps"][2]["result"], "ok");
       EXPECT_EQ(state["steps"][4]["result"], "ignored");
       EXPECT_EQ(DialogSelected(Controls(state)["ohpOpTrayPopUp"]), "Bypass");
       EXPECT_FALSE(Controls(state)["ohpOpTrayPopUp"]["enabled"].get<bool>());
       EXPECT_EQ(Controls(state)["ohpOpTrayStaticText"]["color"], "gray");
       EXPECT_EQ(state["jobOptions"]["OHPOpTray"], "Bypass");
       EXPECT_EQ(state["jobOptions"]["TransparencyInterleave"], "None");
     }},
    {"ChoicesBecomeJobOptions",
     {"--ppd", kSamplePPD, "--panels", "setup", "select", "mediaTypePopUp", "Thick2", "select",
      "frontCoverPagePopUp", "Printed", "select", "coverTrayPopUp", "Tray4", "summary", "setup",
      "print"},
     0,
     [](const Json& state) {
       const Json& options = state["jobOptions"];
       EXPECT_EQ(options["MediaType"], "Thick2");
       EXPECT_EQ(options["FrontCoverPage"], "Printed");
       EXPECT_EQ(options["BackCoverPage"], "None");
       EXPECT_EQ(options["CoverTray"], "Tray4");
       const Json& summary = DialogPanel(state, "setup")["summary"];
       EXPECT_EQ(summary["order"],
                 Json::parse(R"(["Paper Type", "Front Cover", "Back Cover", "Cover Tray",
                                 "Transparency Interleave", "Interleave Tray"])"));
       EXPECT_EQ(summary["entries"]["Paper Type"], "Thick 2 (164-220 g/m2)");
       EXPECT_EQ(DialogPanel(state, "setup")["title"], "Paper Setup");
       EXPECT_EQ(Controls(state)["coverTrayStaticText"]["text"], "Cover Tray:");
     }},
    {"PaperChangeRefreshesThePanel",
     {"--ppd", PanelFixture("forbidden-defaults.ppd"), "--panels", "setup", "paper", "A5",
      "420x595", "state", "select", "coverTrayPopUp", "Tray1", "paper", "A4", "595x842", "select",
      "coverTrayPopUp", "Tray1", "print"},
     0,
     [](const Json& state) {
       EXPECT_EQ(state["steps"][2]["result"], "ignored") << "disabled on A5";
       EXPECT_EQ(state["steps"][4]["result"], "ok") << "enabled again on A4";
       EXPECT_TRUE(Controls(state)["coverTrayPopUp"]["enabled"].get<bool>());
       EXPECT_EQ(Controls(state)["coverTrayStaticText"]["color"], "black");
       EXPECT_EQ(state["jobOptions"]["CoverTray"], "Tray1");
       // The interleave tray's forbidden default was moved.
       EXPECT_EQ(state["jobOptions"]["OHPOpTray"], "Bypass");
     }},
    {"PPDWithoutTheOptions",
     {"--ppd", PanelFixture("no-panel-options.ppd"), "--panels", "setup", "select",
      "mediaTypePopUp", "#0", "print"},
     0,
     [](const Json& state) {
       EXPECT_TRUE(DialogLogged(state, "init Popup Error!"));
       EXPECT_TRUE(Controls(state)["mediaTypePopUp"]["hidden"].get<bool>());
       EXPECT_EQ(state["steps"][0]["result"], "ignored");
       EXPECT_FALSE(state["jobOptions"].contains("MediaType"));
     }},
};

class SetupDialogTest : public testing::TestWithParam<DialogCase> {};

TEST_P(SetupDialogTest, Runs) {
  const DialogRun run = RunDialog(GetParam().args);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  ASSERT_TRUE(run.state.is_object()) << run.out << run.err;
  ASSERT_TRUE(DialogPanel(run.state, "setup").is_object()) << run.err;
  GetParam().check(run.state);
}

INSTANTIATE_TEST_SUITE_P(Steps, SetupDialogTest, testing::ValuesIn(kCases),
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
