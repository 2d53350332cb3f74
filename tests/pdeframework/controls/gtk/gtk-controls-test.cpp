// The GTK widget boundary on a real display: an interface file loaded by
// GtkBuilder into real widgets, the framework's operations reaching them, the
// user's typing reaching an entry's delegate through the entry's own signals
// (the caret where an edit rule puts it), disabled menu items, gray labels,
// labels tied to their controls and every control reachable with Tab.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pdeframework/controls/gtk/gtk-widget-factory.h"
#include "pdeframework/controls/gtk/gtk-widget-link.h"
#include "pdeframework/controls/interface-file.h"
#include "pdeframework/host/platform-process.h"
#include "pdeframework/host/system-log.h"
#include "pdeframework/host/unicode-text.h"

namespace qv {
namespace {

const std::string kWidgets = std::string(QV_FIXTURES) + "/gtk/Widgets.ui";

// The panel side: fields and an action that counts.
class Owner : public NibOwner {
 public:
  Owner() {
    outlets_.add("pdeView", pdeView)
        .add("collateCheckBox", collate)
        .add("trayStaticText", trayLabel)
        .add("trayPopUp", tray)
        .add("idEditText", id)
        .add("keyEditText", key)
        .add("hiddenCheckBox", hidden)
        .add("disabledCheckBox", disabled);
  }
  bool connectOutlet(std::string_view name, Control& object) override {
    return outlets_.connect(name, object);
  }
  ControlAction actionNamed(std::string_view handler) override {
    if (handler == "Action") {
      return [this](Control& sender) { senders.push_back(sender.name()); };
    }
    return nullptr;
  }
  void adoptTopLevelObjects(std::vector<std::unique_ptr<Control>> objects) override {
    topLevel = std::move(objects);
  }

  View* pdeView = nullptr;
  CheckBox* collate = nullptr;
  TextField* trayLabel = nullptr;
  PopUpButton* tray = nullptr;
  TextField* id = nullptr;
  TextField* key = nullptr;
  CheckBox* hidden = nullptr;
  CheckBox* disabled = nullptr;
  std::vector<std::unique_ptr<Control>> topLevel;
  std::vector<std::string> senders;

 private:
  OutletTable outlets_;
};

// An edit rule as the security panel's entries have it: a change that makes
// the text longer than `maxLength` is undone whole, the caret put back by the
// length the change added; '+' is filtered out.
class LimitDelegate : public TextFieldDelegate {
 public:
  explicit LimitDelegate(std::size_t maxLength) : maxLength_(maxLength) {}
  bool textShouldBeginEditing(TextField& field, FieldEditor&) override {
    accepted_ = field.stringValue();
    ++begins;
    return true;
  }
  void textDidChange(TextField& field) override {
    ++changes;
    const std::u16string text = ToUTF16(field.stringValue());
    const std::u16string old = ToUTF16(accepted_);
    const TextRange selection = field.selectedRange();
    if (text.size() > maxLength_) {
      field.setStringValue(accepted_);
      field.setSelectedRange({selection.location - (text.size() - old.size()), 0});
      return;
    }
    std::u16string kept;
    for (const char16_t unit : text) {
      if (unit != u'+') {
        kept += unit;
      }
    }
    field.setStringValue(FromUTF16(kept));
    field.setSelectedRange({selection.location - (text.size() - kept.size()), 0});
    accepted_ = FromUTF16(kept);
  }
  int begins = 0;
  int changes = 0;

