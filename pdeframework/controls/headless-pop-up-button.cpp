// The headless pop-up button.

#include "pdeframework/controls/headless-pop-up-button.h"

namespace qv {

// Removes every item; nothing is selected after.
void HeadlessPopUpButton::removeAllItems() {
  items_.clear();
  selected_ = -1;
}

// Appends an item; the first item of an empty pop-up becomes selected.
void HeadlessPopUpButton::addItemWithTitle(std::string title) {
  items_.push_back(std::make_unique<MenuItem>(this, std::move(title)));
  if (items_.size() == 1) {
    selected_ = 0;
  }
}

// The item at an index, or null.
MenuItem* HeadlessPopUpButton::itemAtIndex(int index) const {
  if (index < 0 || index >= numberOfItems()) {
    return nullptr;
  }
  return items_[static_cast<std::size_t>(index)].get();
}

// The first item representing a string, or -1.
int HeadlessPopUpButton::indexOfItemWithRepresentedObject(std::string_view object) const {
  for (int i = 0; i < numberOfItems(); ++i) {
    const auto& represented = items_[static_cast<std::size_t>(i)]->representedObject();
    if (represented && *represented == object) {
      return i;
    }
  }
  return -1;
}

// Selects an item, or nothing with -1.
void HeadlessPopUpButton::selectItemAtIndex(int index) {
  if (index == -1 || (index >= 0 && index < numberOfItems())) {
    selected_ = index;
  }
}

// The selected title, or none.
std::optional<std::string> HeadlessPopUpButton::titleOfSelectedItem() const {
  const MenuItem* item = itemAtIndex(selected_);
  if (item == nullptr) {
    return std::nullopt;
  }
  return item->title();
}

// Selects the first item with a title.
void HeadlessPopUpButton::setStringValue(std::string_view title) {
  for (int i = 0; i < numberOfItems(); ++i) {
    if (items_[static_cast<std::size_t>(i)]->title() == title) {
      selected_ = i;
      return;
    }
  }
}

// The user's choice of an item.
UserActionResult HeadlessPopUpButton::userSelectItem(int index) {
  if (const UserActionResult can = UserCanAct(*this); can != UserActionResult::Done) {
    return can;
  }
  const MenuItem* item = itemAtIndex(index);
  if (item == nullptr) {
    return UserActionResult::IgnoredNoSuchItem;
  }
  if (!item->isEnabled()) {
    return UserActionResult::IgnoredItemDisabled;
  }
  selected_ = index;
  sendAction();
  return UserActionResult::Done;
}

}  // namespace qv
