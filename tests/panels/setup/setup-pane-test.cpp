// The paper set-up panel: its control and key tables, its controls filled
// from the PPD and its strings, the constraints between its options, a
// change of the document's paper, and a PPD without its options.

#include "panels/setup/setup-pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/support/panel-host.h"
#include "panels/support/panel-probe.h"
#include "pdeframework/context/system-log.h"
#include "pdeframework/host/platform-process.h"

namespace qvtest {
namespace {

// One pop-up: its field, id, option and label, and the label's texts.
struct PopUpCase {
  const char* popUp;
  std::int32_t id;
  const char* key;
  const char* label;
  const char* english;
  const char* german;
};

const PopUpCase kPopUps[] = {
    {"mediaTypePopUp", 100, "MediaType", "mediaTypeStaticText", "Paper Type:", "Papiersorte:"},
    {"frontCoverPagePopUp", 101, "FrontCoverPage", "frontCoverPageStaticText",
     "Front Cover:", "Vorderes Deckblatt:"},
    {"backCoverPagePopUp", 102, "BackCoverPage", "backCoverPageStaticText",
     "Back Cover:", "Hinteres Deckblatt:"},
    {"coverTrayPopUp", 103, "CoverTray", "coverTrayStaticText", "Cover Tray:", "Deckblattfach:"},
    {"ohpInterleavePopUp", 104, "TransparencyInterleave", "ohpInterleaveStaticText",
     "Transparency Interleave:", "Folienzwischenblätter:"},
    {"ohpOpTrayPopUp", 105, "OHPOpTray", "ohpOpTrayStaticText",
     "Interleave Tray:", "Fach für Zwischenblätter:"},
};

class SetupPaneTest : public testing::Test {
 protected:
  // The labels shown gray, in table order.
  static std::vector<std::string> GrayLabels(PDEPanel& panel) {
    std::vector<std::string> gray;
    for (const PopUpCase& row : kPopUps) {
      if (Label(panel, row.label)->textColor() == qv::TextColor::Gray) {
        gray.push_back(row.label);
      }
    }
    return gray;
  }

