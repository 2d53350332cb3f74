// The pop-up button on a GtkComboBoxText. Its items live in a list store with
// a column for each item's enabled flag, tied to the menu's cell, so that a
// disabled item is grayed and cannot be chosen in the real menu.
//
// A combo box's menu has a row widget for each item, and every one of them
// hears of every change to the model: a change costs time linear in the
// menu's length, and a menu filled (or its items enabled) one item at a time
// while the model is attached takes quadratic time (a PPD's option may have
// tens of thousands of choices). The store is therefore taken off the combo
// box while items are added, cleared or changed and put back once, before
// GTK next draws or as soon as the user chooses: filling a menu is linear.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "pdeframework/controls/gtk/gtk-widget-link.h"
#include "pdeframework/controls/pop-up-button.h"

namespace qv {

class GtkPopUpButton final : public PopUpButton, public GtkWidgetLink {
 public:
  // Takes the items GtkBuilder put into `combo`.
  GtkPopUpButton(std::string name, GtkComboBoxText* combo);
  ~GtkPopUpButton() override;

  void setEnabled(bool enabled) override;
  void setHidden(bool hidden) override;

  void removeAllItems() override;
  void addItemWithTitle(std::string title) override;
  int numberOfItems() const override { return static_cast<int>(items_.size()); }
  MenuItem* itemAtIndex(int index) const override;
  int indexOfItemWithRepresentedObject(std::string_view object) const override;
  void selectItemAtIndex(int index) override;
  int indexOfSelectedItem() const override;
  std::optional<std::string> titleOfSelectedItem() const override;
  void setAutoenablesItems(bool autoenables) override;
  bool autoenablesItems() const override { return autoenables_; }
  void itemDidChange(const MenuItem& item) override;

  std::string stringValue() const override { return titleOfSelectedItem().value_or(""); }
  void setStringValue(std::string_view title) override;
  int intValue() const override { return indexOfSelectedItem(); }
  void setIntValue(int value) override { selectItemAtIndex(value); }

  // The user picks an item in the menu: the combo box's selection changes
  // and its "changed" signal sends the action (choosing the item already
  // chosen sends it too).
  UserActionResult userSelectItem(int index) override;

 private:
  static void OnChanged(GtkComboBox* combo, gpointer self);
  static gboolean OnAttach(gpointer self);
  void showItem(int index);
  // Takes the store off the combo box until attach; the selection is kept in
  // detachedSelection_ meanwhile.
  void detach();
  // Puts the store back with the selection made meanwhile.
  void attach();

  GtkComboBox* combo() const { return GTK_COMBO_BOX(widget()); }

  GObjectRef<GtkListStore> store_;
  std::vector<std::unique_ptr<MenuItem>> items_;
  std::unordered_map<const MenuItem*, int> indexOf_;  // each item's index in items_
  bool attached_ = true;                              // the store is the combo box's model
  int detachedSelection_ = -1;  // the selection while the store is off the combo box
  guint attachSource_ = 0;      // the idle source that puts the store back
  bool autoenables_ = true;
  int quiet_ = 0;  // above 0 while the program, not the user, changes the selection
};

}  // namespace qv