 private:
  std::size_t maxLength_;
  std::string accepted_;
};

class GtkControlsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    displayed_ = gtk_init_check();
    if (displayed_) {
      GtkWidgetFactory::InstallStyle();
    }
  }
  void SetUp() override {
    if (!displayed_) {
      GTEST_SKIP() << "no display (run under xvfb-run)";
    }
    PlatformProcess::current().setWidgetFactory(std::make_shared<GtkWidgetFactory>());
    SystemLog::shared().setStandardErrorEnabled(false);
    ASSERT_TRUE(LoadInterfaceFile(kWidgets, owner_));
    window_ = GTK_WINDOW(gtk_window_new());
    gtk_window_set_child(window_, GtkWidgetOf(owner_.pdeView));
    gtk_window_present(window_);
    Settle();
  }
  void TearDown() override {
    if (window_ != nullptr) {
      gtk_window_destroy(window_);
    }
    owner_.topLevel.clear();
    PlatformProcess::current().setWidgetFactory(nullptr);
    SystemLog::shared().setStandardErrorEnabled(true);
  }
  static void Settle() {
    for (int i = 0; i < 50 && g_main_context_pending(nullptr); ++i) {
      g_main_context_iteration(nullptr, FALSE);
    }
  }
  // Pops a pop-up's menu open and lets GTK lay it out.
  static void OpenMenu(const PopUpButton* popUp) {
    g_signal_emit_by_name(GtkWidgetOf(popUp), "activate");
    Settle();
  }
  // The labels under a widget (its open menu included) showing `text`; every
  // label when `text` is empty.
  static std::vector<GtkWidget*> LabelsWithText(GtkWidget* widget, std::string_view text) {
    std::vector<GtkWidget*> labels;
    if (GTK_IS_LABEL(widget) && (text.empty() || gtk_label_get_text(GTK_LABEL(widget)) == text)) {
      labels.push_back(widget);
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
      const std::vector<GtkWidget*> inner = LabelsWithText(child, text);
      labels.insert(labels.end(), inner.begin(), inner.end());
    }
    return labels;
  }
  static GtkEditable* Editable(const TextField* field) { return GTK_EDITABLE(GtkWidgetOf(field)); }

  static bool displayed_;
  Owner owner_;
  GtkWindow* window_ = nullptr;
};

bool GtkControlsTest::displayed_ = false;

TEST_F(GtkControlsTest, BuilderWidgetsBecomeConnectedControls) {
  ASSERT_NE(owner_.tray, nullptr);
  ASSERT_NE(owner_.key, nullptr);
  EXPECT_TRUE(GTK_IS_DROP_DOWN(GtkWidgetOf(owner_.tray)));
  EXPECT_TRUE(GTK_IS_CHECK_BUTTON(GtkWidgetOf(owner_.collate)));
  EXPECT_TRUE(GTK_IS_LABEL(GtkWidgetOf(owner_.trayLabel)));
  EXPECT_EQ(owner_.id->kind(), ControlKind::TextField);
  EXPECT_EQ(owner_.key->kind(), ControlKind::SecureTextField);
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(GtkWidgetOf(owner_.key))));

  // The items, their ids and the selection the file gave.
  EXPECT_EQ(owner_.tray->numberOfItems(), 3);
  EXPECT_EQ(owner_.tray->indexOfSelectedItem(), 1);
  EXPECT_EQ(owner_.tray->indexOfItemWithRepresentedObject("Bypass"), 2);
  EXPECT_EQ(owner_.tray->titleOfSelectedItem(), "Lower tray");

  // Hidden and disabled as the file says, in the control and the widget.
  EXPECT_TRUE(owner_.hidden->isHidden());
  EXPECT_FALSE(gtk_widget_get_visible(GtkWidgetOf(owner_.hidden)));
  EXPECT_FALSE(owner_.disabled->isEnabled());
  EXPECT_FALSE(gtk_widget_get_sensitive(GtkWidgetOf(owner_.disabled)));
  owner_.collate->setHidden(true);
  EXPECT_FALSE(gtk_widget_get_visible(GtkWidgetOf(owner_.collate)));
}

TEST_F(GtkControlsTest, ProgramChangesSendNoActionUserChangesDo) {
  // 1. The framework's own changes are silent.
  owner_.tray->selectItemAtIndex(2);
  owner_.collate->setState(NSOnState);
  owner_.id->setStringValue("abc");
  EXPECT_TRUE(owner_.senders.empty());
  EXPECT_EQ(gtk_drop_down_get_selected(GTK_DROP_DOWN(GtkWidgetOf(owner_.tray))), 2u);
  EXPECT_TRUE(gtk_check_button_get_active(GTK_CHECK_BUTTON(GtkWidgetOf(owner_.collate))));

  // 2. The user's, through the widgets' signals, send the action.
  EXPECT_EQ(owner_.tray->userSelectItem(0), UserActionResult::Done);
  EXPECT_EQ(owner_.collate->userSetChecked(false), UserActionResult::Done);
  EXPECT_EQ(owner_.collate->state(), NSOffState);
  owner_.collate->setState(NSMixedState);
  EXPECT_EQ(owner_.collate->userClick(), UserActionResult::Done);
  EXPECT_EQ(owner_.collate->state(), NSOnState);
  EXPECT_EQ(owner_.senders,
            (std::vector<std::string>{"trayPopUp", "collateCheckBox", "collateCheckBox"}));
  EXPECT_EQ(owner_.disabled->userClick(), UserActionResult::IgnoredDisabled);
  EXPECT_EQ(owner_.hidden->userClick(), UserActionResult::IgnoredHidden);
}

