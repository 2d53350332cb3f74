// The pop-up button on a GtkDropDown.

#include "pdeframework/controls/gtk/gtk-pop-up-button.h"

namespace qv {

// Takes the file's items and shows them through our own row factory.
GtkPopUpButton::GtkPopUpButton(
    std::string name, GtkDropDown* dropDown,
    const std::vector<std::pair<std::optional<std::string>, std::string>>& items, int selected)
    : PopUpButton(std::move(name)),
      GtkWidgetLink(GTK_WIDGET(dropDown)),
      titles_(AdoptObject(gtk_string_list_new(nullptr))) {
  // 1. The items the interface file gave, with their ids.
  for (const auto& [id, title] : items) {
    auto item = std::make_unique<MenuItem>(this, title);
    if (id) {
      item->setRepresentedObject(*id);
    }
    indexOf_[item.get()] = static_cast<int>(items_.size());
    items_.push_back(std::move(item));
  }
  selected_ = selected >= 0 && selected < numberOfItems() ? selected : -1;

  // 2. Rows that gray a disabled item, over the string list, filled once.
  GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
  g_signal_connect(factory, "setup", G_CALLBACK(OnSetUpRow), this);
  g_signal_connect(factory, "bind", G_CALLBACK(OnBindRow), this);
  gtk_drop_down_set_factory(dropDown, factory);
  g_object_unref(factory);
  ++quiet_;
  gtk_drop_down_set_model(dropDown, G_LIST_MODEL(titles_.get()));
  --quiet_;
  stale_ = true;
  sync();
  ReadStates(*this, widget());
  g_signal_connect(dropDown, "notify::selected", G_CALLBACK(OnSelected), this);
}

// The factory outlives us inside the drop-down: its rows must not call back.
GtkPopUpButton::~GtkPopUpButton() {
  if (syncSource_ != 0) {
    g_source_remove(syncSource_);
  }
  g_signal_handlers_disconnect_by_data(widget(), this);
  if (GtkListItemFactory* factory = gtk_drop_down_get_factory(dropDown())) {
    g_signal_handlers_disconnect_by_data(factory, this);
  }
}

// A row: one label.
void GtkPopUpButton::OnSetUpRow(GtkSignalListItemFactory* /*factory*/, GtkListItem* row,
                                gpointer /*self*/) {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_list_item_set_child(row, label);
}

// A row shown for an item: its title, grayed and out of reach when disabled.
void GtkPopUpButton::OnBindRow(GtkSignalListItemFactory* /*factory*/, GtkListItem* row,
                               gpointer self) {
  const auto* popUp = static_cast<const GtkPopUpButton*>(self);
  GtkWidget* label = gtk_list_item_get_child(row);
  auto* title = GTK_STRING_OBJECT(gtk_list_item_get_item(row));
  if (label == nullptr || title == nullptr) {
    return;
  }
  gtk_label_set_text(GTK_LABEL(label), gtk_string_object_get_string(title));
  const MenuItem* item = popUp->itemAtIndex(static_cast<int>(gtk_list_item_get_position(row)));
  const bool enabled = item == nullptr || item->isEnabled();
  gtk_widget_set_sensitive(label, enabled);
  gtk_list_item_set_selectable(row, enabled);
  gtk_list_item_set_activatable(row, enabled);
}

// A batch of changes is shown once, before GTK's layout and drawing (which
// run at lower priorities).
void GtkPopUpButton::markStale() {
  stale_ = true;
  if (syncSource_ == 0) {
    syncSource_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, &GtkPopUpButton::OnSync, this, nullptr);
  }
}

// The idle source's turn.
gboolean GtkPopUpButton::OnSync(gpointer self) {
  auto* popUp = static_cast<GtkPopUpButton*>(self);
  popUp->syncSource_ = 0;
  popUp->sync();
  return G_SOURCE_REMOVE;
}

// One splice replaces every title: every shown row is bound afresh, so
// enabled flags changed meanwhile show too.
void GtkPopUpButton::sync() {
  if (syncSource_ != 0) {
    g_source_remove(syncSource_);
    syncSource_ = 0;
  }
  if (!stale_) {
    return;
  }
  std::vector<const char*> titles;
  titles.reserve(items_.size() + 1);
  for (const std::unique_ptr<MenuItem>& item : items_) {
    titles.push_back(item->title().c_str());
  }
  titles.push_back(nullptr);
  ++quiet_;
  gtk_string_list_splice(titles_.get(), 0, g_list_model_get_n_items(G_LIST_MODEL(titles_.get())),
                         titles.data());
  stale_ = false;
  showSelection(selected_);
  --quiet_;
}