  QuietEnglishPlatform platform_;
};

// The six pop-ups first (100 to 105), then the six labels (150 to 155); a
// label is found by its id all the same.
TEST_F(SetupPaneTest, ControlTableListsPopUpsThenLabels) {
  PanelHost host(kSamplePPD);
  ProbedPanel<SetupPane> panel(host, kSetupBundle);
  ASSERT_TRUE(panel.made());
  CTbl* table = panel->controlTable();
  ASSERT_EQ(PDEControlDataTblGetCount(table), 12);

  for (std::size_t i = 0; i < std::size(kPopUps); ++i) {
    const PopUpCase& row = kPopUps[i];
    PDEControlData* popUp = PDEControlDataGetByIndex(table, static_cast<int>(i));
    PDEControlData* label = PDEControlDataGetByIndex(table, static_cast<int>(i + 6));
    EXPECT_EQ(PDEControlDataID(popUp), row.id);
    EXPECT_EQ(RecordControlName(popUp), row.popUp);
    EXPECT_EQ(PDEControlDataKind(popUp), PDEControlKindPopup);
    EXPECT_NE(PDEControlDataPPDInfo(popUp), nullptr) << row.key;
    EXPECT_EQ(PDEControlDataID(label), row.id + 50);
    EXPECT_EQ(PDEControlDataGetByID(table, row.id + 50), label);
    EXPECT_EQ(RecordControlName(label), row.label);
    EXPECT_EQ(PDEControlDataKind(label), PDEControlKindStaticText);
    EXPECT_EQ(PDEControlDataPPDInfo(label), nullptr);
    ASSERT_NE(PDEControlDataKey(label), nullptr);
    EXPECT_EQ(*PDEControlDataKey(label), row.key);
  }
}

TEST_F(SetupPaneTest, KeyTableRelatesEachPopUpToItsLabelOnly) {
  PanelHost host(kSamplePPD);
  ProbedPanel<SetupPane> panel(host, kSetupBundle);
  ASSERT_TRUE(panel.made());
  ASSERT_EQ(panel->keyRows(), 6);
  const UIConstraintsKeyTableRow* keys = panel->keys();
  EXPECT_EQ(keys[6].keyword[0], '\0');
  for (std::size_t i = 0; i < std::size(kPopUps); ++i) {
    EXPECT_STREQ(keys[i].keyword, kPopUps[i].key);
    EXPECT_EQ(keys[i].controlID, kPopUps[i].id);
    ASSERT_NE(keys[i].related, nullptr);
    ASSERT_EQ(keys[i].related->count, 1);
    EXPECT_EQ(keys[i].related->ids[0], kPopUps[i].id + 50);
    EXPECT_EQ(keys[i].related->ids[1], -1);
  }
}

TEST_F(SetupPaneTest, ControlsAreFilledFromThePPDAndTheStrings) {
  PanelHost host(kSamplePPD);
  std::unique_ptr<PDEPanel> panel = host.makePanel(kSetupBundle);
  ASSERT_NE(panel, nullptr);
  qv::HeadlessPopUpButton* media = PopUp(*panel, "mediaTypePopUp");
  ASSERT_EQ(media->numberOfItems(), 8);
  EXPECT_EQ(media->itemAtIndex(2)->title(), "Thick 1 (106-163 g/m2)");
  EXPECT_EQ(media->itemAtIndex(2)->representedObject(), "Thick1");
  EXPECT_EQ(SelectedChoice(media), "Plain");
  for (const PopUpCase& row : kPopUps) {
    EXPECT_EQ(Label(*panel, row.label)->stringValue(), row.english);
  }

  qv::PlatformProcess::current().setPreferredLanguages({"de"});
  std::unique_ptr<PDEPanel> german = host.makePanel(kSetupBundle);
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(german->panelName(), "Papiereinrichtung");
  for (const PopUpCase& row : kPopUps) {
    EXPECT_EQ(Label(*german, row.label)->stringValue(), row.german);
  }
}

// The sample PPD interleaves only transparencies, and leaves the interleave
// tray at the bypass tray unless transparencies are interleaved.
TEST_F(SetupPaneTest, InterleaveTrayFollowsTheInterleaving) {
  PanelHost host(kSamplePPD);
  std::unique_ptr<PDEPanel> panel = host.makePanel(kSetupBundle);
  ASSERT_NE(panel, nullptr);
  qv::HeadlessPopUpButton* interleave = PopUp(*panel, "ohpInterleavePopUp");
  qv::HeadlessPopUpButton* tray = PopUp(*panel, "ohpOpTrayPopUp");
  EXPECT_FALSE(interleave->isEnabled());
  EXPECT_FALSE(tray->isEnabled());
  EXPECT_EQ(GrayLabels(*panel),
            (std::vector<std::string>{"ohpInterleaveStaticText", "ohpOpTrayStaticText"}));

  // Transparencies: interleaving may be chosen.
  ASSERT_EQ(UserSelect(PopUp(*panel, "mediaTypePopUp"), "Transparency"),
            qv::UserActionResult::Done);
  EXPECT_TRUE(interleave->isEnabled());
  EXPECT_EQ(GrayLabels(*panel), std::vector<std::string>{"ohpOpTrayStaticText"});

  // Interleaving: every tray may be chosen, and the paper type is held at
  // transparencies, its only choice left.
  ASSERT_EQ(UserSelect(interleave, "Blank"), qv::UserActionResult::Done);
  EXPECT_TRUE(tray->isEnabled());
  EXPECT_FALSE(PopUp(*panel, "mediaTypePopUp")->isEnabled());
  EXPECT_EQ(GrayLabels(*panel), std::vector<std::string>{"mediaTypeStaticText"});
  ASSERT_EQ(UserSelect(tray, "Tray3"), qv::UserActionResult::Done);
  EXPECT_EQ(host.modelValue("OHPOpTray"), "Tray3");

  // No interleaving again: the tray the ticket holds is forbidden, so the
  // pop-up moves to the bypass tray, stores it and is disabled.
  ASSERT_EQ(UserSelect(interleave, "None"), qv::UserActionResult::Done);
  EXPECT_EQ(SelectedChoice(tray), "Bypass");
  EXPECT_EQ(host.modelValue("OHPOpTray"), "Bypass");
  EXPECT_FALSE(tray->isEnabled());
  EXPECT_TRUE(PopUp(*panel, "mediaTypePopUp")->isEnabled());
  EXPECT_EQ(GrayLabels(*panel), std::vector<std::string>{"ohpOpTrayStaticText"});
  EXPECT_EQ(panel->summaryInfo()->get("Interleave Tray").stringValue(), "Bypass Tray");
}

// A change of the document's paper refreshes the panel: on A5 paper the
// fixture forbids every cover tray, which disables that pop-up and grays its
// label 153, and no other.
TEST_F(SetupPaneTest, PaperChangeRefreshesThePanel) {
  PanelHost host(PanelFixture("forbidden-defaults.ppd"));
  std::unique_ptr<PDEPanel> panel = host.makePanel(kSetupBundle);
  ASSERT_NE(panel, nullptr);
  qv::HeadlessPopUpButton* coverTray = PopUp(*panel, "coverTrayPopUp");
  EXPECT_TRUE(coverTray->isEnabled());
  EXPECT_EQ(GrayLabels(*panel), std::vector<std::string>{"ohpOpTrayStaticText"});

  host.setDocumentPaper("A5", 420, 595);
  qv::PlatformProcess::current().defaultCenter().postNotificationName(
      kPMPrintDestinationPaperDidChangeNotification, nullptr);
  EXPECT_FALSE(coverTray->isEnabled());
  EXPECT_EQ(GrayLabels(*panel),
            (std::vector<std::string>{"coverTrayStaticText", "ohpOpTrayStaticText"}));
  // The selection stays; the ticket keeps it.
  EXPECT_EQ(SelectedChoice(coverTray), "Bypass");
  EXPECT_EQ(host.modelValue("CoverTray"), "Bypass");

  host.setDocumentPaper("A4", 595, 842);
  qv::PlatformProcess::current().defaultCenter().postNotificationName(
      kPMPrintDestinationPaperDidChangeNotification, &host);
  EXPECT_TRUE(coverTray->isEnabled());
  EXPECT_EQ(GrayLabels(*panel), std::vector<std::string>{"ohpOpTrayStaticText"});
}

TEST_F(SetupPaneTest, PPDWithoutTheOptionsHidesEveryPopUp) {
  PanelHost host(PanelFixture("no-panel-options.ppd"));
  qv::LogCapture log;
  std::unique_ptr<PDEPanel> panel = host.makePanel(kSetupBundle);
  ASSERT_NE(panel, nullptr);

  EXPECT_TRUE(log.contains("init Popup Error!"));
  for (const PopUpCase& row : kPopUps) {
    EXPECT_TRUE(PopUp(*panel, row.popUp)->isHidden()) << row.popUp;
    EXPECT_FALSE(host.modelValue(row.key).has_value()) << row.key;
  }
  qv::DictionaryRef summary = panel->summaryInfo();
  EXPECT_EQ(summary->get("Summary Display Order").asArray()->count(), 0u);
  EXPECT_EQ(summary->count(), 1u);
  EXPECT_TRUE(panel->shouldPrint());
  EXPECT_TRUE(panel->restoreValuesAndReturnError(nullptr));
  EXPECT_TRUE(host.model()->isEmpty());
}

}  // namespace
}  // namespace qvtest
