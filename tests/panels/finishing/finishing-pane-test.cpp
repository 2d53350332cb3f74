// The finishing panel: its control and key tables, its controls filled from
// the PPD and its strings, its choices in the job ticket, the constraints
// between its options, the model dictionary it shares with the setup panel,
// and a PPD without its options.

#include "panels/finishing/finishing-pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/support/panel-host.h"
#include "panels/support/panel-probe.h"
#include "pdeframework/context/system-log.h"

namespace qvtest {
namespace {

// One control-table record: id, control, kind, and the label grayed with it.
struct RecordCase {
  std::int32_t id;
  const char* control;
  std::int32_t kind;
  const char* key;
  std::int32_t relatedId;  // -1: none
};

const RecordCase kRecords[] = {
    {300, "qvcollateCheckBox", PDEControlKindCheckBox, "QVCollate", -1},
    {301, "offsetCheckBox", PDEControlKindCheckBox, "Offset", -1},
    {302, "qvduplexCheckBox", PDEControlKindCheckBox, "QVDuplex", -1},
    {304, "outputBinPopUp", PDEControlKindPopup, "OutputBin", 354},
    {354, "outputBinStaticText", PDEControlKindStaticText, "OutputBin", -1},
    {305, "bindingPopUp", PDEControlKindPopup, "Binding", 355},
    {355, "bindingStaticText", PDEControlKindStaticText, "Binding", -1},
    {306, "combinationPopUp", PDEControlKindPopup, "Combination", 356},
    {356, "combinationStaticText", PDEControlKindStaticText, "Combination", -1},
    {307, "staplePopUp", PDEControlKindPopup, "Staple", 357},
    {357, "stapleStaticText", PDEControlKindStaticText, "Staple", -1},
    {308, "punchPopUp", PDEControlKindPopup, "Punch", 358},
    {358, "punchStaticText", PDEControlKindStaticText, "Punch", -1},
    {309, "foldPopUp", PDEControlKindPopup, "Fold", 359},
    {359, "foldStaticText", PDEControlKindStaticText, "Fold", -1},
};

// The labels and their English and German texts.
struct LabelCase {
  const char* field;
  const char* english;
  const char* german;
};

const LabelCase kLabels[] = {
    {"outputBinStaticText", "Output Tray:", "Ausgabefach:"},
    {"bindingStaticText", "Binding Position:", "Bindeposition:"},
    {"combinationStaticText", "Combination:", "Kombination:"},
    {"stapleStaticText", "Staple:", "Heften:"},
    {"punchStaticText", "Punch:", "Lochen:"},
    {"foldStaticText", "Fold:", "Falzen:"},
};

const char* const kPopUps[] = {"outputBinPopUp", "bindingPopUp", "combinationPopUp",
                               "staplePopUp",    "punchPopUp",   "foldPopUp"};
const char* const kCheckBoxes[] = {"qvcollateCheckBox", "offsetCheckBox", "qvduplexCheckBox"};

class FinishingPaneTest : public testing::Test {
 protected:
  // The labels shown gray, in label order.
  static std::vector<std::string> GrayLabels(PDEPanel& panel) {
    std::vector<std::string> gray;
    for (const LabelCase& label : kLabels) {
      if (Label(panel, label.field)->textColor() == qv::TextColor::Gray) {
        gray.push_back(label.field);
      }
    }
    return gray;
  }

