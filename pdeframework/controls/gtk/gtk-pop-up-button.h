// The pop-up button on a GtkDropDown over a GtkStringList of the titles. The
// drop-down's list view makes row widgets only for the rows it shows, so a
// menu of tens of thousands of items (a PPD's option may have that many
// choices) opens as fast as a short one; a GtkComboBox, by contrast, builds a
// menu widget for every item at once, in more than linear time.
//
// The items live in our own vector; the string list is rewritten from it in
// one splice after a batch of changes (before GTK next draws, or as soon as
// the user chooses), so filling a menu, or enabling its items one by one, is
// linear. Every row reads its item's enabled flag when it is shown: a
// disabled item is grayed and can be neither selected nor activated in the
// real menu.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pdeframework/controls/gtk/gtk-widget-link.h"
#include "pdeframework/controls/pop-up-button.h"

namespace qv {

class GtkPopUpButton final : public PopUpButton, public GtkWidgetLink {
 public:
  // `items` (each one's represented string and title) and `selected` are the
  // ones the interface file gave; the drop-down comes without a model.
  GtkPopUpButton(std::string name, GtkDropDown* dropDown,
                 const std::vector<std::pair<std::optional<std::string>, std::string>>& items,
                 int selected);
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

  // The user picks an item in the menu: the drop-down's selection changes
  // and its notification sends the action (choosing the item already chosen
  // sends it too).
  UserActionResult userSelectItem(int index) override;

 private:
  static void OnSelected(GObject* dropDown, GParamSpec* property, gpointer self);
  static gboolean OnSync(gpointer self);
  static void OnSetUpRow(GtkSignalListItemFactory* factory, GtkListItem* row, gpointer self);
  static void OnBindRow(GtkSignalListItemFactory* factory, GtkListItem* row, gpointer self);

  // Marks the string list stale; it is rewritten before GTK next draws.
  void markStale();
  // Rewrites the string list from the items, keeping the selection.
  void sync();
  // Puts the drop-down's selection on `index` without sending the action.
  void showSelection(int index);

  GtkDropDown* dropDown() const { return GTK_DROP_DOWN(widget()); }

  GObjectRef<GtkStringList> titles_;
  std::vector<std::unique_ptr<MenuItem>> items_;
  std::unordered_map<const MenuItem*, int> indexOf_;  // each item's index in items_
  int selected_ = -1;                                 // the selected index, -1 for none
  bool stale_ = false;    // the string list does not show the items as they are
  guint syncSource_ = 0;  // the idle source that rewrites the string list
  bool autoenables_ = true;
  int quiet_ = 0;  // above 0 while the program, not the user, changes the selection
};

}  // namespace qv
