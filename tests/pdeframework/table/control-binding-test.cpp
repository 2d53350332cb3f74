// Binding controls to the PPD: a user's change reaches the model dictionary
// and the PPD's marks; a control moved by the constraints engine is written
// back with its option's current choice.

#include "pdeframework/table/control-binding.h"

#include <gtest/gtest.h>

#include "pdeframework/context/core-context.h"
#include "pdeframework/context/model-dictionary.h"
#include "pdeframework/controls/headless-check-box.h"
#include "pdeframework/controls/headless-pop-up-button.h"
#include "support/test-dialog.h"

namespace {

using qvtest::OpenFixturePPD;
using qvtest::PPDFile;
using qvtest::TestDialog;

// Each test starts with marked defaults, an empty model dictionary and a fresh table, so whatever
// it finds stored came from its own calls.
class ControlBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ppd_);
    // Has to come before CTblCreate, because the records take their current choices from the marks
    // when they are built.
    ppdMarkDefaults(ppd_.get());
    PDECoreOnInitialize(dialog_.qvSession(), kQVFinishingModelKey);
    // Titles that are not the choices' own: only the position counts.
    for (const char* title : {"First", "Second", "Third"}) {
      staple_.addItemWithTitle(title);
    }
    unbound_.addItemWithTitle("Only");
    // Row 302 names an option the PPD lacks, which gives the tests a pop-up record without an
    // option.
    const CTblCreationRow rows[] = {
        {300, &staple_, PDEControlKindPopup, "Staple"},
        {301, &collate_, PDEControlKindCheckBox, "QVCollate"},
        {302, &unbound_, PDEControlKindPopup, "Missing"},
    };
    CTblCreate(&table_, rows, 3, ppd_.get());
  }
  // Drops the records while the controls they point to still exist.
  void TearDown() override { CTblRelease(&table_); }

  PDEControlData* Record(std::int32_t id) { return PDEControlDataGetByID(table_.get(), id); }
  qv::Value Stored(const char* key) {
    return PDECoreGetModelDictionary(dialog_.qvSession())->get(key);
  }
  bool Marked(const char* option, const char* choice) {
    return ppdIsMarked(ppd_.get(), option, choice) != 0;
  }

  // Member order matters: dialog_ is constructed from this PPD, and destruction in reverse order
  // closes the PPD only after the table, the controls and the dialog are gone.
  PPDFile ppd_ = OpenFixturePPD("finishing.ppd");
  TestDialog dialog_{ppd_.get()};
  qv::HeadlessPopUpButton staple_;
  qv::HeadlessCheckBox collate_;
  qv::HeadlessPopUpButton unbound_;
  std::unique_ptr<CTbl> table_;
};

TEST_F(ControlBindingTest, ThirdItemStoresTheThirdChoice) {
  // Item 2 is titled Third, yet the stored value is the key of choice 2, 2Staples. Items must
  // therefore be added in the order of the PPD choices.
  staple_.selectItemAtIndex(2);
  UpdateTicketWithPDEControl(Record(300), dialog_.qvSession());
  EXPECT_EQ(Stored("Staple"), qv::Value("2Staples"));
  EXPECT_TRUE(Marked("Staple", "2Staples"));
}

TEST_F(ControlBindingTest, CheckBoxStoresTrueAndFalse) {
  collate_.setState(qv::NSOnState);
  UpdateTicketWithPDEControl(Record(301), dialog_.qvSession());
  EXPECT_EQ(Stored("QVCollate"), qv::Value("True"));
  collate_.setState(qv::NSOffState);
  UpdateTicketWithPDEControl(Record(301), dialog_.qvSession());
  EXPECT_EQ(Stored("QVCollate"), qv::Value("False"));
  // The mark follows the last change, so the earlier True does not stay marked beside it.
  EXPECT_TRUE(Marked("QVCollate", "False"));
}