  QuietEnglishPlatform platform_;
};

TEST_F(FinishingPaneTest, ControlTableHoldsFifteenRecordsAndNoId303) {
  PanelHost host(kSamplePPD);
  ProbedPanel<FinishingPane> panel(host, kFinishingBundle);
  ASSERT_TRUE(panel.made());
  CTbl* table = panel->controlTable();
  ASSERT_EQ(PDEControlDataTblGetCount(table), 15);

  EXPECT_EQ(PDEControlDataGetByID(table, 303), nullptr);
  for (std::size_t i = 0; i < std::size(kRecords); ++i) {
    const RecordCase& expected = kRecords[i];
    // In creation order: each pop-up followed by its label.
    PDEControlData* record = PDEControlDataGetByIndex(table, static_cast<int>(i));
    ASSERT_NE(record, nullptr) << expected.id;
    EXPECT_EQ(PDEControlDataID(record), expected.id);
    EXPECT_EQ(PDEControlDataGetByID(table, expected.id), record);
    EXPECT_EQ(RecordControlName(record), expected.control);
    EXPECT_EQ(PDEControlDataKind(record), expected.kind) << expected.id;
    ASSERT_NE(PDEControlDataKey(record), nullptr);
    EXPECT_EQ(*PDEControlDataKey(record), expected.key);
    EXPECT_EQ(CTblGetID(table, record->control), expected.id);
    // Bound to the PPD option unless it is a label.
    EXPECT_EQ(PDEControlDataPPDInfo(record) != nullptr, expected.kind != PDEControlKindStaticText)
        << expected.id;
  }
}

TEST_F(FinishingPaneTest, KeyTableRelatesEachPopUpToTheLabelAtItsIdPlus50) {
  PanelHost host(kSamplePPD);
  ProbedPanel<FinishingPane> panel(host, kFinishingBundle);
  ASSERT_TRUE(panel.made());
  ASSERT_EQ(panel->keyRows(), 9);
  const UIConstraintsKeyTableRow* keys = panel->keys();
  EXPECT_EQ(keys[9].keyword[0], '\0') << "the table ends with an empty keyword";

  std::size_t row = 0;
  for (const RecordCase& expected : kRecords) {
    if (expected.kind == PDEControlKindStaticText) {
      continue;
    }
    ASSERT_LT(row, 9u);
    EXPECT_STREQ(keys[row].keyword, expected.key);
    EXPECT_EQ(keys[row].controlID, expected.id);
    if (expected.relatedId < 0) {
      EXPECT_EQ(keys[row].related, nullptr) << expected.key;
    } else {
      ASSERT_NE(keys[row].related, nullptr) << expected.key;
      ASSERT_EQ(keys[row].related->count, 1);
      EXPECT_EQ(keys[row].related->ids[0], expected.id + 50);
      EXPECT_EQ(keys[row].related->ids[1], -1);
      PDEControlData* label = PDEControlDataGetByID(panel->controlTable(), expected.relatedId);
      EXPECT_EQ(PDEControlDataKind(label), PDEControlKindStaticText);
    }
    ++row;
  }
  EXPECT_EQ(row, 9u);
}

TEST_F(FinishingPaneTest, ControlsAreFilledFromThePPDAndTheStrings) {
  PanelHost host(kSamplePPD);
  std::unique_ptr<PDEPanel> panel = host.makePanel(kFinishingBundle);
  ASSERT_NE(panel, nullptr);

  qv::HeadlessPopUpButton* staple = PopUp(*panel, "staplePopUp");
  ASSERT_EQ(staple->numberOfItems(), 5);
  const char* const choices[] = {"None", "TopLeft", "TopRight", "DualLeft", "DualTop"};
  const char* const titles[] = {"Off", "Top Left", "Top Right", "Two Staples Left",
                                "Two Staples Top"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(staple->itemAtIndex(i)->representedObject(), choices[i]);
    EXPECT_EQ(staple->itemAtIndex(i)->title(), titles[i]);
  }
  EXPECT_EQ(CheckBoxField(*panel, "qvduplexCheckBox")->title(), "2-Sided Printing");
  for (const LabelCase& label : kLabels) {
    EXPECT_EQ(Label(*panel, label.field)->stringValue(), label.english);
  }

  // In German.
  qv::PlatformProcess::current().setPreferredLanguages({"de_DE", "de"});
  std::unique_ptr<PDEPanel> german = host.makePanel(kFinishingBundle);
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(CheckBoxField(*german, "qvcollateCheckBox")->title(), "Sortieren");
  for (const LabelCase& label : kLabels) {
    EXPECT_EQ(Label(*german, label.field)->stringValue(), label.german);
  }
}

TEST_F(FinishingPaneTest, CheckBoxStoresTrueAndFalse) {
  PanelHost host(kSamplePPD);
  std::unique_ptr<PDEPanel> panel = host.makePanel(kFinishingBundle);
  ASSERT_NE(panel, nullptr);
  qv::HeadlessCheckBox* collate = CheckBoxField(*panel, "qvcollateCheckBox");
  EXPECT_EQ(host.modelValue("QVCollate"), "False");

  ASSERT_EQ(collate->userClick(), qv::UserActionResult::Done);
  EXPECT_EQ(host.modelValue("QVCollate"), "True");
  EXPECT_EQ(collate->state(), qv::NSOnState);
  EXPECT_EQ(panel->summaryInfo()->get("Collate").stringValue(), "On");
  // The choice is marked in the host's PPD too.
  EXPECT_TRUE(ppdIsMarked(host.ppd(), "QVCollate", "True"));

  ASSERT_EQ(collate->userClick(), qv::UserActionResult::Done);
  EXPECT_EQ(host.modelValue("QVCollate"), "False");
  EXPECT_EQ(collate->state(), qv::NSOffState);
  EXPECT_EQ(panel->summaryInfo()->get("Collate").stringValue(), "Off");
}

// The sample PPD offers two-sided printing as the standard "Duplex" option;
// the check box keeps its "QVDuplex" entry (presets and stored settings hold
// it), marks and publishes the "Duplex" choice, and obeys the constraints the
// PPD states for "Duplex".
TEST_F(FinishingPaneTest, TwoSidedCheckBoxStandsForTheDuplexOption) {
  PanelHost host(kSamplePPD);
  std::unique_ptr<PDEPanel> panel = host.makePanel(kFinishingBundle);
  ASSERT_NE(panel, nullptr);
  qv::HeadlessCheckBox* duplex = CheckBoxField(*panel, "qvduplexCheckBox");
  EXPECT_EQ(host.modelValue("QVDuplex"), "False");
  EXPECT_EQ(duplex->state(), qv::NSOffState);
  EXPECT_EQ(panel->summaryInfo()->get("2-Sided Printing").stringValue(), "Off");

  // Checked: stored as before, the PPD's Duplex marked.
  ASSERT_EQ(duplex->userClick(), qv::UserActionResult::Done);
  EXPECT_EQ(host.modelValue("QVDuplex"), "True");
  EXPECT_EQ(duplex->state(), qv::NSOnState);
  EXPECT_TRUE(ppdIsMarked(host.ppd(), "Duplex", "DuplexNoTumble"));
  EXPECT_EQ(panel->summaryInfo()->get("2-Sided Printing").stringValue(), "On");

  // Published: the edge follows the binding position chosen last.
  struct PublishCase {
    const char* binding;
    bool twoSided;
    const char* duplex;
  };
  for (const PublishCase& c :
       {PublishCase{"LeftEdge", true, "DuplexNoTumble"},
        PublishCase{"TopEdge", true, "DuplexTumble"},
        PublishCase{"RightEdge", true, "DuplexNoTumble"}, PublishCase{"TopEdge", false, "None"}}) {
    SCOPED_TRACE(std::string(c.binding) + (c.twoSided ? " two-sided" : " one-sided"));
    ASSERT_EQ(UserSelect(PopUp(*panel, "bindingPopUp"), c.binding), qv::UserActionResult::Done);
    if ((duplex->state() == qv::NSOnState) != c.twoSided) {
      ASSERT_EQ(duplex->userClick(), qv::UserActionResult::Done);
    }
    EXPECT_TRUE(panel->shouldPrint());
    EXPECT_EQ(host.settings()->get("Duplex").stringValue(), c.duplex);
    EXPECT_EQ(host.settings()->get("QVDuplex").stringValue(), c.twoSided ? "True" : "False");
  }

  // A stored "QVDuplex" (a preset of an earlier version) checks the box.
  host.model()->set("QVDuplex", "True");
  EXPECT_TRUE(panel->restoreValuesAndReturnError(nullptr));
  EXPECT_EQ(duplex->state(), qv::NSOnState);

  // Labels cannot be printed on both sides: the check box goes off and is
  // disabled, as the PPD's Duplex constraints say.
  host.model()->set("MediaType", "Labels");
  panel->willShow();
  EXPECT_FALSE(duplex->isEnabled());
  EXPECT_EQ(host.modelValue("QVDuplex"), "False");
}

// The sample PPD's constraints: booklets only two-sided, and nothing
// finished into the face-up tray. Each pop-up left with one choice grays
// only its own label; the check boxes gray no label.
TEST_F(FinishingPaneTest, ConstraintsGrayOnlyTheLabelsOfDisabledPopUps) {
  PanelHost host(kSamplePPD);
  std::unique_ptr<PDEPanel> panel = host.makePanel(kFinishingBundle);
  ASSERT_NE(panel, nullptr);

  // 1. One-sided: the combination has "Off" only.
  EXPECT_FALSE(PopUp(*panel, "combinationPopUp")->isEnabled());
  EXPECT_EQ(GrayLabels(*panel), std::vector<std::string>{"combinationStaticText"});

  // 2. Two-sided: booklets become possible.
  ASSERT_EQ(CheckBoxField(*panel, "qvduplexCheckBox")->userClick(), qv::UserActionResult::Done);
  EXPECT_TRUE(PopUp(*panel, "combinationPopUp")->isEnabled());
  EXPECT_TRUE(GrayLabels(*panel).empty());

  // 3. A booklet: one-sided is forbidden, so the check box is disabled, and
  // no label goes gray with it.
  ASSERT_EQ(UserSelect(PopUp(*panel, "combinationPopUp"), "Booklet"), qv::UserActionResult::Done);
  EXPECT_EQ(host.modelValue("Combination"), "Booklet");
  EXPECT_FALSE(CheckBoxField(*panel, "qvduplexCheckBox")->isEnabled());
  EXPECT_EQ(CheckBoxField(*panel, "qvduplexCheckBox")->state(), qv::NSOnState);
  EXPECT_TRUE(GrayLabels(*panel).empty());

  // 4. The face-up tray: no stapling, punching or folding.
  ASSERT_EQ(UserSelect(PopUp(*panel, "outputBinPopUp"), "FaceUp"), qv::UserActionResult::Done);
  EXPECT_EQ(GrayLabels(*panel),
            (std::vector<std::string>{"stapleStaticText", "punchStaticText", "foldStaticText"}));
  for (const char* field : {"staplePopUp", "punchPopUp", "foldPopUp"}) {
    EXPECT_FALSE(PopUp(*panel, field)->isEnabled()) << field;
    EXPECT_EQ(UserSelect(PopUp(*panel, field), "None"), qv::UserActionResult::IgnoredDisabled);
  }
  EXPECT_TRUE(PopUp(*panel, "outputBinPopUp")->isEnabled());
}

TEST_F(FinishingPaneTest, StoredValueForOutputBinThatIsNoChoice) {
  PanelHost host(kSamplePPD);
  std::unique_ptr<PDEPanel> panel = host.makePanel(kFinishingBundle);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(UserSelect(PopUp(*panel, "outputBinPopUp"), "Finisher2"), qv::UserActionResult::Done);

  // A refresh leaves the selection as it was.
  host.model()->set("OutputBin", "Finisher9");
  qv::LogCapture log;
  panel->willShow();
  EXPECT_TRUE(log.contains("[PopUp] index is Not Found"));
  EXPECT_EQ(SelectedChoice(PopUp(*panel, "outputBinPopUp")), "Finisher2");

  // Restoring shows the PPD default first, and the stored value stays unshown.
  qv::LogCapture restoreLog;
  EXPECT_TRUE(panel->restoreValuesAndReturnError(nullptr));
  EXPECT_TRUE(restoreLog.contains("[PopUp] index is Not Found"));
  EXPECT_EQ(SelectedChoice(PopUp(*panel, "outputBinPopUp")), "Standard");
  EXPECT_EQ(host.modelValue("OutputBin"), "Finisher9");
}

// The setup panel changes the paper type in the model dictionary both share;
// the finishing panel's next refresh sees it.
TEST_F(FinishingPaneTest, SharesTheModelDictionaryWithTheSetupPanel) {
  PanelHost host(PanelFixture("forbidden-defaults.ppd"));
  std::unique_ptr<PDEPanel> finishing = host.makePanel(kFinishingBundle);
  std::unique_ptr<PDEPanel> setup = host.makePanel(kSetupBundle);
  ASSERT_NE(finishing, nullptr);
  ASSERT_NE(setup, nullptr);

  // One dictionary holds both panels' options.
  for (const char* key : {"QVCollate", "Staple", "Fold", "MediaType", "OHPOpTray"}) {
    EXPECT_TRUE(host.modelValue(key).has_value()) << key;
  }
  EXPECT_EQ(host.model()->count(), 15u);
  EXPECT_EQ(host.settings()->get("750").asDictionary()->count(), 1u);

  // Transparencies: no stapling at the top left, no folding.
  qv::HeadlessPopUpButton* staple = PopUp(*finishing, "staplePopUp");
  EXPECT_FALSE(ItemEnabled(staple, "TopLeft"));
  EXPECT_FALSE(PopUp(*finishing, "foldPopUp")->isEnabled());

  // Plain paper chosen on the setup panel.
  ASSERT_EQ(UserSelect(PopUp(*setup, "mediaTypePopUp"), "Plain"), qv::UserActionResult::Done);
  EXPECT_EQ(host.modelValue("MediaType"), "Plain");
  finishing->willShow();
  EXPECT_TRUE(ItemEnabled(staple, "TopLeft"));
  EXPECT_TRUE(PopUp(*finishing, "foldPopUp")->isEnabled());
  ASSERT_EQ(UserSelect(staple, "TopLeft"), qv::UserActionResult::Done);
  EXPECT_EQ(host.modelValue("Staple"), "TopLeft");

  // Both panels publish the same dictionary when printing starts.
  EXPECT_TRUE(finishing->shouldPrint());
  EXPECT_TRUE(setup->shouldPrint());
  EXPECT_EQ(host.settings()->get("Staple").stringValue(), "TopLeft");
  EXPECT_EQ(host.settings()->get("MediaType").stringValue(), "Plain");
}

// A check box whose option the PPD lacks shows "Off" in the summary.
TEST_F(FinishingPaneTest, CheckBoxWithoutOptionShowsOffAndStoresFalse) {
  PanelHost host(PanelFixture("forbidden-defaults.ppd"));
  std::unique_ptr<PDEPanel> panel = host.makePanel(kFinishingBundle);
  ASSERT_NE(panel, nullptr);
  qv::HeadlessCheckBox* duplex = CheckBoxField(*panel, "qvduplexCheckBox");
  EXPECT_EQ(panel->summaryInfo()->get("2-Sided Printing").stringValue(), "Off");
  EXPECT_EQ(host.modelValue("QVDuplex"), "False");

  // A click stores nothing, and the refresh sets it back.
  ASSERT_EQ(duplex->userClick(), qv::UserActionResult::Done);
  EXPECT_EQ(host.modelValue("QVDuplex"), "False");
  EXPECT_EQ(duplex->state(), qv::NSOffState);
  // The option with its own texts shows them.
  EXPECT_EQ(panel->summaryInfo()->get("Offset").stringValue(), "Offset Each Copy");
}

TEST_F(FinishingPaneTest, PPDWithoutTheOptionsHidesThePopUps) {
  PanelHost host(PanelFixture("no-panel-options.ppd"));
  qv::LogCapture log;
  std::unique_ptr<PDEPanel> panel = host.makePanel(kFinishingBundle);
  ASSERT_NE(panel, nullptr);

  EXPECT_TRUE(log.contains("init Popup Error!"));
  for (const char* field : kPopUps) {
    qv::HeadlessPopUpButton* popUp = PopUp(*panel, field);
    EXPECT_TRUE(popUp->isHidden()) << field;
    EXPECT_EQ(popUp->numberOfItems(), 0) << field;
    EXPECT_EQ(popUp->userSelectItem(0), qv::UserActionResult::IgnoredHidden) << field;
  }
  for (const char* field : kCheckBoxes) {
    EXPECT_EQ(CheckBoxField(*panel, field)->state(), qv::NSOffState) << field;
  }
  // Only the check boxes store anything, "False".
  ASSERT_NE(host.model(), nullptr);
  EXPECT_EQ(host.model()->count(), 3u);
  for (const char* key : {"QVCollate", "Offset", "QVDuplex"}) {
    EXPECT_EQ(host.modelValue(key), "False") << key;
  }
  qv::DictionaryRef summary = panel->summaryInfo();
  EXPECT_EQ(summary->get("Summary Display Order").asArray()->count(), 3u);
  EXPECT_EQ(summary->get("Collate").stringValue(), "Off");
  EXPECT_TRUE(panel->restoreValuesAndReturnError(nullptr));
  EXPECT_EQ(host.model()->count(), 3u);
}

// A bundle whose interface file lacks the fold pop-up makes no panel, says
// which control is missing, and leaves nothing behind.
TEST_F(FinishingPaneTest, InterfaceFileWithoutAControlMakesNoPanel) {
  PanelHost host(kSamplePPD);
  std::unique_ptr<qv::PlugInModule> module =
      qv::PlugInModule::load(qv::Bundle::bundleWithPath(QV_INCOMPLETE_BUNDLE));
  ASSERT_NE(module, nullptr);
  std::unique_ptr<PDEPlugIn> plugIn = module->createPlugIn();
  ASSERT_NE(plugIn, nullptr);

  qv::LogCapture log;
  auto panels = plugIn->PDEPanelsForType(kGeneralPrintDialogTypeIDStr, &host.callback());
  EXPECT_FALSE(panels.has_value());
  EXPECT_TRUE(log.contains("[Finishing]ControlTable: the interface file has no control for Fold"));
  EXPECT_EQ(qv::PlatformProcess::current().defaultCenter().observerCount(), 0u);
  EXPECT_EQ(host.model(), nullptr);
}

}  // namespace
}  // namespace qvtest
