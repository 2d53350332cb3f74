// The panel template through both panels that follow it unchanged, the
// finishing and the paper set-up panel, loaded from their bundles as the
// print dialog loads them: the plug-in class's answers, creation, the
// panel name, the summary, printing, restoring, a stored value that is no
// choice, and creation and destruction over and over.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "panels/support/panel-host.h"
#include "pdeframework/context/system-log.h"
#include "pdeframework/host/platform-process.h"

namespace qvtest {
namespace {

// A value the model dictionary holds after restoring with it empty, and the
// pop-up or check box showing it.
struct Expected {
  const char* key;
  const char* value;
};

// One panel: its bundle, literals, tables as the host sees them, and what
// restoring gives on the sample PPD and on the PPD whose defaults conflict.
struct TemplateCase {
  const char* name;
  const char* bundle;
  const char* kind;
  const char* englishName;
  const char* germanName;
  const char* logPrefix;
  std::vector<std::string> keys;           // supportedPPDOptionKeys
  std::vector<std::string> summaryTitles;  // English titles in table order
  // A pop-up, its option and summary title, a choice to pick and the text
  // the summary then shows.
  const char* popUp;
  const char* popUpKey;
  const char* popUpTitle;
  const char* pickChoice;
  const char* pickTitle;
  std::vector<Expected> sampleDefaults;     // the sample PPD's defaults
  std::vector<Expected> forbiddenDefaults;  // forbidden-defaults.ppd after the engine
  // A pop-up left with one usable item there, so disabled, and its label,
  // grayed with it.
  const char* disabledPopUp;
  const char* grayLabel;
};

// Names a case in test output.
void PrintTo(const TemplateCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

const TemplateCase kCases[] = {
    {"Finishing",
     kFinishingBundle,
     "talverin.print.pde.750.Finishing",
     "Finishing",
     "Endverarbeitung",
     "[Finishing]",
     {"QVCollate", "Offset", "QVDuplex", "OutputBin", "Binding", "Combination", "Staple", "Punch",
      "Fold"},
     {"Collate", "Offset", "2-Sided Printing", "Output Tray", "Binding Position", "Combination",
      "Staple", "Punch", "Fold"},
     "staplePopUp",
     "Staple",
     "Staple",
     "DualTop",
     "Two Staples Top",
     {{"QVCollate", "False"},
      {"Offset", "False"},
      {"QVDuplex", "False"},
      {"OutputBin", "Standard"},
      {"Binding", "LeftEdge"},
      {"Combination", "None"},
      {"Staple", "None"},
      {"Punch", "None"},
      {"Fold", "None"}},
     {{"QVCollate", "False"},
      {"Offset", "True"},
      {"QVDuplex", "False"},
      {"OutputBin", "Standard"},
      {"Binding", "TopEdge"},
      {"Combination", "None"},
      {"Staple", "None"},
      {"Punch", "None"},
      {"Fold", "None"}},
     "foldPopUp",
     "foldStaticText"},
    {"Setup",
     kSetupBundle,
     "talverin.print.pde.750.Setup",
     "Paper Setup",
     "Papiereinrichtung",
     "[Setup]",
     {"MediaType", "FrontCoverPage", "BackCoverPage", "CoverTray", "TransparencyInterleave",
      "OHPOpTray"},
     {"Paper Type", "Front Cover", "Back Cover", "Cover Tray", "Transparency Interleave",
      "Interleave Tray"},
     "mediaTypePopUp",
     "MediaType",
     "Paper Type",
     "Recycled",
     "Recycled Paper",
     {{"MediaType", "Plain"},
      {"FrontCoverPage", "None"},
      {"BackCoverPage", "None"},
      {"CoverTray", "Bypass"},
      {"TransparencyInterleave", "None"},
      {"OHPOpTray", "Bypass"}},
     {{"MediaType", "Transparency"},
      {"FrontCoverPage", "None"},
      {"BackCoverPage", "Blank"},
      {"CoverTray", "Bypass"},
      {"TransparencyInterleave", "None"},
      {"OHPOpTray", "Bypass"}},
     "ohpOpTrayPopUp",
     "ohpOpTrayStaticText"},
};

class PanelTemplateTest : public testing::TestWithParam<TemplateCase> {
 protected:
  QuietEnglishPlatform platform_;
};

// Empties the model dictionary in place (it stays the same object).
void EmptyModel(PanelHost& host) {
  qv::DictionaryRef model = host.model();
  ASSERT_NE(model, nullptr);
  std::vector<qv::Value> keys;
  for (const auto& entry : model->entries()) {
    keys.push_back(entry.first);
  }
  for (const qv::Value& key : keys) {
    model->remove(key);
  }
  ASSERT_TRUE(model->isEmpty());
}

TEST_P(PanelTemplateTest, KindOtherThanThePrintDialogsGivesAnEmptyList) {
  PanelHost host(kSamplePPD);
  for (const char* kind : {"", "BDB091F4-E57F-11D3-B5CC-0050E4603278",
                           "bdb091f4-e57f-11d3-b5cc-0050e4603277", GetParam().kind}) {
    auto panels = host.panelsForType(GetParam().bundle, kind);
    ASSERT_TRUE(panels.has_value()) << kind;
    EXPECT_TRUE(panels->empty()) << kind;
  }
  // Nothing was made for those kinds: nothing observes the paper.
  EXPECT_EQ(qv::PlatformProcess::current().defaultCenter().observerCount(), 0u);
}

TEST_P(PanelTemplateTest, DestinationWithoutPPDGivesNoList) {
  PanelHost host(std::nullopt);
  auto panels = host.panelsForType(GetParam().bundle);
  EXPECT_FALSE(panels.has_value());
  EXPECT_EQ(qv::PlatformProcess::current().defaultCenter().observerCount(), 0u);
  EXPECT_EQ(host.model(), nullptr) << "a panel that does not exist writes nothing";
}

TEST_P(PanelTemplateTest, PanelOfThePrintDialogsKind) {
  PanelHost host(kSamplePPD);
  auto panels = host.panelsForType(GetParam().bundle);
  ASSERT_TRUE(panels.has_value());
  ASSERT_EQ(panels->size(), 1u);
  PDEPanel& panel = *panels->front();
  EXPECT_EQ(panel.panelKind(), GetParam().kind);
  ASSERT_NE(panel.panelView(), nullptr);
  EXPECT_EQ(panel.panelView()->name(), "pdeView");
  EXPECT_EQ(panel.supportedPPDOptionKeys(), GetParam().keys);
  EXPECT_TRUE(panel.shouldHide());
  // It observes the paper while it lives.
  EXPECT_EQ(qv::PlatformProcess::current().defaultCenter().observerCount(), 1u);
  panels.reset();
  EXPECT_EQ(qv::PlatformProcess::current().defaultCenter().observerCount(), 0u);
}

TEST_P(PanelTemplateTest, SecondBundleGivenToThePlugInIsNotKept) {
  PanelHost host(kSamplePPD);
  PDEPlugIn* plugIn = host.plugIn(GetParam().bundle);
  ASSERT_NE(plugIn, nullptr);
  // Another plug-in's bundle given later: the panels still come from the first.
  const std::string other =
      GetParam().bundle == std::string(kFinishingBundle) ? kSetupBundle : kFinishingBundle;
  EXPECT_TRUE(plugIn->initWithBundle(qv::Bundle::bundleWithPath(PanelHost::BundlePath(other))));
  std::unique_ptr<PDEPanel> panel = host.makePanel(GetParam().bundle);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->panelName(), GetParam().englishName);
}

// Settings the dialog starts from (a preset): the stored choices win over the
// PPD defaults and stay in the model dictionary.
TEST_P(PanelTemplateTest, StoredValuesWinAtCreation) {
  PanelHost host(kSamplePPD);
  qv::DictionaryRef model = qv::Dictionary::create();
  model->set(GetParam().popUpKey, GetParam().pickChoice);
  qv::DictionaryRef perModel = qv::Dictionary::create();
  perModel->set(host.queue(), model);
  host.settings()->set("750", perModel);

  std::unique_ptr<PDEPanel> panel = host.makePanel(GetParam().bundle);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(SelectedChoice(PopUp(*panel, GetParam().popUp)), GetParam().pickChoice);
  EXPECT_EQ(host.modelValue(GetParam().popUpKey), GetParam().pickChoice);
  // The other rows were added with their defaults.
  EXPECT_EQ(host.model()->count(), GetParam().sampleDefaults.size());
}

TEST_P(PanelTemplateTest, PanelNameIsMadeOnce) {
  PanelHost host(kSamplePPD);
  std::unique_ptr<PDEPanel> panel = host.makePanel(GetParam().bundle);
  ASSERT_NE(panel, nullptr);
  const std::string& first = panel->panelName();
  EXPECT_EQ(first, GetParam().englishName);

  // The user's language changes: the kept name is the same string object.
  qv::PlatformProcess::current().setPreferredLanguages({"de"});
  const std::string& second = panel->panelName();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second, GetParam().englishName);

