// Constraints updates on a headless panel: which items and controls are
// disabled, where forbidden choices move, what reaches the ticket, and the
// order rules that decide it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pdeframework/constraints/ui-constraints.h"
#include "pdeframework/context/system-log.h"
#include "pdeframework/table/control-table.h"
#include "test-panel.h"

namespace {

using qvtest::TestPanel;
using Lines = std::vector<std::string>;
using Entries = std::vector<std::pair<std::string, std::string>>;

// The panel after an update in which nothing applies: every control as the
// defaults show it, and G, whose option has one choice, disabled with its label.
const Lines kUntouched = {"A on a1 ++", "A: black", "B on b1 +++",   "B: black",
                          "E on e1 ++", "E: black", "F on f1 ++",    "F: black",
                          "G off g1 +", "G: gray",  "H on unchecked"};

// kUntouched with some lines replaced: each override replaces the line of the
// same control ("B ...") or label ("B: ...").
Lines With(const Lines& overrides) {
  Lines lines = kUntouched;
  for (const std::string& line : overrides) {
    const std::size_t end = line.find_first_of(": ");
    const std::string prefix = line.substr(0, end + 1);
    for (std::string& candidate : lines) {
      if (candidate.compare(0, prefix.size(), prefix) == 0) {
        candidate = line;
      }
    }
  }
  return lines;
}

struct Paper {
  const char* name;
  double width;
  double length;
};

struct UpdateCase {
  const char* name;
  const char* fixture;
  Entries ticket;              // the model dictionary before the update
  Entries shown;               // choices shown other than the ticket's
  std::optional<Paper> paper;  // the document's paper
  Lines controls;              // overrides of kUntouched after the update
  std::map<std::string, std::optional<std::string>> ticketAfter;
};

const UpdateCase kUpdateCases[] = {
    // (C c1 B b1), (D d1 B b3), (A a1 B b2)
    {"ForbiddenChoiceMovesToFirstItem",
     "moves.ppd",
     {{"A", "a1"}, {"B", "b2"}, {"C", "c2"}, {"D", "d2"}},
     {},
     std::nullopt,
     {"B on b1 +-+"},
     {{"B", "b1"}}},
    {"FirstItemDisabledEarlierMovesToThird",
     "moves.ppd",
     {{"A", "a1"}, {"B", "b2"}, {"C", "c1"}, {"D", "d2"}},
     {},
     std::nullopt,
     {"B off b3 --+", "B: gray"},  // one usable item left
     {{"B", "b3"}}},
    {"NoItemLeftSelectsFirstAndDisables",
     "moves.ppd",
     {{"A", "a1"}, {"B", "b2"}, {"C", "c1"}, {"D", "d1"}},
     {},
     std::nullopt,
     {"B off b1 ---", "B: gray"},
     {{"B", "b1"}}},
    {"ChoiceNotInTicketStaysShown",
     "moves.ppd",
     {{"A", "a1"}},
     {{"B", "b2"}},
     std::nullopt,
     {"B on b2 +-+"},
     {{"B", std::nullopt}}},
    {"ConstraintThatDoesNotApply",
     "moves.ppd",
     {{"A", "a2"}, {"B", "b2"}},
     {},
     std::nullopt,
     {"A on a2 ++", "B on b2 +++"},
     {{"B", "b2"}}},
    {"OptionWithoutTicketValueUsesPPDChoice",
     "moves.ppd",
     {{"B", "b2"}},  // A is the PPD's default a1
     {},
     std::nullopt,
     {"B on b1 +-+"},
     {{"B", "b1"}}},

    // (A a2 E), (A a1 F f2), (A a1 H True), (A a2 H False)
    {"NoChoice2DisablesWholeControl",
     "whole-control.ppd",
     {{"A", "a2"}, {"E", "e2"}, {"H", "True"}},
     {},
     std::nullopt,
     {"A on a2 ++", "E off e2 ++", "E: gray", "H off checked"},
     {{"E", "e2"}, {"H", "True"}}},
    {"SingleUsableItemDisablesPopUp",
     "whole-control.ppd",
     {{"A", "a1"}, {"F", "f1"}, {"H", "False"}},
     {},
     std::nullopt,
     {"F off f1 +-", "F: gray", "H off unchecked"},
     {{"F", "f1"}, {"H", "False"}}},
    {"CheckBoxHoldingForbiddenTrueTurnsOff",
     "whole-control.ppd",
     {{"A", "a1"}, {"H", "True"}},
     {},
     std::nullopt,
     {"F off f1 +-", "F: gray", "H off unchecked"},
     {{"H", "False"}}},
    {"CheckBoxHoldingForbiddenFalseTurnsOn",
     "whole-control.ppd",
     {{"A", "a2"}, {"H", "False"}},
     {},
     std::nullopt,
     {"A on a2 ++", "E off e1 ++", "E: gray", "H off checked"},
     {{"H", "True"}}},

    // (A a1 B b2), (B b2 A a1)
    {"MutualPairSeesTheMove",
     "mutual.ppd",
     {{"A", "a1"}, {"B", "b2"}},
     {},
     std::nullopt,
     {"B on b1 +-+"},
     {{"A", "a1"}, {"B", "b1"}}},
    // (B b3 A a2), (A a1 B b2), (B b2 A a1): B's value b2 is cached first.
    {"MutualPairWithCachedValue",
     "mutual-cached.ppd",
     {{"A", "a1"}, {"B", "b2"}},
     {},
     std::nullopt,
     {"A off a2 -+", "A: gray", "B on b1 +-+"},
     {{"A", "a2"}, {"B", "b1"}}},

    // (PageSize A4 B b3)
    {"PageSizeFromDocumentPaper",
     "page-size.ppd",
     {{"B", "b3"}},
     {},
     Paper{"iso-a4", 595, 842},
     {"B on b1 ++-"},
     {{"B", "b1"}, {"PageSize", std::nullopt}}},
    {"OtherDocumentPaper",
     "page-size.ppd",
     {{"B", "b3"}},
     {},
     Paper{"na-letter", 612, 792},
     {"B on b3 +++"},
     {{"B", "b3"}}},
    {"PageSizeInTicketWins",
     "page-size.ppd",
     {{"B", "b3"}, {"PageSize", "Letter"}},
     {},
     Paper{"iso-a4", 595, 842},
     {"B on b3 +++"},
     {{"B", "b3"}}},

    // Constraints between C and D only: the panel's local table is empty.
    {"EmptyLocalTable", "unrelated.ppd", {{"C", "c1"}, {"D", "d1"}}, {}, std::nullopt, {}, {}},
};

class UpdateTest : public testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateTest, DisablesMovesAndWritesAsTheConstraintsSay) {
  const UpdateCase& test = GetParam();
  TestPanel panel(std::string("constraints/") + test.fixture);
  ASSERT_TRUE(panel.ppd());
  for (const auto& [key, value] : test.ticket) {
    panel.setTicket(key, value);
  }
  panel.showTicket();
  for (const auto& [key, value] : test.shown) {
    panel.show(key, value);
  }
  if (test.paper) {
    panel.dialog().host.document() =
        qv::PageFormat(qv::Paper{test.paper->name}, kPMPortrait,
                       PMRect{0, 0, test.paper->length, test.paper->width});
  }

