// The setup panel's dialog cases: steps as people take them in the print
// dialog and what the state must show after them. The panel's dialog test
// runs them through qvdialog, and qvprint's parity test through both front
// ends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/support/dialog-run.h"
#include "panels/support/panel-host.h"

namespace qvtest::setup_cases {

// The setup panel's controls in a state.
inline const Json& Controls(const Json& state) {
  // The result refers into `state`, which must outlive it. The panel has to be open: otherwise
  // DialogPanel gives a null value, and reading a key from a constant null throws. The dialog test
  // checks for the panel before it runs a case's checks.
  return DialogPanel(state, "setup")["controls"];
}

inline const std::vector<DialogCase>& Cases() {
  // Built once, at the first call. In the checks, `steps` is indexed from 0 over the steps after
  // the options, and each step counts with its own arguments: in the first case "select
  // mediaTypePopUp Transparency" is step 0 and choosing Tray2 is step 2.
  static const std::vector<DialogCase> cases = {
      {"InterleaveTrayGoesBackToBypass",
       {"--ppd",        kSamplePPD, "--panels",           "setup",   "select", "mediaTypePopUp",
        "Transparency", "select",   "ohpInterleavePopUp", "Printed", "select", "ohpOpTrayPopUp",
        "Tray2",        "select",   "ohpInterleavePopUp", "None",    "select", "ohpOpTrayPopUp",
        "Tray3",        "print"},
       0,
       [](const Json& state) {
         EXPECT_EQ(state["steps"][2]["result"], "ok");
         // Step 3 turned interleaving off, which disabled the tray pop-up, so choosing Tray3 has
         // no effect. The job option below must be Bypass, neither this Tray3 nor the Tray2
         // accepted earlier.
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
         // No step touches this option; its default is still among the job options.
         EXPECT_EQ(options["BackCoverPage"], "None");
         EXPECT_EQ(options["CoverTray"], "Tray4");
         const Json& summary = DialogPanel(state, "setup")["summary"];
         // Arrays compare element by element, so this fixes the order as well as the names.
         EXPECT_EQ(summary["order"],
                   Json::parse(R"(["Paper Type", "Front Cover", "Back Cover", "Cover Tray",
                                 "Transparency Interleave", "Interleave Tray"])"));
         // The summary gives the choice's title, while the job option above holds its keyword,
         // Thick2.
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
         // The "state" step counts too: A5 is step 0, "state" is 1, and this first try at Tray1 is
         // 2. The return to A4 is 3 and the second try is 4, so the Tray1 in the job options comes
         // from step 4.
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
         // The pop-up is hidden, so the selection is passed over without failing the run, which
         // still ends with status 0.
         EXPECT_EQ(state["steps"][0]["result"], "ignored");
         // Presence is asked with contains() because operator[] on a constant JSON object requires
         // the key to exist.
         EXPECT_FALSE(state["jobOptions"].contains("MediaType"));
       }},
  };
  return cases;
}

}  // namespace qvtest::setup_cases
