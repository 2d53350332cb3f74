// The constraints list: copying the PPD's constraints, selecting a panel's
// constraints into a local table on the chain, the 4096 limit, and release.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pdeframework/constraints/ui-constraints.h"
#include "pdeframework/context/system-log.h"
#include "support/test-dialog.h"

namespace {

using qvtest::OpenFixturePPD;
using qvtest::PPDFile;

// A key table of keywords (no related controls), ended by an empty row.
std::vector<UIConstraintsKeyTableRow> KeyTable(const std::vector<std::string>& keywords) {
  // One row more than there are keywords: the rows are value-initialised, so the last keeps an
  // empty keyword and ends the table. An empty keyword list therefore still gives a valid table,
  // made of the end row alone.
  std::vector<UIConstraintsKeyTableRow> rows(keywords.size() + 1);
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    // Copying at most one byte less than the field leaves its last byte zero from the
    // initialisation, so an overlong keyword is cut short but still terminated.
    std::strncpy(rows[i].keyword, keywords[i].c_str(), sizeof rows[i].keyword - 1);
    rows[i].controlID = static_cast<std::int32_t>(100 + i);
  }
  return rows;
}

// A record as a line "option1 choice1 option2 choice2" (an empty choice2
// shows as "-").
std::string Describe(const UIConstraintRecord& record) {
  // Starting from a std::string makes every + a concatenation; adding the record's character
  // arrays to literals directly would not compile.
  return std::string(record.option1) + " " + record.choice1 + " " + record.option2 + " " +
         (record.choice2[0] != '\0' ? record.choice2 : "-");
}

// With a count of zero the table is not read, so it may be null then; otherwise it must hold at
// least `count` records.
std::vector<std::string> Describe(const UIConstraintRecord* table, std::int32_t count) {
  std::vector<std::string> lines;
  for (std::int32_t i = 0; i < count; ++i) {
    lines.push_back(Describe(table[i]));
  }
  return lines;
}

// A list released as a panel releases it, whatever the test did.
struct PanelList {
  // A failed ASSERT returns from the test early, and this destructor still runs then. The local
  // tables go before the PPD copy. Some tests have already released or finalized the list in their
  // body, so both calls must accept a list that is empty by now; their results are ignored here.
  ~PanelList() {
    ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&list);
    UIConstraintsPPDFinalize(&list);
  }
  UIConstraintsList list;
};

// The fixture holds five constraints. The order matters because the selection tests below expect
// their records in the same order; the last constraint names no second choice, hence the "-".
TEST(UIConstraintsPPDInitializeArgument, CopiesEveryConstraintInPPDOrder) {
  PPDFile ppd = OpenFixturePPD("constraints/selection.ppd");
  ASSERT_TRUE(ppd);
  PanelList panel;
  EXPECT_EQ(UIConstraintsPPDInitializeArgument(ppd.get(), &panel.list), 0);
  EXPECT_EQ(Describe(panel.list.ppdConstT.get(), panel.list.iNumOfUIConstraints),
            (std::vector<std::string>{"Alpha a2 Gamma g2", "Gamma g1 Beta b2", "Gamma g2 Delta d2",
                                      "Beta b1 Alpha a2", "Alpha a1 Delta -"}));
}

// Tells two empty outcomes apart: a PPD without constraints is a success (0) that allocates no
// table, while a missing PPD or a missing list is an error (-50).
TEST(UIConstraintsPPDInitializeArgument, LeavesTheListEmptyWithoutConstraintsOrArguments) {
  PPDFile withoutConstraints = OpenFixturePPD("marked-prefix.ppd");
  ASSERT_TRUE(withoutConstraints);
  PanelList panel;
  EXPECT_EQ(UIConstraintsPPDInitializeArgument(withoutConstraints.get(), &panel.list), 0);
  EXPECT_EQ(panel.list.iNumOfUIConstraints, 0);
  EXPECT_FALSE(panel.list.ppdConstT);

  // The same list is used again after the successful call, so this also shows that the failing
  // call leaves its count at zero.
  EXPECT_EQ(UIConstraintsPPDInitializeArgument(nullptr, &panel.list), -50);
  EXPECT_EQ(panel.list.iNumOfUIConstraints, 0);
  PPDFile ppd = OpenFixturePPD("constraints/selection.ppd");
  ASSERT_TRUE(ppd);
  EXPECT_EQ(UIConstraintsPPDInitializeArgument(ppd.get(), nullptr), -50);
}

