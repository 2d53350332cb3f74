// The finishing panel's dialog cases: steps as people take them in the print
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

namespace qvtest::finishing_cases {

// The finishing panel's controls in a state.
inline const Json& Controls(const Json& state) {
  // The result is a reference rather than a copy, so the state passed in must outlive every use of
  // it.
  return DialogPanel(state, "finishing")["controls"];
}

// Each case gives a name, the arguments of the run, the exit status expected and a check on the
// resulting state. The name becomes the parameterized test's suffix, so it must be unique and hold
// only letters, digits and underscores. The list is built at the first call and lives until the
// program ends, so the reference stays valid.
inline const std::vector<DialogCase>& Cases() {
  static const std::vector<DialogCase> cases = {
      {"ChoicesBecomeJobOptions",
       {"--ppd", kSamplePPD, "--panels", "finishing,setup", "select", "staplePopUp", "TopRight",
        "check", "qvduplexCheckBox", "on", "select", "combinationPopUp", "Booklet", "print"},
       0,
       [](const Json& state) {
         // The order of the steps matters: while the job is one-sided the combination pop-up is
         // disabled, so Booklet can only be picked after the box is checked. Looking at the steps
         // first shows a refused one directly, not just as a wrong option below.
         for (const Json& step : state["steps"]) {
           EXPECT_EQ(step["result"], "ok") << step.dump();
         }
         const Json& options = state["jobOptions"];
         EXPECT_EQ(options["Staple"], "TopRight");
         EXPECT_EQ(options["QVDuplex"], "True");
         // The edge follows the binding position, here still the default LeftEdge; TopEdge would
         // give DuplexTumble.
         EXPECT_EQ(options["Duplex"], "DuplexNoTumble") << "what CUPS prints two-sided from";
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
       {"--ppd", kSamplePPD, "--panels", "finishing", "select", "outputBinPopUp", "FaceUp",
        "select", "staplePopUp", "TopLeft", "print"},
       0,
       [](const Json& state) {
         EXPECT_EQ(state["steps"][0]["result"], "ok");
         // The face-up tray forbids stapling, which leaves the pop-up with one choice and disables
         // it. The refused step does not end the run: the print after it still goes through with
         // status 0.
         EXPECT_EQ(state["steps"][1]["result"], "ignored");
         EXPECT_EQ(DialogSelected(Controls(state)["staplePopUp"]), "None");
         EXPECT_FALSE(Controls(state)["staplePopUp"]["enabled"].get<bool>());
         // A label turns gray only with its own pop-up, so the output tray's label stays black.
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
         // Arrays compare in sequence: the three check boxes come first, then the six pop-ups,
         // both in the order of their control ids.
         EXPECT_EQ(summary["order"],
                   Json::parse(R"(["Collate", "Offset", "2-Sided Printing", "Output Tray",
                                 "Binding Position", "Combination", "Staple", "Punch", "Fold"])"));
         // Entries hold the displayed text, not the PPD choice: TriFold reads "Tri-Fold" and False
         // reads "Off".
         EXPECT_EQ(summary["entries"]["Fold"], "Tri-Fold");
         EXPECT_EQ(summary["entries"]["Collate"], "Off");
       }},
      {"PrintWithoutChangesPublishesTheDefaults",
       {"--ppd", kSamplePPD, "--panels", "finishing", "print"},
       0,
       [](const Json& state) {
         // The sample PPD's defaults, every option of the panel and nothing else
         // but the two-sided choice under the PPD's standard name.
         const std::map<std::string, std::string> defaults = {
             {"QVCollate", "False"},  {"Offset", "False"},       {"QVDuplex", "False"},
             {"Duplex", "None"},      {"OutputBin", "Standard"}, {"Binding", "LeftEdge"},
             {"Combination", "None"}, {"Staple", "None"},        {"Punch", "None"},
             {"Fold", "None"}};
         // Without an accepted print the job options are null, so stop here before the conversion
         // to a map.
         ASSERT_TRUE(state["jobOptions"].is_object());
         // Comparing whole maps also catches an extra option. The second pair of parentheses keeps
         // the comma in the template arguments from splitting the macro's arguments.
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
         // A check box without its option still stores "False", as Offset does above, while a
         // pop-up without one stores nothing.
         EXPECT_FALSE(state["jobOptions"].contains("Staple"));
       }},
      {"ForbiddenDefaultMovesAndPaperTypeFreesIt",
       {"--ppd", PanelFixture("forbidden-defaults.ppd"), "--panels", "finishing,setup", "state",
        "select", "mediaTypePopUp", "Plain", "show", "finishing", "select", "staplePopUp",
        "TopLeft", "print"},
       0,
       [](const Json& state) {
         EXPECT_EQ(state["steps"][4]["result"], "ok") << state["steps"][4].dump();
         // TopLeft is disabled until the setup panel changes the paper to Plain. The finishing
         // panel sees that change in the shared dictionary only at its next refresh, hence the
         // show step before the selection.
         EXPECT_EQ(state["jobOptions"]["Staple"], "TopLeft");
         EXPECT_EQ(state["jobOptions"]["MediaType"], "Plain");
         // Folding is freed by the same change of paper, though no step touches its pop-up.
         EXPECT_TRUE(Controls(state)["foldPopUp"]["enabled"].get<bool>());
       }},
  };
  return cases;
}

}  // namespace qvtest::finishing_cases