// Moves the drop-down's selection quietly.
void GtkPopUpButton::showSelection(int index) {
  if (stale_) {
    return;  // sync shows it
  }
  ++quiet_;
  gtk_drop_down_set_selected(dropDown(),
                             index < 0 ? GTK_INVALID_LIST_POSITION : static_cast<guint>(index));
  --quiet_;
}

// Disables the widget too.
void GtkPopUpButton::setEnabled(bool enabled) {
  PopUpButton::setEnabled(enabled);
  gtk_widget_set_sensitive(widget(), enabled);
}

// Hides the widget too.
void GtkPopUpButton::setHidden(bool hidden) {
  PopUpButton::setHidden(hidden);
  gtk_widget_set_visible(widget(), !hidden);
}

// Empties the menu.
void GtkPopUpButton::removeAllItems() {
  items_.clear();
  indexOf_.clear();
  selected_ = -1;
  markStale();
}

// Appends an item; the first one of an empty menu is selected.
void GtkPopUpButton::addItemWithTitle(std::string title) {
  items_.push_back(std::make_unique<MenuItem>(this, std::move(title)));
  indexOf_[items_.back().get()] = numberOfItems() - 1;
  if (numberOfItems() == 1) {
    selected_ = 0;
  }
  markStale();
}

// The item at an index.
MenuItem* GtkPopUpButton::itemAtIndex(int index) const {
  if (index < 0 || index >= numberOfItems()) {
    return nullptr;
  }
  return items_[static_cast<std::size_t>(index)].get();
}

// The first item representing a string.
int GtkPopUpButton::indexOfItemWithRepresentedObject(std::string_view object) const {
  for (int i = 0; i < numberOfItems(); ++i) {
    const std::optional<std::string>& represented =
        items_[static_cast<std::size_t>(i)]->representedObject();
    if (represented && *represented == object) {
      return i;
    }
  }
  return -1;
}

// Selects without telling anyone.
void GtkPopUpButton::selectItemAtIndex(int index) {
  if (index < -1 || index >= numberOfItems()) {
    return;
  }
  selected_ = index;
  showSelection(index);
}

// The selection.
int GtkPopUpButton::indexOfSelectedItem() const {
  return selected_;
}

// The selected title.
std::optional<std::string> GtkPopUpButton::titleOfSelectedItem() const {
  if (selected_ < 0) {
    return std::nullopt;
  }
  return items_[static_cast<std::size_t>(selected_)]->title();
}

// Switches auto-enabling; every item shows its new state.
void GtkPopUpButton::setAutoenablesItems(bool autoenables) {
  autoenables_ = autoenables;
  markStale();
}

// Shows a changed item (with the rest of its batch).
void GtkPopUpButton::itemDidChange(const MenuItem& item) {
  if (indexOf_.count(&item) != 0) {
    markStale();
  }
}

// Selects the first item with a title.
void GtkPopUpButton::setStringValue(std::string_view title) {
  for (int i = 0; i < numberOfItems(); ++i) {
    if (items_[static_cast<std::size_t>(i)]->title() == title) {
      selectItemAtIndex(i);
      return;
    }
  }
}

// The user's choice in the menu.
UserActionResult GtkPopUpButton::userSelectItem(int index) {
  sync();  // the user chooses in the menu the window shows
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
  if (index == selected_) {
    sendAction();
  } else {
    gtk_drop_down_set_selected(dropDown(), static_cast<guint>(index));
  }
  return UserActionResult::Done;
}

// A change of the selection by the user sends the action; a disabled item
// (which the menu does not offer) is refused.
void GtkPopUpButton::OnSelected(GObject* /*dropDown*/, GParamSpec* /*property*/, gpointer self) {
  auto* popUp = static_cast<GtkPopUpButton*>(self);
  if (popUp->quiet_ != 0 || popUp->stale_) {
    return;
  }
  const guint position = gtk_drop_down_get_selected(popUp->dropDown());
  const int index = position == GTK_INVALID_LIST_POSITION || position >= popUp->items_.size()
                        ? -1
                        : static_cast<int>(position);
  const MenuItem* item = popUp->itemAtIndex(index);
  if (item == nullptr || !item->isEnabled()) {
    popUp->showSelection(popUp->selected_);
    return;
  }
  popUp->selected_ = index;
  popUp->sendAction();
}

}  // namespace qv
