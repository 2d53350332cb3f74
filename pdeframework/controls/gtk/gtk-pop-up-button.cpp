// The pop-up button on a GtkComboBoxText.

#include "pdeframework/controls/gtk/gtk-pop-up-button.h"

namespace qv {

namespace {

enum StoreColumn { kTitleColumn, kObjectColumn, kEnabledColumn, kColumnCount };

}  // namespace

// Moves the builder's items into a store with an enabled column.
GtkPopUpButton::GtkPopUpButton(std::string name, GtkComboBoxText* combo)
    : PopUpButton(std::move(name)),
      GtkWidgetLink(GTK_WIDGET(combo)),
      store_(AdoptObject(
          gtk_list_store_new(kColumnCount, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_BOOLEAN))) {
  // 1. The items the interface file gave, with their ids.
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
  const int selected = gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
  GtkTreeIter iter;
  for (gboolean more = model != nullptr && gtk_tree_model_get_iter_first(model, &iter); more;
       more = gtk_tree_model_iter_next(model, &iter)) {
    gchar* title = nullptr;
    gchar* id = nullptr;
    gtk_tree_model_get(model, &iter, kTitleColumn, &title, kObjectColumn, &id, -1);
    auto item = std::make_unique<MenuItem>(this, title != nullptr ? title : "");
    if (id != nullptr) {
      item->setRepresentedObject(std::string(id));
    }
    indexOf_[item.get()] = static_cast<int>(items_.size());
    items_.push_back(std::move(item));
    g_free(title);
    g_free(id);
  }

  // 2. Our store, filled, then its enabled column tied to the menu cell's
  //    sensitivity.
  ++quiet_;
  for (int i = 0; i < numberOfItems(); ++i) {
    gtk_list_store_insert_with_values(store_.get(), nullptr, -1, kTitleColumn, "", -1);
    showItem(i);
  }
  gtk_combo_box_set_model(GTK_COMBO_BOX(combo), GTK_TREE_MODEL(store_.get()));
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
  for (GList* cell = cells; cell != nullptr; cell = cell->next) {
    gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(combo), GTK_CELL_RENDERER(cell->data),
                                  "sensitive", kEnabledColumn);
  }
  g_list_free(cells);
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), selected);
  --quiet_;
  ReadStates(*this, widget());
  g_signal_connect(combo, "changed", G_CALLBACK(OnChanged), this);
}

GtkPopUpButton::~GtkPopUpButton() {
  if (attachSource_ != 0) {
    g_source_remove(attachSource_);
  }
  g_signal_handlers_disconnect_by_data(widget(), this);
}

// From now on the store is left as it is: the changes are kept in the items
// alone until attach.
void GtkPopUpButton::detach() {
  if (!attached_) {
    return;
  }
  detachedSelection_ = indexOfSelectedItem();
  attached_ = false;
  // Before GTK's layout and drawing, which run at lower priorities.
  attachSource_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, &GtkPopUpButton::OnAttach, this, nullptr);
}

// A fresh store, filled while nothing listens to it, becomes the combo box's
// model: one rebuild of the menu for all the changes. (Taking the old store
// off the combo box would not do: its menu keeps listening to it.)
void GtkPopUpButton::attach() {
  if (attached_) {
    return;
  }
  if (attachSource_ != 0) {
    g_source_remove(attachSource_);
    attachSource_ = 0;
  }
  attached_ = true;
  store_ =
      AdoptObject(gtk_list_store_new(kColumnCount, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_BOOLEAN));
  for (const std::unique_ptr<MenuItem>& item : items_) {
    const std::optional<std::string>& object = item->representedObject();
    gtk_list_store_insert_with_values(store_.get(), nullptr, -1, kTitleColumn,
                                      item->title().c_str(), kObjectColumn,
                                      object ? object->c_str() : nullptr, kEnabledColumn,
                                      static_cast<gboolean>(item->isEnabled()), -1);
  }
  ++quiet_;
  gtk_combo_box_set_model(combo(), GTK_TREE_MODEL(store_.get()));
  gtk_combo_box_set_active(combo(), detachedSelection_);
  --quiet_;
}

// The idle source's turn.
gboolean GtkPopUpButton::OnAttach(gpointer self) {
  auto* popUp = static_cast<GtkPopUpButton*>(self);
  popUp->attachSource_ = 0;
  popUp->attach();
  return G_SOURCE_REMOVE;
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

// Writes one item into the store.
void GtkPopUpButton::showItem(int index) {
  if (!attached_) {
    return;  // attach writes every item
  }
  GtkTreeIter iter;
  if (!gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store_.get()), &iter, nullptr, index)) {
    return;
  }
  const MenuItem& item = *items_[static_cast<std::size_t>(index)];
  const std::optional<std::string>& object = item.representedObject();
  gtk_list_store_set(store_.get(), &iter, kTitleColumn, item.title().c_str(), kObjectColumn,
                     object ? object->c_str() : nullptr, kEnabledColumn,
                     static_cast<gboolean>(item.isEnabled()), -1);
}

// Empties the menu.
void GtkPopUpButton::removeAllItems() {
  detach();
  items_.clear();
  indexOf_.clear();
  detachedSelection_ = -1;
}

// Appends an item; the first one of an empty menu is selected.
void GtkPopUpButton::addItemWithTitle(std::string title) {
  detach();
  items_.push_back(std::make_unique<MenuItem>(this, std::move(title)));
  indexOf_[items_.back().get()] = numberOfItems() - 1;
  if (numberOfItems() == 1) {
    detachedSelection_ = 0;
  }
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
  if (!attached_) {
    detachedSelection_ = index;
    return;
  }
  ++quiet_;
  gtk_combo_box_set_active(combo(), index);
  --quiet_;
}

// The combo box's selection.
int GtkPopUpButton::indexOfSelectedItem() const {
  const int index = attached_ ? gtk_combo_box_get_active(combo()) : detachedSelection_;
  return index >= 0 && index < numberOfItems() ? index : -1;
}

// The selected title.
std::optional<std::string> GtkPopUpButton::titleOfSelectedItem() const {
  const int index = indexOfSelectedItem();
  if (index < 0) {
    return std::nullopt;
  }
  return items_[static_cast<std::size_t>(index)]->title();
}

// Switches auto-enabling; every item shows its new state.
void GtkPopUpButton::setAutoenablesItems(bool autoenables) {
  autoenables_ = autoenables;
  detach();
  for (int i = 0; i < numberOfItems(); ++i) {
    showItem(i);
  }
}

// Shows a changed item.
void GtkPopUpButton::itemDidChange(const MenuItem& item) {
  if (const auto found = indexOf_.find(&item); found != indexOf_.end()) {
    // Every row of an attached menu hears of every row's change: a batch of
    // changes (the constraints enabling items) goes in detached.
    detach();
    showItem(found->second);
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
  attach();  // the user chooses in the menu the window shows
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
  if (index == indexOfSelectedItem()) {
    sendAction();
  } else {
    gtk_combo_box_set_active(combo(), index);
  }
  return UserActionResult::Done;
}

// A change of the selection by the user sends the action.
void GtkPopUpButton::OnChanged(GtkComboBox* /*combo*/, gpointer self) {
  auto* popUp = static_cast<GtkPopUpButton*>(self);
  if (popUp->quiet_ == 0) {
    popUp->sendAction();
  }
}

}  // namespace qv