TEST_F(GtkControlsTest, DisabledItemIsGrayedInTheMenuAndCannotBeChosen) {
  owner_.tray->setAutoenablesItems(false);
  owner_.tray->itemAtIndex(2)->setEnabled(false);
  Settle();
  OpenMenu(owner_.tray);
  const std::vector<GtkWidget*> rows = LabelsWithText(GtkWidgetOf(owner_.tray), "Bypass tray");
  ASSERT_FALSE(rows.empty());
  for (GtkWidget* row : rows) {
    EXPECT_FALSE(gtk_widget_get_sensitive(row));
  }
  EXPECT_EQ(owner_.tray->userSelectItem(2), UserActionResult::IgnoredItemDisabled);
  EXPECT_EQ(owner_.tray->indexOfSelectedItem(), 1);

  // Enabled again, the row shows it.
  owner_.tray->itemAtIndex(2)->setEnabled(true);
  Settle();
  for (GtkWidget* row : LabelsWithText(GtkWidgetOf(owner_.tray), "Bypass tray")) {
    EXPECT_TRUE(gtk_widget_get_sensitive(row));
  }
}

TEST_F(GtkControlsTest, LongMenuShowsOnlyTheRowsItsListShows) {
  // 1. Twenty thousand items, filled and enabled one at a time, as the
  //    panels fill a PPD option's choices.
  constexpr int kItems = 20000;
  owner_.tray->removeAllItems();
  owner_.tray->setAutoenablesItems(false);
  for (int i = 0; i < kItems; ++i) {
    owner_.tray->addItemWithTitle("Choice " + std::to_string(i));
    owner_.tray->itemAtIndex(i)->setEnabled(i % 2 == 0);
  }
  owner_.tray->selectItemAtIndex(kItems - 2);
  Settle();
  auto* dropDown = GTK_DROP_DOWN(GtkWidgetOf(owner_.tray));
  EXPECT_EQ(g_list_model_get_n_items(gtk_drop_down_get_model(dropDown)),
            static_cast<guint>(kItems));
  EXPECT_EQ(gtk_drop_down_get_selected(dropDown), static_cast<guint>(kItems - 2));
  EXPECT_EQ(owner_.tray->titleOfSelectedItem(), "Choice 19998");

  // 2. The open menu has rows for a screenful, not for every item.
  OpenMenu(owner_.tray);
  EXPECT_LT(LabelsWithText(GTK_WIDGET(dropDown), "").size(), 1000u);

  // 3. The user's choice reaches the panel; a disabled one is refused.
  EXPECT_EQ(owner_.tray->userSelectItem(kItems - 1), UserActionResult::IgnoredItemDisabled);
  EXPECT_EQ(owner_.tray->userSelectItem(4), UserActionResult::Done);
  EXPECT_EQ(owner_.tray->indexOfSelectedItem(), 4);
  EXPECT_EQ(gtk_drop_down_get_selected(dropDown), 4u);
  EXPECT_EQ(owner_.senders, (std::vector<std::string>{"trayPopUp"}));
}

