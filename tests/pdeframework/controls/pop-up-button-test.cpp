// The headless pop-up button against the widget behaviour the framework relies on.

#include "pdeframework/controls/headless-pop-up-button.h"

#include <gtest/gtest.h>

#include "pdeframework/controls/view.h"

namespace qv {
namespace {

// A pop-up with the items A, B, A (titles) representing a, b, a2.
std::unique_ptr<HeadlessPopUpButton> ThreeItems() {
  auto popUp = std::make_unique<HeadlessPopUpButton>("waitModePopUp");
  const char* objects[] = {"a", "b", "a2"};
  const char* titles[] = {"A", "B", "A"};
  // Adding appends even when the title is already there, so the item just added is the one at
  // index i. The second "A" becomes item 2 with the object "a2", and item 0 keeps "a".
  for (int i = 0; i < 3; ++i) {
    popUp->addItemWithTitle(titles[i]);
    popUp->itemAtIndex(i)->setRepresentedObject(objects[i]);
  }
  return popUp;
}

TEST(PopUpButtonTest, ItemsAreAppendedInCallOrderAndAllCounted) {
  auto popUp = ThreeItems();
  EXPECT_EQ(popUp->numberOfItems(), 3);
  EXPECT_EQ(popUp->itemAtIndex(2)->title(), "A");
  // For three items the valid indexes are 0 to 2. The first index past the end and -1 both give
  // null, so callers can test the result instead of checking the range first.
  EXPECT_EQ(popUp->itemAtIndex(3), nullptr);
  EXPECT_EQ(popUp->itemAtIndex(-1), nullptr);
  EXPECT_EQ(popUp->indexOfItemWithRepresentedObject("b"), 1);
  EXPECT_EQ(popUp->indexOfItemWithRepresentedObject("z"), -1);
  EXPECT_EQ(*popUp->itemAtIndex(2)->representedObject(), "a2");

  popUp->removeAllItems();
  EXPECT_EQ(popUp->numberOfItems(), 0);
  // With no items left the selection is -1, and the title is absent rather than an empty string.
  EXPECT_EQ(popUp->indexOfSelectedItem(), -1);
  EXPECT_EQ(popUp->titleOfSelectedItem(), std::nullopt);
}

TEST(PopUpButtonTest, Selection) {
  auto popUp = ThreeItems();
  EXPECT_EQ(popUp->indexOfSelectedItem(), 0);  // the first item added is selected
  struct Case {
    int select;
    int expected;
  };
  // The cases run in order on one pop-up, so each result depends on the one before. 5 is past the
  // end and -2 is below the range, so both leave item 2 selected, while -1 is a valid request that
  // clears the selection.
  const Case cases[] = {{2, 2}, {5, 2}, {-2, 2}, {1, 1}, {-1, -1}, {0, 0}};
  for (const Case& c : cases) {
    popUp->selectItemAtIndex(c.select);
    EXPECT_EQ(popUp->indexOfSelectedItem(), c.expected) << "select " << c.select;
    EXPECT_EQ(popUp->intValue(), c.expected);
  }
  popUp->selectItemAtIndex(-1);
  EXPECT_EQ(popUp->titleOfSelectedItem(), std::nullopt);
  // The integer value is the index of the selected item, so setting 1 selects "B".
  popUp->setIntValue(1);
  EXPECT_EQ(popUp->titleOfSelectedItem(), "B");
}

TEST(PopUpButtonTest, ItemEnablingNeedsAutoEnablingOff) {
  auto popUp = ThreeItems();
  popUp->itemAtIndex(1)->setEnabled(false);
  EXPECT_TRUE(popUp->itemAtIndex(1)->isEnabled());  // the pop-up enables its items itself

  popUp->setAutoenablesItems(false);
  EXPECT_FALSE(popUp->itemAtIndex(1)->isEnabled());  // the flag last set holds
  popUp->itemAtIndex(1)->setEnabled(true);
  EXPECT_TRUE(popUp->itemAtIndex(1)->isEnabled());
}

TEST(PopUpButtonTest, UserChoosesOnlyWhatIsOffered) {
  auto popUp = ThreeItems();
  // While the pop-up enables its items itself, item 2 would count as enabled and the "disabled
  // item" case could not occur.
  popUp->setAutoenablesItems(false);
  popUp->itemAtIndex(2)->setEnabled(false);
  int actions = 0;
  popUp->setAction([&](Control& sender) {
    EXPECT_EQ(&sender, popUp.get());
    ++actions;
  });

  // Programmatic selection sends no action, even of a disabled item.
  popUp->selectItemAtIndex(2);
  EXPECT_EQ(actions, 0);

  struct Case {
    const char* name;
    bool enabled;
    int index;
    UserActionResult result;
    int selectedAfter;
  };
  // The cases share one pop-up that starts with item 2 selected. The first moves the selection to
  // 1 and the later ones must leave it there. Choosing item 1 again still counts as a choice, so
  // the action count ends at 2.
  const Case cases[] = {
      {"enabled item", true, 1, UserActionResult::Done, 1},
      {"same item again", true, 1, UserActionResult::Done, 1},
      {"disabled item", true, 2, UserActionResult::IgnoredItemDisabled, 1},
      {"no such item", true, 7, UserActionResult::IgnoredNoSuchItem, 1},
      {"disabled pop-up", false, 0, UserActionResult::IgnoredDisabled, 1},
  };
  int expectedActions = 0;
  for (const Case& c : cases) {
    popUp->setEnabled(c.enabled);
    EXPECT_EQ(popUp->userSelectItem(c.index), c.result) << c.name;
    EXPECT_EQ(popUp->indexOfSelectedItem(), c.selectedAfter) << c.name;
    expectedActions += c.result == UserActionResult::Done ? 1 : 0;
    EXPECT_EQ(actions, expectedActions) << c.name;
  }
}

TEST(PopUpButtonTest, HiddenViewHidesItsControls) {
  View view("pdeView");
  // The view takes over the pop-up and hands back a plain pointer to it, which is good only while
  // the view lives. The cast holds because ThreeItems makes exactly this class.
  auto* popUp = static_cast<HeadlessPopUpButton*>(view.addSubview(ThreeItems()));
  view.setHidden(true);
  // isHidden tells only the control's own flag, while isShown also takes in the view around it.
  // The user's choice is judged by the second.
  EXPECT_FALSE(popUp->isHidden());
  EXPECT_FALSE(popUp->isShown());
  EXPECT_EQ(popUp->userSelectItem(1), UserActionResult::IgnoredHidden);
  view.setHidden(false);
  EXPECT_EQ(popUp->userSelectItem(1), UserActionResult::Done);
  EXPECT_EQ(view.controlNamed("waitModePopUp"), popUp);
  EXPECT_EQ(view.controlNamed(""), nullptr);
}

}  // namespace
}  // namespace qv
