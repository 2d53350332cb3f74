// Pop-up buttons and their items.
#pragma once

#include <optional>
#include <string>

#include "pdeframework/controls/control.h"
#include "pdeframework/controls/user-action.h"

namespace qv {

class PopUpButton;

// One item of a pop-up button: a title, a represented string (the PPD choice
// keyword) and an enabled flag.
class MenuItem {
 public:
  MenuItem(PopUpButton* owner, std::string title) : owner_(owner), title_(std::move(title)) {}

  const std::string& title() const { return title_; }
  void setTitle(std::string title);

  const std::optional<std::string>& representedObject() const { return representedObject_; }
  void setRepresentedObject(std::optional<std::string> object);

  // With auto-enabling on (the pop-up's default) every item is enabled; with it
  // off, an item keeps the flag last set on it. A disabled item cannot be chosen.
  bool isEnabled() const;
  void setEnabled(bool enabled);

 private:
  PopUpButton* owner_;
  std::string title_;
  std::optional<std::string> representedObject_;
  bool enabled_ = true;
};

// A pop-up button. Indexes are zero-based; -1 means no item.
// Its intValue is the selected index, its stringValue the selected title.
class PopUpButton : public Control {
 public:
  using Control::Control;
  ControlKind kind() const override { return ControlKind::PopUpButton; }

  virtual void removeAllItems() = 0;
  // Appends an item in call order (a title already present is added again).
  // Adding the first item to an empty pop-up selects it.
  virtual void addItemWithTitle(std::string title) = 0;
  virtual int numberOfItems() const = 0;
  // The item at an index; null when out of range.
  virtual MenuItem* itemAtIndex(int index) const = 0;
  // The first item whose represented string equals `object`; -1 when none.
  virtual int indexOfItemWithRepresentedObject(std::string_view object) const = 0;
  // Selects an item (whether enabled or not); -1 selects nothing; another
  // index out of range changes nothing.
  virtual void selectItemAtIndex(int index) = 0;
  virtual int indexOfSelectedItem() const = 0;
  // The selected item's title; none when nothing is selected.
  virtual std::optional<std::string> titleOfSelectedItem() const = 0;

  virtual void setAutoenablesItems(bool autoenables) = 0;
  virtual bool autoenablesItems() const = 0;

  // The user picks the item at `index`: selected, then the action is sent
  // (also when it was already selected). Ignored on a disabled or hidden
  // pop-up, a missing item or a disabled item.
  virtual UserActionResult userSelectItem(int index) = 0;

  // Told after an item's title, represented string or enabled flag changed,
  // so that a widget showing the items can show the change.
  virtual void itemDidChange(const MenuItem& /*item*/) {}
};

}  // namespace qv
