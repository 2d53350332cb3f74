// The control table: creation with and without PPD, lookups with duplicate
// controls and ids, enabling of controls and single items, and index values.

#include "pdeframework/table/control-table.h"

#include <gtest/gtest.h>

#include "pdeframework/context/system-log.h"
#include "pdeframework/controls/headless-check-box.h"
#include "pdeframework/controls/headless-pop-up-button.h"
#include "pdeframework/controls/headless-text-field.h"
#include "support/test-dialog.h"

namespace {

using qvtest::OpenFixturePPD;
using qvtest::PPDFile;

// Each record keeps its kind as the four-character code, first letter
// highest, and the kind decides what the record is bound to and counts.
TEST(ControlKinds, FourCharacterCodes) {
  PPDFile ppd = OpenFixturePPD("finishing.ppd");
  ASSERT_TRUE(ppd);
  qv::HeadlessPopUpButton popUp;
  for (const char* title : {"Off", "One staple", "Two staples"}) {
    // The three items match the three choices of Staple, but the count expected below is that of
    // the control's items.
    popUp.addItemWithTitle(title);
  }
  qv::HeadlessCheckBox checkBox;
  qv::HeadlessTextField label{qv::ControlKind::StaticText, "label"};
  const CTblCreationRow rows[] = {
      {1, &popUp, PDEControlKindPopup, "Staple"},
      {2, &checkBox, PDEControlKindCheckBox, "QVCollate"},
      {3, &label, PDEControlKindStaticText, "Staple"},
  };
  std::unique_ptr<CTbl> table;
  ASSERT_EQ(CTblCreate(&table, rows, 3, ppd.get()), noErr);

  const struct {
    std::int32_t id;
    std::int32_t code;
    // The static text is left unbound although its row names Staple, which the PPD has: the kind
    // decides, not the key.
    bool bound;  // has the PPD option
    // -1 stands for a control that has no items at all, as distinct from an empty pop-up.
    int items;
  } expected[] = {
      {1, 0x706f7062 /* popb */, true, 3},
      {2, 0x63626f78 /* cbox */, true, -1},
      {3, 0x73747874 /* stxt */, false, -1},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.id);
    const PDEControlData* record = PDEControlDataGetByID(table.get(), e.id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(PDEControlDataKind(record), e.code);
    EXPECT_EQ(PDEControlDataPPDInfo(record) != nullptr, e.bound);
    EXPECT_EQ(PDEControlDataItemGetCount(record), e.items);
  }
  CTblRelease(&table);
}

// A finishing-like panel's controls on finishing.ppd.
class ControlTableTest : public ::testing::Test {
 protected:
  // The rows cover each way a record can end up: bound, static text, option not in the PPD, no
  // key, a control used twice and an id used twice.
  void SetUp() override {
    ASSERT_TRUE(ppd_);
    for (const char* title : {"Off", "One staple", "Two staples"}) {
      staple_.addItemWithTitle(title);
    }
    const CTblCreationRow rows[] = {
        {300, &staple_, PDEControlKindPopup, "Staple"},
        {301, &collate_, PDEControlKindCheckBox, "QVCollate"},
        {350, &stapleLabel_, PDEControlKindStaticText, "Staple"},
        {302, &missing_, PDEControlKindPopup, "Missing"},
        {303, &unkeyed_, PDEControlKindPopup, std::nullopt},
        {304, &staple_, PDEControlKindPopup, "Staple"},     // same control again
        {301, &offset_, PDEControlKindCheckBox, "Offset"},  // same id again
        {0, nullptr, 0, std::nullopt},                      // end row, not read
    };
    // The count alone ends the reading. With 8 the row of zeros would become a record too.
    ASSERT_EQ(CTblCreate(&table_, rows, 7, ppd_.get()), noErr);
    ASSERT_TRUE(table_);
  }
  void TearDown() override { CTblRelease(&table_); }

  PDEControlData* Record(std::int32_t id) { return PDEControlDataGetByID(table_.get(), id); }

