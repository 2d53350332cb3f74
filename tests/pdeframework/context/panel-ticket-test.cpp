// Panel value table rows to and from the model dictionary of the current
// destination.

#include "pdeframework/context/panel-ticket.h"

#include <gtest/gtest.h>

#include "pdeframework/context/model-dictionary.h"
#include "support/test-dialog.h"

namespace {

using qvtest::TestDialog;

// Runs panel tables through the ticket writer and reader and checks both the model dictionary and
// the rows that come back. The fixture's three wrappers pass the same dialog settings, session and
// "750" key, so a write, a direct edit through Model() and a read all meet in one dictionary. Read
// changes the rows in place, and each test gets its own dialog and rows.
class PanelTicketTest : public ::testing::Test {
 protected:
  qv::DictionaryRef Model() {
    return ticketGetModelDictionary(&dialog_.host.settings(), &dialog_.host.session(), "750");
  }
  void Write(const PanelValueTableRow* table) {
    ticketWritePrintSettings(table, &dialog_.host.settings(), &dialog_.host.session(), "750");
  }
  void Read(PanelValueTableRow* table) {
    ticketGetPrintSettings(table, &dialog_.host.settings(), &dialog_.host.session(), "750");
  }

  TestDialog dialog_{nullptr, "Office_750"};
  PanelValueTableRow rows_[6] = {
      {nullptr, PanelItemPopup, "Staple", "Staple", "1Staple", 0},
      {nullptr, PanelItemCheckBox, "QVCollate", "QVCollate", "True", 0},
      {nullptr, PanelItemStaticText, "StapleLabel", "StapleLabel", "label", 0},
      {nullptr, PanelItemEditText, "talverin.printers.770.entry", "Entry", std::nullopt, 0},
      {nullptr, PanelItemPopup, nullptr, "Unkeyed", "value", 0},
      {nullptr, PanelItemEnd, nullptr, std::nullopt, std::nullopt, 0},
  };
};

// Five rows before the end row give two entries: the label is passed over for its type, the edit
// text has no value and the last pop-up has no key.
TEST_F(PanelTicketTest, WritesKeyedRowsWithValues) {
  Write(rows_);
  const qv::DictionaryRef model = Model();
  ASSERT_TRUE(model);
  EXPECT_EQ(model->count(), 2u);
  EXPECT_EQ(model->get("Staple"), qv::Value("1Staple"));
  EXPECT_EQ(model->get("QVCollate"), qv::Value("True"));
  EXPECT_FALSE(model->contains("StapleLabel"));
}

TEST_F(PanelTicketTest, ReadsStringsAndLeavesMissingEntries) {
  Model()->set("Staple", "2Staples");
  // A check box row holds text, so the stored integer 1 comes back as "True".
  Model()->set("QVCollate", qv::Value::integer(1));
  Model()->set("StapleLabel", "not for labels");
  Model()->set("talverin.printers.770.entry", "3132");
  Read(rows_);
  EXPECT_EQ(rows_[0].value, "2Staples");
  EXPECT_EQ(rows_[1].value, "True");
  EXPECT_EQ(rows_[2].value, "label");
  EXPECT_EQ(rows_[3].value, "3132");
  EXPECT_EQ(rows_[4].value, "value");
}

TEST_F(PanelTicketTest, EndRowFirstMovesNothing) {
  // The end row carries a key and a value on purpose: code that handled a row before testing for
  // the end would replace "None" with "1Staple".
  PanelValueTableRow endOnly[] = {
      {nullptr, PanelItemEnd, "Staple", "Staple", "1Staple", 0},
  };
  Model()->set("Staple", "None");
  Write(endOnly);
  Read(endOnly);
  EXPECT_EQ(Model()->get("Staple"), qv::Value("None"));
  EXPECT_EQ(endOnly[0].value, "1Staple");
  Write(nullptr);
  Read(nullptr);
}

TEST_F(PanelTicketTest, NothingWithoutDestination) {
  dialog_.host.session().setCurrentPrinter(std::nullopt);
  Write(rows_);
  Read(rows_);
  EXPECT_EQ(rows_[0].value, "1Staple");
  const qv::DictionaryRef perModel = dialog_.settings()->get("750").asDictionary();
  ASSERT_TRUE(perModel);
  EXPECT_TRUE(perModel->isEmpty());
}

}  // namespace
