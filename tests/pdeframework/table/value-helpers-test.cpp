// The panel value helpers: filling controls from the PPD and the bundle's
// strings, defaults, moving values, summary texts, lookups and enabling.

#include "pdeframework/table/value-helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pdeframework/context/system-log.h"
#include "pdeframework/controls/headless-check-box.h"
#include "pdeframework/controls/headless-pop-up-button.h"
#include "pdeframework/controls/headless-text-field.h"
#include "pdeframework/host/bundle.h"
#include "pdeframework/host/platform-process.h"
#include "pdeframework/ppd/ppd-ui-option.h"
#include "support/test-dialog.h"

namespace {

using qvtest::OpenFixturePPD;
using qvtest::PPDFile;

// SetUp registers the fixture's bundle under this id, and initializeUI gets the same id to find
// the titles in it. A test that wants no strings passes an id that was not registered.
constexpr const char* kBundleId = "talverin.test.pde.table";

// A panel on value-helpers.ppd with its bundle loaded.
class ValueHelpersTest : public ::testing::Test {
 protected:
  // The English titles the tests expect, such as "Collate copies", rest on the language set here.
  // An assertion that fails in SetUp keeps the test body from running, so the tests use ppd_ and
  // bundle_ without checking them again.
  void SetUp() override {
    ASSERT_TRUE(ppd_);
    qv::PlatformProcess::current().setPreferredLanguages({"en"});
    bundle_ = qv::Bundle::bundleWithPath(QV_TABLE_TEST_BUNDLE);
    ASSERT_TRUE(bundle_);
    qv::PlatformProcess::current().addLoadedBundle(kBundleId, bundle_);
  }
  // The loaded bundles belong to the process object, which outlives the fixture, so each test
  // takes its own bundle out again before the next one registers another under the same id.
  void TearDown() override { qv::PlatformProcess::current().removeLoadedBundle(bundle_.get()); }

  // Returns a reference into rows_, so a value written through it is what setDefaults finds. The
  // index is not checked and must stay within 0 to 8.
  PanelValueTableRow& Row(int index) { return rows_[index]; }