  // The table holds plain pointers to the controls, so it is declared last and goes first; the PPD
  // is declared first and closes last.
  PPDFile ppd_ = OpenFixturePPD("finishing.ppd");
  qv::HeadlessPopUpButton staple_{"staplePopUp"};
  qv::HeadlessCheckBox collate_{"qvcollateCheckBox"};
  qv::HeadlessTextField stapleLabel_{qv::ControlKind::StaticText, "stapleStaticText"};
  qv::HeadlessPopUpButton missing_{"missingPopUp"};
  qv::HeadlessPopUpButton unkeyed_{"unkeyedPopUp"};
  qv::HeadlessCheckBox offset_{"offsetCheckBox"};
  std::unique_ptr<CTbl> table_;
};

TEST_F(ControlTableTest, RecordsGetOptionsOnlyWhereBound) {
  EXPECT_EQ(PDEControlDataTblGetCount(table_.get()), 7);
  struct Expect {
    int index;
    std::int32_t id;
    bool hasInfo;
  };
  // Four records are bound. Index 2 is not because it is static text, index 3 because the PPD
  // lacks Missing, and index 4 because it has no key. Duplicates of a control or an id are kept
  // and get options of their own.
  for (const Expect& expect :
       {Expect{0, 300, true}, Expect{1, 301, true}, Expect{2, 350, false}, Expect{3, 302, false},
        Expect{4, 303, false}, Expect{5, 304, true}, Expect{6, 301, true}}) {
    SCOPED_TRACE(expect.index);
    const PDEControlData* record = PDEControlDataGetByIndex(table_.get(), expect.index);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(PDEControlDataID(record), expect.id);
    EXPECT_EQ(PDEControlDataPPDInfo(record) != nullptr, expect.hasInfo);
  }
  EXPECT_EQ(PDEControlDataPPDInfo(Record(300))->numChoices, 3);
  // The key is kept even where no option was bound, so a missing option does not mean a missing
  // key.
  EXPECT_EQ(*PDEControlDataKey(Record(350)), "Staple");
  EXPECT_EQ(PDEControlDataKey(Record(303)), nullptr);
  EXPECT_EQ(PDEControlDataKind(Record(350)), PDEControlKindStaticText);
  // Pop-ups keep the item enabling the framework sets.
  EXPECT_FALSE(staple_.autoenablesItems());
  EXPECT_FALSE(unkeyed_.autoenablesItems());
}

TEST_F(ControlTableTest, LookupsFindTheFirstMatch) {
  // The control is in the rows 300 and 304; the search goes in table order and stops at 300.
  EXPECT_EQ(CTblGetID(table_.get(), &staple_), 300);
  // Id and control do not lead back to each other when ids repeat: offset_ gives 301, but 301
  // gives the record of collate_. Only the index reaches the later record.
  EXPECT_EQ(CTblGetID(table_.get(), &offset_), 301);
  qv::HeadlessCheckBox stranger;
  // A control not in the table gives -1, while a missing table gives 0, so a caller that tests for
  // just one of them misses the other.
  EXPECT_EQ(CTblGetID(table_.get(), &stranger), -1);
  EXPECT_EQ(Record(301)->control, &collate_);
  EXPECT_EQ(Record(999), nullptr);
  // Seven records have indexes 0 to 6.
  EXPECT_EQ(PDEControlDataGetByIndex(table_.get(), 7), nullptr);
  EXPECT_EQ(PDEControlDataGetByIndex(table_.get(), -1), nullptr);
}

TEST(ControlTable, NeutralAnswersWithoutTableOrRecord) {
  qv::HeadlessCheckBox box;
  EXPECT_EQ(CTblGetID(nullptr, &box), 0);
  EXPECT_EQ(PDEControlDataTblGetCount(nullptr), 0);
  EXPECT_EQ(PDEControlDataGetByIndex(nullptr, 0), nullptr);
  EXPECT_EQ(PDEControlDataGetByID(nullptr, 300), nullptr);
  EXPECT_EQ(PDEControlDataID(nullptr), 0);
  EXPECT_EQ(PDEControlDataKey(nullptr), nullptr);
  EXPECT_EQ(PDEControlDataPPDInfo(nullptr), nullptr);
  // Kind, item count and value answer -1, since 0 could be a real count or value; the id answers
  // 0.
  EXPECT_EQ(PDEControlDataKind(nullptr), -1);
  EXPECT_FALSE(PDEControlDataIsEnabled(nullptr));
  EXPECT_EQ(PDEControlDataItemGetCount(nullptr), -1);
  EXPECT_FALSE(PDEControlDataItemIsEnabled(nullptr, 1));
  EXPECT_EQ(PDEControlDataGetIntValue(nullptr, true), -1);
  // The setters have no result to check; the test is that they return without touching the null
  // record.
  PDEControlDataSetEnabled(nullptr, false);
  PDEControlDataItemSetEnabled(nullptr, 1, false);
  PDEControlDataSetIntValue(nullptr, 1, true);
  std::unique_ptr<CTbl> none;
  // Releasing an empty pointer and releasing no pointer at all are both allowed, so clean-up code
  // needs no checks of its own.
  CTblRelease(&none);
  CTblRelease(nullptr);
  // Without an out place there is nowhere to put the table, so this is an error, unlike a count of
  // zero.
  EXPECT_EQ(CTblCreate(nullptr, nullptr, 0, nullptr), paramErr);
}

TEST(ControlTable, WithoutPPDNoRecordIsBound) {
  qv::HeadlessPopUpButton popUp;
  const CTblCreationRow rows[] = {{300, &popUp, PDEControlKindPopup, "Staple"}};
  std::unique_ptr<CTbl> table;
  CTblCreate(&table, rows, 1, nullptr);
  ASSERT_EQ(PDEControlDataTblGetCount(table.get()), 1);
  EXPECT_EQ(PDEControlDataPPDInfo(PDEControlDataGetByIndex(table.get(), 0)), nullptr);
  CTblRelease(&table);
  // Release also resets the caller's pointer, so the variable can be passed to CTblCreate again.
  EXPECT_FALSE(table);

  CTblCreate(&table, rows, 0, nullptr);
  EXPECT_EQ(PDEControlDataTblGetCount(table.get()), 0);
  // A negative count is taken as zero and gives an empty table.
  CTblCreate(&table, rows, -4, nullptr);
  EXPECT_EQ(PDEControlDataTblGetCount(table.get()), 0);
}

// Options the PPD lacks or lists without choices leave their controls
// unbound, each with a log line; the controls still enable and disable.
TEST(ControlTable, UnusableOptionsGiveUnboundRecords) {
  PPDFile ppd = OpenFixturePPD("media-unmarked.ppd");
  ASSERT_TRUE(ppd);
  qv::HeadlessPopUpButton empty;
  qv::HeadlessCheckBox missing;
  const CTblCreationRow rows[] = {
      {1, &empty, PDEControlKindPopup, "Empty"},
      {2, &missing, PDEControlKindCheckBox, "Missing"},
  };
  // Opened before the table is created, because the lines are written while the rows are read.
  qv::LogCapture log;
  std::unique_ptr<CTbl> table;
  CTblCreate(&table, rows, 2, ppd.get());
  // The lines come in row order, one for each option that could not be used.
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"keyword:Empty is NULL", "keyword:Missing is NULL"}));
  for (int id : {1, 2}) {
    PDEControlData* record = PDEControlDataGetByID(table.get(), id);
    EXPECT_EQ(PDEControlDataPPDInfo(record), nullptr);
    // Enabling works on the control itself and needs no option, so an unbound control can still be
    // disabled.
    PDEControlDataSetEnabled(record, false);
    EXPECT_FALSE(PDEControlDataIsEnabled(record));
  }
  EXPECT_EQ(PDEControlDataGetIntValue(PDEControlDataGetByID(table.get(), 1), true), -1);
  CTblRelease(&table);
}

