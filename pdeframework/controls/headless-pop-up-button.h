// The headless pop-up button: the state of the pop-up and the user's choice.
#pragma once

#include <memory>
#include <vector>

#include "pdeframework/controls/pop-up-button.h"
#include "pdeframework/controls/user-action.h"

namespace qv {

class HeadlessPopUpButton final : public PopUpButton {
 public:
  using PopUpButton::PopUpButton;

  void removeAllItems() override;
  void addItemWithTitle(std::string title) override;
  int numberOfItems() const override { return static_cast<int>(items_.size()); }
  MenuItem* itemAtIndex(int index) const override;
  int indexOfItemWithRepresentedObject(std::string_view object) const override;
  void selectItemAtIndex(int index) override;
  int indexOfSelectedItem() const override { return selected_; }
  std::optional<std::string> titleOfSelectedItem() const override;
  void setAutoenablesItems(bool autoenables) override { autoenables_ = autoenables; }
  bool autoenablesItems() const override { return autoenables_; }

  std::string stringValue() const override { return titleOfSelectedItem().value_or(""); }
  // Selects the first item with that title; no such item changes nothing.
  void setStringValue(std::string_view title) override;
  int intValue() const override { return selected_; }
  void setIntValue(int value) override { selectItemAtIndex(value); }

  UserActionResult userSelectItem(int index) override;

 private:
  std::vector<std::unique_ptr<MenuItem>> items_;
  int selected_ = -1;
  bool autoenables_ = true;
};

}  // namespace qv