// One row of the parameterised test: `keywords` fill the key table in the given order, `selected`
// is the expected result in PPD order. `name` becomes part of the test's name, so it must be
// unique and hold only letters, digits or underscores.
struct SelectionCase {
  const char* name;
  std::vector<std::string> keywords;
  std::vector<std::string> selected;
};

// In the first case "Alpha a2 Gamma g2" matches by its first option and "Gamma g1 Beta b2" by its
// second, while "Gamma g2 Delta d2" names neither and drops out. The second case swaps the
// keywords and expects the same list: key order has no effect, and "Beta b1 Alpha a2", which
// matches both keywords, appears once.
const SelectionCase kSelectionCases[] = {
    {"ByOption1OrOption2",
     {"Alpha", "Beta"},
     {"Alpha a2 Gamma g2", "Gamma g1 Beta b2", "Beta b1 Alpha a2", "Alpha a1 Delta -"}},
    {"OnceThoughBothOptionsAreThePanels",
     {"Beta", "Alpha"},
     {"Alpha a2 Gamma g2", "Gamma g1 Beta b2", "Beta b1 Alpha a2", "Alpha a1 Delta -"}},
    {"ByOption2Only", {"Delta"}, {"Gamma g2 Delta d2", "Alpha a1 Delta -"}},
    {"ExactCase", {"alpha", "BETA"}, {}},
    {"NoConstraintConcernsThePanel", {"Epsilon"}, {}},
    {"EmptyKeyTable", {}, {}},
};

class SelectionTest : public testing::TestWithParam<SelectionCase> {};

// Runs for each case with a fresh PPD and list, so no chain is carried over from one case to the
// next.
TEST_P(SelectionTest, SelectsThePanelsConstraintsInPPDOrder) {
  const SelectionCase& test = GetParam();
  PPDFile ppd = OpenFixturePPD("constraints/selection.ppd");
  ASSERT_TRUE(ppd);
  PanelList panel;
  ASSERT_EQ(UIConstraintsPPDInitializeArgument(ppd.get(), &panel.list), 0);

  std::vector<UIConstraintsKeyTableRow> keyTable = KeyTable(test.keywords);
  // Starts at -1 so that an expected count of 0 proves the call wrote it.
  std::int32_t count = -1;
  UIConstraintRecord* table =
      CreateUIConstrainstPPDListForEveryUserPaneArgument(keyTable.data(), &count, &panel.list);
  ASSERT_NE(table, nullptr);  // a table of zero records is still a table
  EXPECT_EQ(count, static_cast<std::int32_t>(test.selected.size()));
  EXPECT_EQ(Describe(table, count), test.selected);
  ASSERT_TRUE(panel.list.pTopOfLocalCtrl);
  // The returned pointer is the table held by the first chain node. The list owns it: the caller
  // must not free it, and it is valid only until the list's tables are released.
  EXPECT_EQ(panel.list.pTopOfLocalCtrl->table.get(), table);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectionTest, testing::ValuesIn(kSelectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The call gets no row count, so the empty keyword is its only end mark. Were the row after it
// read too, "Alpha" would add "Alpha a2 Gamma g2" and "Beta b1 Alpha a2", giving four records
// instead of two.
TEST(CreateUIConstrainstPPDListForEveryUserPaneArgument, StopsAtTheFirstEmptyKeyword) {
  PPDFile ppd = OpenFixturePPD("constraints/selection.ppd");
  ASSERT_TRUE(ppd);
  PanelList panel;
  ASSERT_EQ(UIConstraintsPPDInitializeArgument(ppd.get(), &panel.list), 0);
  std::vector<UIConstraintsKeyTableRow> keyTable = KeyTable({"Delta", "", "Alpha"});
  std::int32_t count = -1;
  UIConstraintRecord* table =
      CreateUIConstrainstPPDListForEveryUserPaneArgument(keyTable.data(), &count, &panel.list);
  EXPECT_EQ(Describe(table, count),
            (std::vector<std::string>{"Gamma g2 Delta d2", "Alpha a1 Delta -"}));
}

// Calls with the same key table do not share a result: each one allocates its own table and
// appends a node for it, in call order.
TEST(CreateUIConstrainstPPDListForEveryUserPaneArgument, AppendsEveryTableToTheChain) {
  PPDFile ppd = OpenFixturePPD("constraints/selection.ppd");
  ASSERT_TRUE(ppd);
  PanelList panel;
  ASSERT_EQ(UIConstraintsPPDInitializeArgument(ppd.get(), &panel.list), 0);
  std::vector<UIConstraintsKeyTableRow> keyTable = KeyTable({"Delta"});
  std::int32_t counts[3] = {};
  UIConstraintRecord* tables[3] = {};
  for (int i = 0; i < 3; ++i) {
    tables[i] = CreateUIConstrainstPPDListForEveryUserPaneArgument(keyTable.data(), &counts[i],
                                                                   &panel.list);
    ASSERT_NE(tables[i], nullptr);
    EXPECT_EQ(counts[i], 2);
  }
  EXPECT_EQ(panel.list.iNumOfLocalAlloc, 3);

  // Walks the chain from the top, checking that each node's `self` points to the node, that
  // `previous` points to the one before (null for the first), and that the tables come in the
  // order they were created.
  const UIConstraintsListLocalCtrl* node = panel.list.pTopOfLocalCtrl.get();
  const UIConstraintsListLocalCtrl* previous = nullptr;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->self, node);
    EXPECT_EQ(node->previous, previous);
    EXPECT_EQ(node->table.get(), tables[i]);
    previous = node;
    node = node->next.get();
  }
  // The third node must be the last, so the chain's length agrees with iNumOfLocalAlloc.
  EXPECT_EQ(node, nullptr);

  // From here on the pointers in `tables` dangle, since the release frees the tables together with
  // their nodes. It leaves the copied constraints alone; only finalizing drops those and resets
  // their count.
  EXPECT_EQ(ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&panel.list), 0);
  EXPECT_FALSE(panel.list.pTopOfLocalCtrl);
  EXPECT_EQ(panel.list.iNumOfLocalAlloc, 0);
  EXPECT_EQ(panel.list.iNumOfUIConstraints, 5);  // the copy stays until finalized
  EXPECT_EQ(UIConstraintsPPDFinalize(&panel.list), 0);
  EXPECT_FALSE(panel.list.ppdConstT);
  EXPECT_EQ(panel.list.iNumOfUIConstraints, 0);
}

