// The finishing panel in the dialog host qvdialog, as people use it: steps on
// its controls, the state it shows, and the job options an accepted print
// gives, on the sample PPD and on fixture PPDs.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "panels/support/dialog-run.h"
#include "panels/support/panel-host.h"

namespace qvtest {
namespace {

// The finishing panel's controls in a state.
const Json& Controls(const Json& state) {
  return DialogPanel(state, "finishing")["controls"];
}

const DialogCase kCases[] = {
    {"ChoicesBecomeJobOptions",
     {"--ppd", kSamplePPD, "--panels", "finishing,setup", "select", "staplePopUp", "TopRight",
      "check", "qvduplexCheckBox", "on", "select", "combinationPopUp", "Booklet", "print"},
     0,
     [](const Json& state) {
       for (const Json& step : state["steps"]) {
         EXPECT_EQ(step["result"], "ok") << step.dump();
       }
       const Json& options = state["jobOptions"];
       EXPECT_EQ(options["Staple"], "TopRight");
       EXPECT_EQ(options["QVDuplex"], "True");
       EXPECT_EQ(options["Combination"], "Booklet");
       EXPECT_EQ(options["QVCollate"], "False");
       EXPECT_EQ(options["OutputBin"], "Standard");
       EXPECT_EQ(options["MediaType"], "Plain") << "the setup panel's choices travel too";
       // Both panels keep their choices in one model dictionary.
       EXPECT_EQ(state["printSettings"]["750"]["default"].size(), 15u);
       // A booklet needs two sides: the check box can no longer be cleared.
       EXPECT_FALSE(Controls(state)["qvduplexCheckBox"]["enabled"].get<bool>());
       EXPECT_EQ(Controls(state)["qvduplexCheckBox"]["state"], 1);
     }},
    {"DisabledItemIsIgnored",
     {"--ppd", kSamplePPD, "--panels", "finishing", "select", "outputBinPopUp", "FaceUp", "select",
      "staplePopUp", "TopLeft", "print"},
     0,
     [](const Json& state) {
       EXPECT_EQ(state["steps"][0]["result"], "ok");
       EXPECT_EQ(state["steps"][1]["result"], "ignored");
       EXPECT_EQ(DialogSelected(Controls(state)["staplePopUp"]), "None");
       EXPECT_FALSE(Controls(state)["staplePopUp"]["enabled"].get<bool>());
       EXPECT_EQ(Controls(state)["stapleStaticText"]["color"], "gray");
       EXPECT_EQ(Controls(state)["outputBinStaticText"]["color"], "black");
       EXPECT_EQ(state["jobOptions"]["OutputBin"], "FaceUp");
       EXPECT_EQ(state["jobOptions"]["Staple"], "None");
     }},
    {"PanelTitleLabelsAndSummary",
     {"--ppd", kSamplePPD, "--panels", "finishing", "select", "foldPopUp", "TriFold", "summary",
      "finishing"},
     0,
     [](const Json& state) {
       const Json& panel = DialogPanel(state, "finishing");
       EXPECT_EQ(panel["title"], "Finishing");
       EXPECT_EQ(panel["kind"], "talverin.print.pde.750.Finishing");
       EXPECT_EQ(Controls(state)["foldStaticText"]["text"], "Fold:");
       EXPECT_EQ(Controls(state)["qvcollateCheckBox"]["title"], "Collate");
       const Json& summary = panel["summary"];
       EXPECT_EQ(summary["order"],
                 Json::parse(R"(["Collate", "Offset", "2-Sided Printing", "Output Tray",
                                 "Binding Position", "Combination", "Staple", "Punch", "Fold"])"));
       EXPECT_EQ(summary["entries"]["Fold"], "Tri-Fold");
       EXPECT_EQ(summary["entries"]["Collate"], "Off");
     }},
    {"PrintWithoutChangesPublishesTheDefaults",
     {"--ppd", kSamplePPD, "--panels", "finishing", "print"},
     0,
     [](const Json& state) {
       // The sample PPD's defaults, every option of the panel and nothing else.
       const std::map<std::string, std::string> defaults = {
           {"QVCollate", "False"},    {"Offset", "False"},     {"QVDuplex", "False"},
           {"OutputBin", "Standard"}, {"Binding", "LeftEdge"}, {"Combination", "None"},
           {"Staple", "None"},        {"Punch", "None"},       {"Fold", "None"}};
       ASSERT_TRUE(state["jobOptions"].is_object());
       EXPECT_EQ((state["jobOptions"].get<std::map<std::string, std::string>>()), defaults);
     }},
    {"PPDWithoutTheOptions",
     {"--ppd", PanelFixture("no-panel-options.ppd"), "--panels", "finishing", "select",
      "staplePopUp", "#0", "check", "offsetCheckBox", "on", "print"},
     0,
     [](const Json& state) {
       EXPECT_TRUE(DialogLogged(state, "init Popup Error!"));
       for (const char* field : {"outputBinPopUp", "bindingPopUp", "combinationPopUp",
                                 "staplePopUp", "punchPopUp", "foldPopUp"}) {
         EXPECT_TRUE(Controls(state)[field]["hidden"].get<bool>()) << field;
       }
       EXPECT_EQ(state["steps"][0]["result"], "ignored");
       // The click stores nothing; the refresh sets the box back.
       EXPECT_EQ(Controls(state)["offsetCheckBox"]["state"], 0);
       EXPECT_EQ(state["jobOptions"]["Offset"], "False");
       EXPECT_FALSE(state["jobOptions"].contains("Staple"));
     }},
    {"ForbiddenDefaultMovesAndPaperTypeFreesIt",
     {"--ppd", PanelFixture("forbidden-defaults.ppd"), "--panels", "finishing,setup", "state",
      "select", "mediaTypePopUp", "Plain", "show", "finishing", "select", "staplePopUp", "TopLeft",
      "print"},
     0,
     [](const Json& state) {
       EXPECT_EQ(state["steps"][4]["result"], "ok") << state["steps"][4].dump();
       EXPECT_EQ(state["jobOptions"]["Staple"], "TopLeft");
       EXPECT_EQ(state["jobOptions"]["MediaType"], "Plain");
       EXPECT_TRUE(Controls(state)["foldPopUp"]["enabled"].get<bool>());
     }},
};

class FinishingDialogTest : public testing::TestWithParam<DialogCase> {};

TEST_P(FinishingDialogTest, Runs) {
  const DialogRun run = RunDialog(GetParam().args);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  ASSERT_TRUE(run.state.is_object()) << run.out << run.err;
  ASSERT_TRUE(DialogPanel(run.state, "finishing").is_object()) << run.err;
  GetParam().check(run.state);
}

INSTANTIATE_TEST_SUITE_P(Steps, FinishingDialogTest, testing::ValuesIn(kCases),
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