  // A new panel looks the name up anew.
  std::unique_ptr<PDEPanel> german = host.makePanel(GetParam().bundle);
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(german->panelName(), GetParam().germanName);
}

TEST_P(PanelTemplateTest, SummaryListsTitlesInTableOrder) {
  PanelHost host(kSamplePPD);
  std::unique_ptr<PDEPanel> panel = host.makePanel(GetParam().bundle);
  ASSERT_NE(panel, nullptr);

  qv::DictionaryRef summary = panel->summaryInfo();
  qv::ArrayRef order = summary->get("Summary Display Order").asArray();
  ASSERT_NE(order, nullptr);
  std::vector<std::string> titles;
  for (const qv::Value& title : order->items()) {
    titles.push_back(title.stringValue().value_or("(not a string)"));
  }
  EXPECT_EQ(titles, GetParam().summaryTitles);
  // Every listed title has its entry, and there is nothing else.
  EXPECT_EQ(summary->count(), titles.size() + 1);
  for (const std::string& title : titles) {
    EXPECT_TRUE(summary->get(title).isString()) << title;
  }

  // A user's choice shows in the next summary.
  ASSERT_EQ(UserSelect(PopUp(*panel, GetParam().popUp), GetParam().pickChoice),
            qv::UserActionResult::Done);
  EXPECT_EQ(host.modelValue(GetParam().popUpKey), GetParam().pickChoice);
  EXPECT_NE(summary->get(GetParam().popUpTitle).stringValue(), GetParam().pickTitle);
  qv::DictionaryRef after = panel->summaryInfo();
  EXPECT_EQ(after->get(GetParam().popUpTitle).stringValue(), GetParam().pickTitle);
  EXPECT_EQ(after->get("Summary Display Order"), summary->get("Summary Display Order"));
}

TEST_P(PanelTemplateTest, ShouldPrintCopiesTheModelDictionaryWithoutChanges) {
  PanelHost host(kSamplePPD);
  std::unique_ptr<PDEPanel> panel = host.makePanel(GetParam().bundle);
  ASSERT_NE(panel, nullptr);
  for (const Expected& expected : GetParam().sampleDefaults) {
    EXPECT_FALSE(host.settings()->contains(expected.key)) << expected.key;
  }

  EXPECT_TRUE(panel->shouldPrint());
  for (const Expected& expected : GetParam().sampleDefaults) {
    EXPECT_EQ(host.settings()->get(expected.key).stringValue(), expected.value) << expected.key;
  }
}

TEST_P(PanelTemplateTest, RestoreWithAnEmptyModelDictionaryGivesThePPDDefaults) {
  PanelHost host(kSamplePPD);
  std::unique_ptr<PDEPanel> panel = host.makePanel(GetParam().bundle);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(UserSelect(PopUp(*panel, GetParam().popUp), GetParam().pickChoice),
            qv::UserActionResult::Done);
  EmptyModel(host);

  std::string error = "untouched";
  EXPECT_TRUE(panel->restoreValuesAndReturnError(&error));
  EXPECT_EQ(error, "untouched");
  for (const Expected& expected : GetParam().sampleDefaults) {
    EXPECT_EQ(host.modelValue(expected.key), expected.value) << expected.key;
  }
  EXPECT_EQ(host.model()->count(), GetParam().sampleDefaults.size());
  EXPECT_NE(SelectedChoice(PopUp(*panel, GetParam().popUp)), GetParam().pickChoice);
}

TEST_P(PanelTemplateTest, RestoreKeepsStoredValues) {
  PanelHost host(kSamplePPD);
  std::unique_ptr<PDEPanel> panel = host.makePanel(GetParam().bundle);
  ASSERT_NE(panel, nullptr);
  host.model()->set(GetParam().popUpKey, GetParam().pickChoice);

  EXPECT_TRUE(panel->restoreValuesAndReturnError(nullptr));
  EXPECT_EQ(SelectedChoice(PopUp(*panel, GetParam().popUp)), GetParam().pickChoice);
  EXPECT_EQ(host.modelValue(GetParam().popUpKey), GetParam().pickChoice);
}

TEST_P(PanelTemplateTest, RestoreMovesAForbiddenDefaultToAnAllowedChoice) {
  PanelHost host(PanelFixture("forbidden-defaults.ppd"));
  std::unique_ptr<PDEPanel> panel = host.makePanel(GetParam().bundle);
  ASSERT_NE(panel, nullptr);
  EmptyModel(host);

  EXPECT_TRUE(panel->restoreValuesAndReturnError(nullptr));
  for (const Expected& expected : GetParam().forbiddenDefaults) {
    EXPECT_EQ(host.modelValue(expected.key), expected.value) << expected.key;
  }
  // A pop-up with one usable item left is disabled and its label grayed
  // (a grayed label stays an enabled control).
  EXPECT_FALSE(PopUp(*panel, GetParam().disabledPopUp)->isEnabled());
  EXPECT_EQ(Label(*panel, GetParam().grayLabel)->textColor(), qv::TextColor::Gray);
  EXPECT_TRUE(Label(*panel, GetParam().grayLabel)->isEnabled());
}

TEST_P(PanelTemplateTest, StoredValueThatIsNoChoiceLeavesThePopUp) {
  PanelHost host(kSamplePPD);
  std::unique_ptr<PDEPanel> panel = host.makePanel(GetParam().bundle);
  ASSERT_NE(panel, nullptr);
  qv::HeadlessPopUpButton* popUp = PopUp(*panel, GetParam().popUp);
  ASSERT_EQ(UserSelect(popUp, GetParam().pickChoice), qv::UserActionResult::Done);

  host.model()->set(GetParam().popUpKey, "NoSuchChoice");
  qv::LogCapture log;
  panel->willShow();
  EXPECT_TRUE(log.contains("[PopUp] index is Not Found"));
  EXPECT_EQ(SelectedChoice(popUp), GetParam().pickChoice);
}

// The user's choice and the other rows' values go back into an emptied model
// dictionary: what is saved is what the rows hold, not the PPD defaults.
TEST_P(PanelTemplateTest, SaveWritesTheRowsValues) {
  PanelHost host(kSamplePPD);
  std::unique_ptr<PDEPanel> panel = host.makePanel(GetParam().bundle);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(UserSelect(PopUp(*panel, GetParam().popUp), GetParam().pickChoice),
            qv::UserActionResult::Done);
  EmptyModel(host);

  std::string error = "untouched";
  EXPECT_TRUE(panel->saveValuesAndReturnError(&error));
  EXPECT_EQ(error, "untouched");
  for (const Expected& expected : GetParam().sampleDefaults) {
    const bool picked = expected.key == std::string(GetParam().popUpKey);
    EXPECT_EQ(host.modelValue(expected.key), picked ? GetParam().pickChoice : expected.value)
        << expected.key;
  }
  EXPECT_EQ(host.model()->count(), GetParam().sampleDefaults.size());
}

TEST_P(PanelTemplateTest, OtherQueueOfTheSameModelKeepsItsOwnValues) {
  PanelHost host(kSamplePPD, "Office_750");
  std::unique_ptr<PDEPanel> panel = host.makePanel(GetParam().bundle);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(UserSelect(PopUp(*panel, GetParam().popUp), GetParam().pickChoice),
            qv::UserActionResult::Done);

  // The user picks another printer of the same model: the panel made for it
  // starts from its own (empty) model dictionary.
  host.callback().session().setCurrentPrinter(qv::Printer{"Lobby_750"});
  std::unique_ptr<PDEPanel> other = host.makePanel(GetParam().bundle);
  ASSERT_NE(other, nullptr);
  qv::DictionaryRef perModel = host.settings()->get("750").asDictionary();
  ASSERT_NE(perModel, nullptr);
  EXPECT_EQ(perModel->get("Office_750").asDictionary()->get(GetParam().popUpKey).stringValue(),
            GetParam().pickChoice);
  EXPECT_NE(perModel->get("Lobby_750").asDictionary()->get(GetParam().popUpKey).stringValue(),
            GetParam().pickChoice);
}

TEST_P(PanelTemplateTest, PaperNotificationAfterDestructionReachesNoPanel) {
  PanelHost host(kSamplePPD);
  std::unique_ptr<PDEPanel> panel = host.makePanel(GetParam().bundle);
  ASSERT_NE(panel, nullptr);
  panel.reset();
  // Would call into a destroyed panel if it still observed.
  qv::PlatformProcess::current().defaultCenter().postNotificationName(
      kPMPrintDestinationPaperDidChangeNotification, nullptr);
  EXPECT_EQ(qv::PlatformProcess::current().defaultCenter().observerCount(), 0u);
}

// Made and destroyed over and over: nothing stays behind (the sanitizer
// build's leak check reports any memory left at exit).
TEST_P(PanelTemplateTest, CreatedAndDestroyedAThousandTimes) {
  PanelHost host(kSamplePPD);
  for (int i = 0; i < 1000; ++i) {
    std::unique_ptr<PDEPanel> panel = host.makePanel(GetParam().bundle);
    ASSERT_NE(panel, nullptr) << "round " << i;
    if (i % 100 == 0) {
      panel->summaryInfo();
      panel->shouldPrint();
    }
  }
  EXPECT_EQ(qv::PlatformProcess::current().defaultCenter().observerCount(), 0u);
  // A destination without PPD, as often: no panel and nothing left either.
  PanelHost bare(std::nullopt);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_FALSE(bare.panelsForType(GetParam().bundle).has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelTemplateTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TemplateCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qvtest