// A failed initialisation still leaves a list that can be selected from. The caller gets a table
// of zero records, not null, and it counts as an allocation that has to be released like the
// others.
TEST(CreateUIConstrainstPPDListForEveryUserPaneArgument, PanelWithoutPPDGetsAnEmptyTable) {
  PanelList panel;
  EXPECT_EQ(UIConstraintsPPDInitializeArgument(nullptr, &panel.list), -50);
  std::vector<UIConstraintsKeyTableRow> keyTable = KeyTable({"Alpha"});
  std::int32_t count = -1;
  UIConstraintRecord* table =
      CreateUIConstrainstPPDListForEveryUserPaneArgument(keyTable.data(), &count, &panel.list);
  EXPECT_NE(table, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(panel.list.iNumOfLocalAlloc, 1);
}

// The three calls answer a null list differently: creating returns null and leaves `count` at 7,
// releasing counts as done (0), and finalizing reports an error (-50).
TEST(UIConstraintsList, MissingListIsReportedAndChangesNothing) {
  std::vector<UIConstraintsKeyTableRow> keyTable = KeyTable({"Alpha"});
  std::int32_t count = 7;
  EXPECT_EQ(CreateUIConstrainstPPDListForEveryUserPaneArgument(keyTable.data(), &count, nullptr),
            nullptr);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(ReleaseUIConstrainstPPDListForEveryUserPaneArgument(nullptr), 0);
  EXPECT_EQ(UIConstraintsPPDFinalize(nullptr), -50);
}

// Writes a PPD whose first 4096 constraints tie Filler choices to each other
// and whose constraints after them name Alpha; deleted with the object.
class ManyConstraintsPPD {
 public:
  explicit ManyConstraintsPPD(int fillers) {
    // The process id keeps test processes running at the same time apart. Within one process every
    // object uses the same path, so only one may exist at a time.
    path_ = std::filesystem::temp_directory_path() /
            ("qv-many-constraints-" + std::to_string(::getpid()) + ".ppd");
    // The stream is local to the constructor, so it is flushed and closed before open() can read
    // the file.
    std::ofstream out(path_);
    out << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*LanguageEncoding: ISOLatin1\n";
    for (const char* option : {"Alpha", "Filler"}) {
      out << "*OpenUI *" << option << ": PickOne\n*Default" << option << ": c1\n";
      out << "*" << option << " c1: \"\"\n*" << option << " c2: \"\"\n*CloseUI: *" << option
          << "\n";
    }
    // Even rounds write "Filler c1" against "Filler c2", odd rounds the reverse. None names Alpha,
    // so these constraints take up positions without ever being selected.
    for (int i = 0; i < fillers; ++i) {
      out << "*UIConstraints: *Filler c" << (i % 2 + 1) << " *Filler c" << (2 - i % 2) << "\n";
    }
    // Alpha is the first option of one constraint and the second of the other, at positions
    // fillers + 1 and fillers + 2.
    out << "*UIConstraints: *Alpha c1 *Filler c2\n*UIConstraints: *Filler c1 *Alpha c2\n";
  }
  ~ManyConstraintsPPD() { std::filesystem::remove(path_); }

  PPDFile open() const { return PPDFile(ppdOpenFile(path_.c_str())); }

 private:
  std::filesystem::path path_;
};

TEST(CreateUIConstrainstPPDListForEveryUserPaneArgument, IgnoresConstraintsAfterThe4096th) {
  struct LimitCase {
    int fillers;
    std::int32_t selected;
  };
  // 4094 fillers put both Alpha constraints at 4095 and 4096; one more filler
  // pushes the second out, two more push both out.
  for (const LimitCase& test : {LimitCase{4094, 2}, LimitCase{4095, 1}, LimitCase{4096, 0}}) {
    SCOPED_TRACE(test.fillers);
    ManyConstraintsPPD file(test.fillers);
    PPDFile ppd = file.open();
    ASSERT_TRUE(ppd);
    PanelList panel;
    ASSERT_EQ(UIConstraintsPPDInitializeArgument(ppd.get(), &panel.list), 0);
    // The copy is not cut off: with 4096 fillers it holds 4098 constraints. The limit applies to
    // the selection alone.
    EXPECT_EQ(panel.list.iNumOfUIConstraints, test.fillers + 2);
    std::vector<UIConstraintsKeyTableRow> keyTable = KeyTable({"Alpha"});
    std::int32_t count = -1;
    CreateUIConstrainstPPDListForEveryUserPaneArgument(keyTable.data(), &count, &panel.list);
    EXPECT_EQ(count, test.selected);
  }
}

// Expects the counts 5 (all constraints of the fixture) and 2 (those that concern Delta), and an
// error line from the call with a null list.
TEST(UIConstraintsList, TracesItsCountsUnderTheOperationsNames) {
  setenv("QV_DEBUG_TRACE", "1", 1);
  qv::SystemLog::shared().setStandardErrorEnabled(false);
  qv::LogCapture capture;
  PPDFile ppd = OpenFixturePPD("constraints/selection.ppd");
  ASSERT_TRUE(ppd);
  {
    // The inner block ends the panel list's life while tracing is still on and the capture is
    // listening, before the settings are restored and the log is checked.
    PanelList panel;
    UIConstraintsPPDInitializeArgument(ppd.get(), &panel.list);
    std::vector<UIConstraintsKeyTableRow> keyTable = KeyTable({"Delta"});
    std::int32_t count = 0;
    CreateUIConstrainstPPDListForEveryUserPaneArgument(keyTable.data(), &count, &panel.list);
    UIConstraintsPPDFinalize(nullptr);
  }
  // The variable and the log switch belong to the whole process, so they are put back for the
  // tests that follow.
  unsetenv("QV_DEBUG_TRACE");
  qv::SystemLog::shared().setStandardErrorEnabled(true);

  EXPECT_TRUE(
      capture.contains("UIConstraintsPPDInitializeArgument() debug: iNumOfUIConstraints = 5"));
  EXPECT_TRUE(capture.contains(
      "CreateUIConstrainstPPDListForEveryUserPaneArgument() debug: iCstLocalCounts = 2"));
  EXPECT_TRUE(capture.contains("UIConstraintsPPDFinalize() error: Invalid Parameter"));
}

}  // namespace