// The index is the zero-based position in the pop-up, while n is what the caller passes.
struct ItemCase {
  int n;
  bool exists;
  int index;  // the item it names, when it exists
};

// n is one-based, 0 counts as 1, past the end names nothing.
TEST_F(ControlTableTest, SingleItemEnabling) {
  PDEControlData* record = Record(300);
  EXPECT_EQ(PDEControlDataItemGetCount(record), 3);
  // Both 0 and 1 name item 0, and 3 names item 2. With three items, 4 is the first number past the
  // end, and -1 names nothing either.
  for (const ItemCase& test : {ItemCase{0, true, 0}, ItemCase{1, true, 0}, ItemCase{3, true, 2},
                               ItemCase{4, false, -1}, ItemCase{-1, false, -1}}) {
    SCOPED_TRACE(test.n);
    PDEControlDataItemSetEnabled(record, test.n, false);
    // False is also the answer for an item that does not exist, so it cannot be read as proof that
    // the item is there and disabled.
    EXPECT_FALSE(PDEControlDataItemIsEnabled(record, test.n));
    if (test.exists) {
      EXPECT_FALSE(staple_.itemAtIndex(test.index)->isEnabled());
      // Puts the item back so that the next case starts with all items enabled, and the check
      // after the loop can show that 4 and -1 touched none.
      PDEControlDataItemSetEnabled(record, test.n, true);
      EXPECT_TRUE(PDEControlDataItemIsEnabled(record, test.n));
      EXPECT_TRUE(staple_.itemAtIndex(test.index)->isEnabled());
    }
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(staple_.itemAtIndex(i)->isEnabled());
  }
  // Check boxes have no items.
  EXPECT_EQ(PDEControlDataItemGetCount(Record(301)), -1);
  // No items means no enabled item, even though the check box itself is enabled.
  EXPECT_FALSE(PDEControlDataItemIsEnabled(Record(301), 1));
}