TEST_F(GtkControlsTest, TypingRunsTheEditRuleAndTheCaretStaysWhereTheRulePutsIt) {
  auto delegate = std::make_unique<LimitDelegate>(8);
  LimitDelegate* rule = delegate.get();
  owner_.id->setDelegate(std::move(delegate));

  // 1. Eight characters typed, one at a time, each a change.
  EXPECT_EQ(owner_.id->userType("1234abcd"), UserActionResult::Done);
  EXPECT_EQ(owner_.id->stringValue(), "1234abcd");
  EXPECT_EQ(rule->begins, 1);
  EXPECT_EQ(rule->changes, 8);

  // 2. A ninth in the middle is refused; the caret stays where it was.
  owner_.id->setSelectedRange({4, 0});
  EXPECT_EQ(owner_.id->userType("X"), UserActionResult::Done);
  EXPECT_EQ(owner_.id->stringValue(), "1234abcd");
  EXPECT_EQ(gtk_editable_get_position(Editable(owner_.id)), 4);
  EXPECT_EQ(owner_.id->selectedRange(), (TextRange{4, 0}));

  // 3. A filtered character leaves the caret after what was typed before it.
  owner_.id->setSelectedRange({2, 0});
  EXPECT_EQ(owner_.id->userDeleteBackward(), UserActionResult::Done);
  EXPECT_EQ(owner_.id->userType("+"), UserActionResult::Done);
  EXPECT_EQ(owner_.id->stringValue(), "134abcd");
  EXPECT_EQ(gtk_editable_get_position(Editable(owner_.id)), 1);

  // 4. A paste too wide is undone whole; Return ends editing with the action.
  EXPECT_EQ(owner_.id->userPaste("wxyz"), UserActionResult::Done);
  EXPECT_EQ(owner_.id->stringValue(), "134abcd");
  EXPECT_EQ(owner_.id->userEndEditing(), UserActionResult::Done);
  EXPECT_FALSE(owner_.id->isEditing());
  EXPECT_EQ(owner_.senders, (std::vector<std::string>{"idEditText"}));
}

TEST_F(GtkControlsTest, SurrogatePairsCountTwoUnitsInSelections) {
  owner_.id->setStringValue("a\U0001F600b");
  EXPECT_EQ(owner_.id->selectedRange(), (TextRange{4, 0}));
  owner_.id->setSelectedRange({3, 0});
  EXPECT_EQ(gtk_editable_get_position(Editable(owner_.id)), 2);
}

TEST_F(GtkControlsTest, LabelsAreGrayedAndLeadToTheirControls) {
  owner_.trayLabel->setTextColor(TextColor::Gray);
  EXPECT_TRUE(gtk_widget_has_css_class(GtkWidgetOf(owner_.trayLabel), "qv-gray"));
  owner_.trayLabel->setTextColor(TextColor::Black);
  EXPECT_FALSE(gtk_widget_has_css_class(GtkWidgetOf(owner_.trayLabel), "qv-gray"));

  // The label's text as the panel set it, shown with a mnemonic for the pop-up.
  owner_.trayLabel->setStringValue("Output Tray:");
  EXPECT_EQ(owner_.trayLabel->stringValue(), "Output Tray:");
  GtkLabel* label = GTK_LABEL(GtkWidgetOf(owner_.trayLabel));
  EXPECT_EQ(gtk_label_get_mnemonic_widget(label), GtkWidgetOf(owner_.tray));
  EXPECT_NE(gtk_label_get_mnemonic_keyval(label), GDK_KEY_VoidSymbol);
  EXPECT_TRUE(gtk_check_button_get_use_underline(GTK_CHECK_BUTTON(GtkWidgetOf(owner_.collate))));
}

TEST_F(GtkControlsTest, TabReachesEveryShownEnabledControl) {
  // 1. The controls a user must reach.
  std::set<GtkWidget*> wanted;
  for (Control* control : owner_.pdeView->allControls()) {
    if (control->kind() != ControlKind::View && control->kind() != ControlKind::StaticText &&
        control->isShown() && control->isEnabled()) {
      wanted.insert(GtkWidgetOf(control));
    }
  }
  ASSERT_EQ(wanted.size(), 4u);

  // 2. Tab around the window; focus inside a control counts for it.
  std::set<GtkWidget*> reached;
  for (int i = 0; i < 40; ++i) {
    gtk_widget_child_focus(GTK_WIDGET(window_), GTK_DIR_TAB_FORWARD);
    for (GtkWidget* focus = gtk_window_get_focus(window_); focus != nullptr;
         focus = gtk_widget_get_parent(focus)) {
      if (wanted.count(focus) != 0) {
        reached.insert(focus);
      }
    }
  }
  EXPECT_EQ(reached, wanted);
}

}  // namespace
}  // namespace qv