TEST_F(ControlBindingTest, NothingWithoutSelectionOrOption) {
  // Index -1 clears the selection, so there is no position to turn into a choice.
  staple_.selectItemAtIndex(-1);
  UpdateTicketWithPDEControl(Record(300), dialog_.qvSession());
  unbound_.selectItemAtIndex(0);
  UpdateTicketWithPDEControl(Record(302), dialog_.qvSession());
  // The mixed state is neither on nor off and has no choice to stand for it.
  collate_.setState(qv::NSMixedState);
  UpdateTicketWithPDEControl(Record(301), dialog_.qvSession());
  // Checked once for all three calls: any of them writing would leave an entry.
  EXPECT_TRUE(PDECoreGetModelDictionary(dialog_.qvSession())->isEmpty());
}

TEST_F(ControlBindingTest, MovedControlIsWrittenAndMarked) {
  staple_.selectItemAtIndex(1);
  PDECustomSetJobTicketWithArgument(Record(300), dialog_.qvSession());
  EXPECT_EQ(Stored("Staple"), qv::Value("1Staple"));
  // This path also moves the current index of the record, keeping it in step with the control, the
  // dictionary and the mark.
  EXPECT_EQ(PDEControlDataPPDInfo(Record(300))->curIndex, 1);
  EXPECT_TRUE(Marked("Staple", "1Staple"));
}

// A check box made without PPD info gets an option for the call only.
TEST_F(ControlBindingTest, RecordWithoutOptionUsesATemporaryOne) {
  qv::HeadlessCheckBox offset;
  const CTblCreationRow rows[] = {{305, &offset, PDEControlKindCheckBox, "Offset"}};
  std::unique_ptr<CTbl> table;
  // Without a PPD the record stays unbound, although finishing.ppd does have Offset; the call
  // below finds the option through the dialog's PPD.
  CTblCreate(&table, rows, 1, nullptr);
  offset.setState(qv::NSOnState);
  PDECustomSetJobTicketWithArgument(PDEControlDataGetByID(table.get(), 305), dialog_.qvSession());
  EXPECT_EQ(Stored("Offset"), qv::Value("On"));
  EXPECT_TRUE(Marked("Offset", "On"));
  // The temporary option is not kept in the record, so a later call has to build it again.
  EXPECT_EQ(PDEControlDataPPDInfo(PDEControlDataGetByID(table.get(), 305)), nullptr);
  CTblRelease(&table);
}

TEST_F(ControlBindingTest, WithoutPPDTheEntryIsStillWritten) {
  TestDialog noPPD;
  PDECoreOnInitialize(noPPD.qvSession(), kQVFinishingModelKey);
  staple_.selectItemAtIndex(2);
  // The record comes from the table of the first dialog and carries its own option, so the choice
  // key is known even though this session has no PPD to mark.
  PDECustomSetJobTicketWithArgument(Record(300), noPPD.qvSession());
  EXPECT_EQ(PDECoreGetModelDictionary(noPPD.qvSession())->get("Staple"), qv::Value("2Staples"));
  EXPECT_TRUE(Marked("Staple", "None"));  // the PPD of the other dialog is untouched
  // The user's path writes nothing without a PPD.
  UpdateTicketWithPDEControl(Record(301), noPPD.qvSession());
  // Unlike the call above, which needs only the option in the record, the user's path requires a
  // PPD in the session before it stores anything.
  EXPECT_FALSE(PDECoreGetModelDictionary(noPPD.qvSession())->contains("QVCollate"));
}

TEST_F(ControlBindingTest, OutOfRangeOrMissingWritesNothing) {
  // The state is used as an index here, and -1 lies outside the choices, so the dictionary and the
  // current index both stay as they were.
  collate_.setState(qv::NSMixedState);  // -1
  PDECustomSetJobTicketWithArgument(Record(301), dialog_.qvSession());
  unbound_.selectItemAtIndex(0);  // no option for "Missing"
  PDECustomSetJobTicketWithArgument(Record(302), dialog_.qvSession());
  PDECustomSetJobTicketWithArgument(nullptr, dialog_.qvSession());
  EXPECT_TRUE(PDECoreGetModelDictionary(dialog_.qvSession())->isEmpty());
  EXPECT_EQ(PDEControlDataPPDInfo(Record(301))->curIndex, 1);  // the PPD's default, unchanged
}

}  // namespace