TEST_F(ControlTableTest, StaticTextTurnsGrayWithoutBeingDisabled) {
  PDEControlData* label = Record(350);
  PDEControlDataSetEnabled(label, false);
  EXPECT_EQ(stapleLabel_.textColor(), qv::TextColor::Gray);
  // Disabling a label changes only its color, so the enabled state below still reads true. Code
  // that needs to know whether a label is grayed has to look at the color.
  EXPECT_TRUE(stapleLabel_.isEnabled());
  EXPECT_TRUE(PDEControlDataIsEnabled(label));
  PDEControlDataSetEnabled(label, true);
  EXPECT_EQ(stapleLabel_.textColor(), qv::TextColor::Black);

  PDEControlDataSetEnabled(Record(300), false);
  // A pop-up, in contrast, is really disabled, and the query reflects it.
  EXPECT_FALSE(staple_.isEnabled());
  EXPECT_FALSE(PDEControlDataIsEnabled(Record(300)));
  PDEControlDataSetEnabled(Record(300), true);
  EXPECT_TRUE(staple_.isEnabled());
}

TEST_F(ControlTableTest, PopUpValuesAsIndexes) {
  PDEControlData* record = Record(300);
  staple_.selectItemAtIndex(-1);
  // With true the value is the zero-based index, with false it is one higher. No selection
  // therefore reads -1 or 0, and index 2 reads 2 or 3.
  EXPECT_EQ(PDEControlDataGetIntValue(record, true), -1);
  EXPECT_EQ(PDEControlDataGetIntValue(record, false), 0);
  PDEControlDataSetIntValue(record, 2, true);
  EXPECT_EQ(staple_.indexOfSelectedItem(), 2);
  EXPECT_EQ(PDEControlDataGetIntValue(record, true), 2);
  EXPECT_EQ(PDEControlDataGetIntValue(record, false), 3);
  // One-based 1 becomes index 0, so the selection moves from item 2 to the first item.
  PDEControlDataSetIntValue(record, 1, false);
  EXPECT_EQ(staple_.indexOfSelectedItem(), 0);
  // Taking one from the smallest int would overflow, so this value must not go through the plain
  // subtraction; the selection stays at item 0.
  PDEControlDataSetIntValue(record, std::numeric_limits<int>::min(), false);
  EXPECT_EQ(staple_.indexOfSelectedItem(), 0);

  // Without PPD info a pop-up reads -1 and ignores values.
  missing_.addItemWithTitle("Only");
  PDEControlData* unbound = Record(302);
  // The -1 for a missing option is not shifted by the flag: both forms give -1, where a bound
  // pop-up without a selection would give 0 in the one-based form.
  EXPECT_EQ(PDEControlDataGetIntValue(unbound, true), -1);
  EXPECT_EQ(PDEControlDataGetIntValue(unbound, false), -1);
  // On a bound pop-up index -1 would mean no selection; here the item stays selected, which shows
  // that the value was ignored.
  PDEControlDataSetIntValue(unbound, -1, true);
  EXPECT_EQ(missing_.indexOfSelectedItem(), 0);
}

TEST_F(ControlTableTest, CheckBoxValuesIgnoreTheFlag) {
  PDEControlData* record = Record(301);
  for (bool zeroBased : {true, false}) {
    SCOPED_TRACE(zeroBased);
    // Reset in each pass, otherwise the second would start from the on state left by the first.
    collate_.setState(qv::NSOffState);
    EXPECT_EQ(PDEControlDataGetIntValue(record, zeroBased), 0);
    // 1 means on in both passes. Shifted like a pop-up value, it would become 0 in the second pass
    // and turn the box off.
    PDEControlDataSetIntValue(record, 1, zeroBased);
    EXPECT_EQ(collate_.state(), qv::NSOnState);
    EXPECT_EQ(PDEControlDataGetIntValue(record, zeroBased), 1);
  }
}

}  // namespace