  panel.update();

  EXPECT_EQ(panel.controls(), With(test.controls));
  for (const auto& [key, value] : test.ticketAfter) {
    EXPECT_EQ(panel.ticket(key), value) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateTest, testing::ValuesIn(kUpdateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The matching pass takes the caller's value cache and hands it back with the
// values it found in front.
TEST(UpdateUIConstraintsPPDImplementArgument, UsesAndExtendsTheCallersValueCache) {
  TestPanel panel("constraints/mutual.ppd");  // (A a1 B b2), (B b2 A a1)
  panel.setTicket("A", "a1");
  panel.setTicket("B", "b2");
  panel.showTicket();
  UIConstraintsValueCache cache;
  cache.pairs.push_back({"B", "b2"});
  EXPECT_EQ(UpdateUIConstraintsPPDImplementArgument(
                panel.localTable(), panel.localCount(), panel.keyTable().data(),
                static_cast<std::int32_t>(panel.keyTable().size() - 1), panel.table(),
                panel.dialog().qvSession(), &cache),
            0);

  // B moved to b1, yet the second constraint saw the cached b2 and moved A.
  EXPECT_EQ(panel.ticket("B"), "b1");
  EXPECT_EQ(panel.ticket("A"), "a2");
  ASSERT_EQ(cache.pairs.size(), 2u);
  EXPECT_EQ(cache.pairs.back().keyword, "A");  // the front
  EXPECT_EQ(cache.pairs.back().value, "a1");
}

TEST(UpdateUIConstraintsPPDArgument, SecondUpdateStartsFromAnEnabledPanel) {
  TestPanel panel("constraints/moves.ppd");
  panel.setTicket("A", "a1");
  panel.setTicket("C", "c1");
  panel.showTicket();
  panel.show("B", "b3");

  panel.update();
  const Lines first = panel.controls();
  EXPECT_EQ(first, With({"B off b3 --+", "B: gray"}));
  panel.update();
  EXPECT_EQ(panel.controls(), first);

  // Once A no longer forbids b2, b2 is usable again.
  panel.setTicket("A", "a2");
  panel.show("A", "a2");
  panel.update();
  EXPECT_EQ(panel.controls(), With({"A on a2 ++", "B on b3 -++"}));
}

TEST(UpdateUIConstraintsPPDArgument, MediaOptionThePPDDoesNotMarkIsSkipped) {
  TestPanel panel("constraints/page-size.ppd", /*withPPD=*/true, /*markDefaults=*/false);
  ASSERT_EQ(ppdFindMarkedChoice(panel.ppd(), "PageSize"), nullptr);
  panel.setTicket("B", "b3");
  panel.showTicket();
  panel.dialog().host.document() =
      qv::PageFormat(qv::Paper{"iso-a4"}, kPMPortrait, PMRect{0, 0, 842, 595});
  panel.update();
  EXPECT_EQ(panel.controls(), With({"B on b3 +++"}));
}

TEST(UpdateUIConstraintsPPDArgument, PanelCreatedWithoutPPDAppliesOnlyTheControlRules) {
  TestPanel panel("constraints/moves.ppd", /*withPPD=*/false);
  EXPECT_NE(panel.localTable(), nullptr);
  EXPECT_EQ(panel.localCount(), 0);
  panel.show("A", "a1");
  panel.show("B", "b2");
  panel.update();
  EXPECT_EQ(panel.controls(), With({"B on b2 +++"}));
}

TEST(UpdateUIConstraintsPPDArgument, DialogWithoutPPDMatchesNothing) {
  TestPanel panel("constraints/moves.ppd");
  ASSERT_EQ(panel.localCount(), 3);
  panel.setTicket("A", "a1");
  panel.setTicket("B", "b2");
  panel.showTicket();
  panel.dialog().host.setPPD(nullptr);
  panel.update();
  EXPECT_EQ(panel.controls(), With({"B on b2 +++"}));
  EXPECT_EQ(panel.ticket("B"), "b2");
}

// A record of a kind without choices and a choice2 the option lacks, given to
// the disabling operation directly.
TEST(UIConstraintsPPDDisableSingleControlOrItemArgument, KindsAndChoicesItCannotUse) {
  TestPanel panel("constraints/whole-control.ppd");
  panel.showTicket();
  const UIConstraintRecord unknownChoice = {"A", "a1", "F", "f9"};
  const UIConstraintRecord unknownCheckBoxChoice = {"A", "a1", "H", "Maybe"};
  const UIConstraintRecord anyChoice = {"A", "a1", "B", "b2"};
  UIConstraintsPPDDisableSingleControlOrItemArgument(PDEControlDataGetByID(panel.table(), 205),
                                                     panel.ppd(), &unknownChoice,
                                                     panel.dialog().qvSession());
  UIConstraintsPPDDisableSingleControlOrItemArgument(PDEControlDataGetByID(panel.table(), 207),
                                                     panel.ppd(), &unknownCheckBoxChoice,
                                                     panel.dialog().qvSession());
  UIConstraintsPPDDisableSingleControlOrItemArgument(PDEControlDataGetByID(panel.table(), 251),
                                                     panel.ppd(), &anyChoice,
                                                     panel.dialog().qvSession());
  UIConstraintsPPDDisableSingleControlOrItemArgument(nullptr, panel.ppd(), &anyChoice,
                                                     panel.dialog().qvSession());
  Lines expected = With({"B: gray", "G on g1 +", "G: black", "H off unchecked"});
  EXPECT_EQ(panel.controls(), expected);
}

// Related lists: only the rows the panel counts are searched, and only the
// first 16 ids of a list are read.
TEST(UIConstraintsPPDDisableRelatedControl, FollowsTheCountedRowsAndSixteenIds) {
  TestPanel panel("constraints/moves.ppd");
  panel.showTicket();
  std::int32_t ids[17];
  std::fill(std::begin(ids), std::end(ids), 999);
  ids[0] = 250;
  ids[15] = 251;
  ids[16] = 254;
  const UIConstraintsRelatedControls related = {17, ids};
  std::vector<UIConstraintsKeyTableRow> keyTable = panel.keyTable();
  keyTable[0].related = &related;
  PDEControlData* popUpA = PDEControlDataGetByID(panel.table(), 200);
  PDEControlDataSetEnabled(popUpA, false);

  UIConstraintsPPDDisableRelatedControl(panel.table(), popUpA, keyTable.data(), 0);
  EXPECT_EQ(panel.controls(), With({"A off a1 ++", "G on g1 +", "G: black"}));

  setenv("QV_DEBUG_TRACE", "1", 1);
  qv::SystemLog::shared().setStandardErrorEnabled(false);
  qv::LogCapture capture;
  UIConstraintsPPDDisableRelatedControl(panel.table(), popUpA, keyTable.data(), 1);
  UIConstraintsPPDDisableRelatedControl(panel.table(), nullptr, keyTable.data(), 1);
  unsetenv("QV_DEBUG_TRACE");
  qv::SystemLog::shared().setStandardErrorEnabled(true);

  EXPECT_EQ(panel.controls(), With({"A off a1 ++", "A: gray", "B: gray", "G on g1 +", "G: black"}));
  EXPECT_TRUE(capture.contains(
      "UIConstraintsPPDDisableRelatedControl() debug: related control table count=17"));
  EXPECT_TRUE(
      capture.contains("UIConstraintsPPDDisableRelatedControl() debug: related control cid=251"));
  EXPECT_FALSE(
      capture.contains("UIConstraintsPPDDisableRelatedControl() debug: related control cid=254"));
  EXPECT_TRUE(capture.contains("UIConstraintsPPDDisableRelatedControl() debug: control is NULL."));
}

TEST(UpdateUIConstraintsPPDArgument, TracesWhatItMatches) {
  TestPanel panel("constraints/whole-control.ppd");
  panel.setTicket("A", "a2");
  panel.showTicket();
  setenv("QV_DEBUG_TRACE", "1", 1);
  qv::SystemLog::shared().setStandardErrorEnabled(false);
  qv::LogCapture capture;
  panel.update();
  unsetenv("QV_DEBUG_TRACE");
  qv::SystemLog::shared().setStandardErrorEnabled(true);

  for (const char* line : {
           "UpdateUIConstraintsPPDArgument() start",
           "UpdateUIConstraintsPPDImplementArgument() debug: iCstCount =4 ",
           "UpdateUIConstraintsPPDImplementArgument() debug: Constraints [A]:[a2] vs [E]:[]",
           "UIConstraintsPPDDisableSingleControlOrItemArgument() debug: No choice2 (CST ALL)",
           "UpdateUIConstraintsPPDImplementArgument() debug: Constraints [A]:[a2] vs [H]:[False]",
           "UIConstraintsPPDDisableRelatedControl() debug: Base control is enable.",
           "UIConstraintsPPDDisableRelatedControl() debug: no related controls.",
           "UIConstraintsPPDDisableRelatedControl() debug: related control cid=254",
           "UpdateUIConstraintsPPDArgument() end",
       }) {
    EXPECT_TRUE(capture.contains(line)) << line;
  }
  EXPECT_FALSE(capture.contains(
      "UpdateUIConstraintsPPDImplementArgument() debug: Constraints [A]:[a1] vs [F]:[f2]"));
}

}  // namespace
