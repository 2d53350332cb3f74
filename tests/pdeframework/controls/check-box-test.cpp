// The headless check box: states, int value and the user's click.

#include "pdeframework/controls/headless-check-box.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Drives a check box without a display, first from the program and then as a user would. Program
// changes only set the state, while a user's click moves it on and sends the action, unless the
// box is disabled or hidden.
TEST(CheckBoxTest, IntValueEqualsState) {
  HeadlessCheckBox box("qvcollateCheckBox");
  struct Case {
    int set;
    int state;
  };
  // Only the sign counts: 2 is stored as 1 and -7 as -1.
  const Case cases[] = {{1, 1}, {0, 0}, {-1, -1}, {2, 1}, {-7, -1}};
  for (const Case& c : cases) {
    box.setState(c.set);
    EXPECT_EQ(box.state(), c.state) << c.set;
    EXPECT_EQ(box.intValue(), c.state) << c.set;
    box.setIntValue(c.set);
    EXPECT_EQ(box.state(), c.state) << c.set;
  }
  box.setTitle("Collate");
  EXPECT_EQ(box.title(), "Collate");
}

TEST(CheckBoxTest, UserClicksCycleAndSendTheAction) {
  HeadlessCheckBox box;
  std::vector<int> seen;
  box.setAction([&](Control& sender) { seen.push_back(sender.intValue()); });

  box.setState(NSMixedState);
  EXPECT_EQ(box.userClick(), UserActionResult::Done);            // mixed -> on
  EXPECT_EQ(box.userClick(), UserActionResult::Done);            // on -> off
  EXPECT_EQ(box.userSetChecked(false), UserActionResult::Done);  // already off: no click
  // Two clicks from mixed send 1 and then 0; the third request finds the box already off and adds
  // nothing.
  EXPECT_EQ(seen, (std::vector<int>{1, 0}));

  box.setEnabled(false);
  EXPECT_EQ(box.userClick(), UserActionResult::IgnoredDisabled);
  EXPECT_EQ(box.userSetChecked(false), UserActionResult::IgnoredDisabled);
  EXPECT_EQ(box.state(), NSOffState);
  // Enabled again first, so that hiding alone accounts for the refusal.
  box.setEnabled(true);
  box.setHidden(true);
  EXPECT_EQ(box.userSetChecked(true), UserActionResult::IgnoredHidden);
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace qv