  PPDFile ppd_ = OpenFixturePPD("value-helpers.ppd");
  std::shared_ptr<qv::Bundle> bundle_;
  qv::HeadlessPopUpButton letters_{"lettersPopUp"};
  qv::HeadlessCheckBox collate_{"qvcollateCheckBox"};
  qv::HeadlessCheckBox offset_{"offsetCheckBox"};
  qv::HeadlessCheckBox unknown_{"unknownCheckBox"};
  qv::HeadlessTextField entry_{qv::ControlKind::TextField, "entryEditText"};
  qv::HeadlessTextField label_{qv::ControlKind::StaticText, "stapleStaticText"};
  qv::HeadlessTextField plainLabel_{qv::ControlKind::StaticText, "plainStaticText"};
  qv::HeadlessPopUpButton missing_{"missingPopUp"};
  // Tests address these rows by position, so a row added in the middle shifts the Row(n) calls and
  // the expected indexes 4 and 7. The helpers get no row count; the PanelItemEnd row closes the
  // table. Rows 5 and 6 share one text key and differ only in the colon flag. Row 4 has different
  // strings in its two key columns, which shows which one a helper uses.
  PanelValueTableRow rows_[9] = {
      {&letters_, PanelItemPopup, "Letters", "Letters", std::nullopt, 0},
      {&collate_, PanelItemCheckBox, "QVCollate", "QVCollate", std::nullopt, 0},
      {&offset_, PanelItemCheckBox, "Offset", "Offset", std::nullopt, 0},
      {&unknown_, PanelItemCheckBox, "Unknown", "Unknown", std::nullopt, 0},
      {&entry_, PanelItemEditText, "talverin.printers.770.entry", "Entry", std::nullopt, 0},
      {&label_, PanelItemStaticText, nullptr, "StapleLabel", std::nullopt, kPanelLabelWithColon},
      {&plainLabel_, PanelItemStaticText, nullptr, "StapleLabel", std::nullopt, 0},
      {&missing_, PanelItemPopup, "Missing", "Missing", std::nullopt, 0},
      {nullptr, PanelItemEnd, nullptr, std::nullopt, std::nullopt, 0},
  };
};

// The pop-up and the entry field start with old content, so the later checks prove that
// initializeUI clears it and not merely that nothing was added.
TEST_F(ValueHelpersTest, InitializeFillsEveryKind) {
  missing_.addItemWithTitle("Stale");
  entry_.setStringValue("old text");
  qv::LogCapture log;
  initializeUI(ppd_.get(), rows_, kBundleId);

  // This must be an assertion that stops the test: the lines below dereference items 0 and 1.
  ASSERT_EQ(letters_.numberOfItems(), 2);
  EXPECT_EQ(letters_.itemAtIndex(0)->title(), "Alpha");
  EXPECT_EQ(letters_.itemAtIndex(1)->title(), "Beta");
  // The item shows the translated text but carries the PPD keyword, which is how a selected "Beta"
  // can be read back as "B".
  EXPECT_EQ(letters_.itemAtIndex(0)->representedObject(), "A");
  EXPECT_EQ(letters_.itemAtIndex(1)->representedObject(), "B");
  EXPECT_EQ(collate_.title(), "Collate copies");
  EXPECT_EQ(label_.stringValue(), "Stapling:");
  EXPECT_EQ(plainLabel_.stringValue(), "Stapling");
  EXPECT_EQ(entry_.stringValue(), "");

  // The pop-up without PPD option is emptied and hidden.
  EXPECT_EQ(missing_.numberOfItems(), 0);
  EXPECT_TRUE(missing_.isHidden());
  EXPECT_TRUE(log.contains("init Popup Error!"));
  // Relies on the initializeUI call above having emptied the pop-up: with no items no value can
  // match, so the result is 1, not found, and the log says so.
  EXPECT_EQ(setPPDValueToControl(&Row(7), std::string("A")), 1);
  EXPECT_TRUE(log.contains("[PopUp] index is Not Found"));
}

// A PPD of one option with `count` choices, made in memory: libcups's parser
// grows an option's choice list one choice at a time, which a sanitizer build
// turns into minutes of copying for tens of thousands of choices.
struct ManyChoicesPPD {
  // The records point at each other and into the vector, so the vector must not grow after this
  // and a copy of the struct would still point into the original. Members are initialized before
  // the body runs, which is why it can use option although that is declared after choices.
  explicit ManyChoicesPPD(int count) : choices(static_cast<std::size_t>(count)) {
    for (int i = 0; i < count; ++i) {
      ppd_choice_t& choice = choices[static_cast<std::size_t>(i)];
      std::snprintf(choice.choice, sizeof(choice.choice), "C%d", i);
      std::snprintf(choice.text, sizeof(choice.text), "Choice %d", i);
      choice.option = &option;
    }
    std::snprintf(option.keyword, sizeof(option.keyword), "Letters");
    std::snprintf(option.defchoice, sizeof(option.defchoice), "C0");
    std::snprintf(option.text, sizeof(option.text), "Letters");
    option.ui = PPD_UI_PICKONE;
    option.num_choices = count;
    option.choices = choices.data();
    group.num_options = 1;
    group.options = &option;
    file.num_groups = 1;
    file.groups = &group;
  }
  std::vector<ppd_choice_t> choices;
  ppd_option_t option{};
  ppd_group_t group{};
  ppd_file_t file{};
};

// A pop-up offers only the choices the option's record holds, so every item
// shown can be chosen: an option of 32769 choices shows the first 32767.
TEST(ValueHelpersLimits, PopUpOffersOnlyTheChoicesTheOptionModelHolds) {
  // With a limit of 32767 this makes 32769 choices, C0 to C32768, so two must be left out.
  ManyChoicesPPD ppd(kPPDUIOptionMaxChoices + 2);
  // Everything below rests on libcups accepting the hand-built records, so the lookup is checked
  // first.
  ASSERT_EQ(ppdFindOption(&ppd.file, "Letters"), &ppd.option);

  qv::HeadlessPopUpButton letters("lettersPopUp");
  PanelValueTableRow row = {&letters, PanelItemPopup, "Letters", "Letters", std::nullopt, 0};
  initializePopup(&ppd.file, &row);
  const std::unique_ptr<PPDUIOption> option = CreatePPDUIOption(&ppd.file, "Letters");
  ASSERT_TRUE(option);
  ASSERT_EQ(letters.numberOfItems(), 32767);
  EXPECT_EQ(option->numChoices, letters.numberOfItems());
  // Positions count from 0, so the last of 32767 items is at 32766. Comparing pop-up and record
  // there shows that both stop at the same choice.
  const PPDUIChoice* last = PPDUIOptionGetChoice(option.get(), letters.numberOfItems() - 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->key, letters.itemAtIndex(letters.numberOfItems() - 1)->representedObject());
  EXPECT_EQ(last->key, "C32766");
  EXPECT_EQ(letters.itemAtIndex(letters.numberOfItems() - 1)->title(), "Choice 32766");
}

// A missing title affects the kinds differently: the check box is hidden, while the label is shown
// with the text it had. The label is hidden beforehand so that its being visible afterwards must
// come from the call.
TEST_F(ValueHelpersTest, InitializeWithoutBundle) {
  label_.setHidden(true);
  label_.setStringValue("kept");
  qv::LogCapture log;
  initializeUI(ppd_.get(), rows_, "talverin.test.pde.absent");
  EXPECT_TRUE(collate_.isHidden());
  EXPECT_TRUE(log.contains("init CheckBox Error!"));
  EXPECT_FALSE(label_.isHidden());
  EXPECT_EQ(label_.stringValue(), "kept");
  EXPECT_TRUE(log.contains("init StaticText Error!"));
}

// Each row lacks one thing its kind needs, and the old content shows that the helper skipped the
// row without clearing or hiding the control. The third row has no control at all, so an unknown
// kind must be passed over before the control is touched.
TEST_F(ValueHelpersTest, RowsWithoutKeyOrTitleAreLeftAlone) {
  qv::HeadlessPopUpButton popUp;
  popUp.addItemWithTitle("Kept");
  qv::HeadlessCheckBox box;
  box.setTitle("Kept");
  PanelValueTableRow rows[] = {
      {&popUp, PanelItemPopup, nullptr, "Letters", std::nullopt, 0},
      {&box, PanelItemCheckBox, "QVCollate", std::nullopt, std::nullopt, 0},
      {nullptr, 5, "Letters", "Letters", std::nullopt, 0},  // a kind no helper knows
      {nullptr, PanelItemEnd, nullptr, std::nullopt, std::nullopt, 0},
  };
  initializeUI(ppd_.get(), rows, kBundleId);
  EXPECT_EQ(popUp.numberOfItems(), 1);
  EXPECT_EQ(box.title(), "Kept");
  // A null table has nothing to check afterwards; the test only needs the call to return.
  initializeUI(ppd_.get(), nullptr, kBundleId);
}

TEST_F(ValueHelpersTest, AlphaAndBeta) {
  initializeUI(ppd_.get(), rows_, kBundleId);
  // The pop-up must have been filled first, because the value is looked up among its items. 0
  // means the value was found and selected.
  EXPECT_EQ(setPPDValueToControl(&Row(0), std::string("B")), 0);
  EXPECT_EQ(letters_.titleOfSelectedItem(), "Beta");
  EXPECT_EQ(getPPDValueFromControl(&Row(0)), "B");
  EXPECT_EQ(getLocalizeValueFromControl(&Row(0), ppd_.get()), "Beta");
  // Index -1 clears the selection, and without a selected item there is no value to return.
  letters_.selectItemAtIndex(-1);
  EXPECT_EQ(getPPDValueFromControl(&Row(0)), std::nullopt);
}

// One value to set and what follows from it; row is an index into the fixture's rows_, and result
// is 0 for an accepted value and 1 for a refused one.
struct CheckBoxCase {
  const char* name;
  int row;
  const char* value;
  int result;
  int state;  // after the call, from off
  std::optional<std::string> readBack;
  std::optional<std::string> summary;
};

// Row 1 gets its summary from the PPD's choice texts, while rows 2 and 3 fall back to plain "On"
// and "Off". Values are compared with case: "true" is refused, the box stays off and so reads back
// as "False".
const CheckBoxCase kCheckBoxCases[] = {
    {"TrueWithTranslation", 1, "True", 0, qv::NSOnState, "True", "Collate on"},
    {"FalseWithTranslation", 1, "False", 0, qv::NSOffState, "False", "Collate off"},
    {"LowerCaseTrue", 1, "true", 1, qv::NSOffState, "False", "Collate off"},
    {"OnWithoutTrueChoice", 2, "True", 0, qv::NSOnState, "True", "On"},
    {"OffWithoutFalseChoice", 2, "False", 0, qv::NSOffState, "False", "Off"},
    {"NoOption", 3, "True", 0, qv::NSOnState, "True", "On"},
};

TEST_F(ValueHelpersTest, CheckBoxValues) {
  for (const CheckBoxCase& test : kCheckBoxCases) {
    SCOPED_TRACE(test.name);
    // The cast is valid only for rows 1 to 3, whose controls are headless check boxes; a case
    // naming another row would break it.
    auto* box = static_cast<qv::HeadlessCheckBox*>(Row(test.row).control);
    // Cases share the controls, so each starts from off. Only then does an off state after a
    // refused value show that the call changed nothing.
    box->setState(qv::NSOffState);
    qv::LogCapture log;
    EXPECT_EQ(setPPDValueToControl(&Row(test.row), std::string(test.value)), test.result);
    EXPECT_EQ(log.contains("[CheckBox] Error!"), test.result == 1);
    EXPECT_EQ(box->state(), test.state);
    EXPECT_EQ(getPPDValueFromControl(&Row(test.row)), test.readBack);
    EXPECT_EQ(getLocalizeValueFromControl(&Row(test.row), ppd_.get()), test.summary);
  }
  // A mixed box is neither on nor off, so it has neither a value nor a summary.
  collate_.setState(qv::NSMixedState);
  EXPECT_EQ(getPPDValueFromControl(&Row(1)), std::nullopt);
  EXPECT_EQ(getLocalizeValueFromControl(&Row(1), ppd_.get()), std::nullopt);
}

TEST_F(ValueHelpersTest, EntryFieldsAndNeutralCases) {
  EXPECT_EQ(setPPDValueToControl(&Row(4), std::string("3132")), 0);
  EXPECT_EQ(entry_.stringValue(), "3132");
  EXPECT_EQ(getPPDValueFromControl(&Row(4)), "3132");
  EXPECT_EQ(getLocalizeValueFromControl(&Row(4), ppd_.get()), "3132");
  // No value is not the same as an empty one: the call succeeds and the field keeps "3132".
  EXPECT_EQ(setPPDValueToControl(&Row(4), std::nullopt), 0);
  EXPECT_EQ(entry_.stringValue(), "3132");
  // A null row counts as nothing to do, so the result is 0 and not the 1 of a refused value.
  EXPECT_EQ(setPPDValueToControl(nullptr, std::string("x")), 0);
  // Static texts carry no value.
  EXPECT_EQ(setPPDValueToControl(&Row(5), std::string("x")), 0);
  EXPECT_EQ(getPPDValueFromControl(&Row(5)), std::nullopt);
  EXPECT_EQ(getLocalizeValueFromControl(&Row(5), ppd_.get()), std::nullopt);
}

TEST_F(ValueHelpersTest, DefaultsFromThePPD) {
  // Fills the pop-up first; without items setDefaults could store "B" in the row but not select
  // "Beta".
  initializeUI(ppd_.get(), rows_, kBundleId);
  // Both rows get a value that differs from the expected one, so the checks show that setDefaults
  // overwrites what a row held before, even with no value at all.
  Row(3).value = "True";
  Row(5).value = "stale";
  setDefaults(ppd_.get(), rows_);
  EXPECT_EQ(Row(0).value, "B");
  EXPECT_EQ(letters_.titleOfSelectedItem(), "Beta");
  EXPECT_EQ(Row(1).value, "True");
  EXPECT_EQ(collate_.state(), qv::NSOnState);
  // Offset's default "Off" is no check-box value: the control is left as it was.
  EXPECT_EQ(Row(2).value, "Off");
  // A check box without PPD option starts off, an entry field empty.
  EXPECT_EQ(Row(3).value, "False");
  EXPECT_EQ(unknown_.state(), qv::NSOffState);
  EXPECT_EQ(Row(4).value, "");
  EXPECT_EQ(Row(5).value, std::nullopt);
  EXPECT_EQ(Row(7).value, std::nullopt);
}

// An unknown option, a null PPD and a null key all give no value. Choices are matched with case,
// so "a" does not find "A".
TEST_F(ValueHelpersTest, PPDLookups) {
  EXPECT_EQ(getDefaultValueFromPPD(ppd_.get(), "Letters"), "B");
  EXPECT_EQ(getDefaultValueFromPPD(ppd_.get(), "Missing"), std::nullopt);
  EXPECT_EQ(getDefaultValueFromPPD(nullptr, "Letters"), std::nullopt);
  EXPECT_EQ(getDefaultValueFromPPD(ppd_.get(), nullptr), std::nullopt);
  EXPECT_EQ(getLocalizeValueFromPPD(ppd_.get(), "Letters", "A"), "Alpha");
  EXPECT_EQ(getLocalizeValueFromPPD(ppd_.get(), "Letters", "a"), std::nullopt);
  EXPECT_EQ(getLocalizeValueFromPPD(ppd_.get(), "Missing", "A"), std::nullopt);
  EXPECT_EQ(getLocalizeValueFromPPD(nullptr, "Letters", "A"), std::nullopt);
}

// The keys come in table order, without the label rows. The entry row yields "Entry", so the list
// is built from the fourth column and not from the third.
TEST_F(ValueHelpersTest, TableLookups) {
  EXPECT_EQ(
      CustomSupportedPPDOptionKeys(rows_),
      (std::vector<std::string>{"Letters", "QVCollate", "Offset", "Unknown", "Entry", "Missing"}));
  EXPECT_TRUE(CustomSupportedPPDOptionKeys(nullptr).empty());
  EXPECT_EQ(searchTableIndex(rows_, &entry_), 4);
  EXPECT_EQ(searchTableIndex(rows_, &missing_), 7);
  qv::HeadlessCheckBox stranger;
  EXPECT_EQ(searchTableIndex(rows_, &stranger), -1);
  // The end row's control is null too, so the search has to stop before comparing it; otherwise a
  // null control would be found at index 8.
  EXPECT_EQ(searchTableIndex(rows_, nullptr), -1);
  EXPECT_EQ(searchTableIndex(nullptr, &entry_), -1);
  PanelValueTableRow endOnly[] = {{nullptr, PanelItemEnd, nullptr, std::nullopt, std::nullopt, 0}};
  EXPECT_EQ(searchTableIndex(endOnly, &entry_), -1);
}

TEST_F(ValueHelpersTest, EnableAllRestoresControlsItemsAndLabels) {
  initializeUI(ppd_.get(), rows_, kBundleId);
  // This table has no end row, so CTblCreate gets its length. Ids start at 1 while indexes start
  // at 0: the pop-up is id 1 but index 0.
  const CTblCreationRow creation[] = {
      {1, &letters_, PDEControlKindPopup, "Letters"},
      {2, &collate_, PDEControlKindCheckBox, "QVCollate"},
      {3, &label_, PDEControlKindStaticText, "Letters"},
  };
  std::unique_ptr<CTbl> table;
  CTblCreate(&table, creation, 3, ppd_.get());
  for (int i = 0; i < 3; ++i) {
    PDEControlDataSetEnabled(PDEControlDataGetByIndex(table.get(), i), false);
  }
  // Item numbers count from 1 here, so item 2 is the one itemAtIndex(1) returns.
  PDEControlDataItemSetEnabled(PDEControlDataGetByID(table.get(), 1), 2, false);
  // Makes sure disabling took effect first, since the checks after mEnableALL would otherwise pass
  // without it doing anything. A label shows its state by colour, gray for disabled and black for
  // enabled.
  ASSERT_FALSE(letters_.itemAtIndex(1)->isEnabled());
  ASSERT_EQ(label_.textColor(), qv::TextColor::Gray);

  mEnableALL(table.get());
  EXPECT_TRUE(letters_.isEnabled());
  EXPECT_TRUE(letters_.itemAtIndex(1)->isEnabled());
  EXPECT_TRUE(collate_.isEnabled());
  EXPECT_EQ(label_.textColor(), qv::TextColor::Black);
  mEnableALL(nullptr);
  CTblRelease(&table);
}

}  // namespace
