// The check box on a GtkCheckButton.

#include "pdeframework/controls/gtk/gtk-check-box.h"

namespace qv {

// Takes the button's label and state as GtkBuilder left them.
GtkCheckBox::GtkCheckBox(std::string name, GtkCheckButton* button,
                         std::shared_ptr<MnemonicLetters> letters)
    : CheckBox(std::move(name)), GtkWidgetLink(GTK_WIDGET(button)), letters_(std::move(letters)) {
  const char* label = gtk_check_button_get_label(button);
  setTitle(label != nullptr ? label : "");
  ReadStates(*this, widget());
  g_signal_connect(button, "toggled", G_CALLBACK(OnToggled), this);
}

GtkCheckBox::~GtkCheckBox() {
  g_signal_handlers_disconnect_by_data(widget(), this);
  if (letters_) {
    letters_->release(this);
  }
}

// Disables the widget too.
void GtkCheckBox::setEnabled(bool enabled) {
  CheckBox::setEnabled(enabled);
  gtk_widget_set_sensitive(widget(), enabled);
}

// Hides the widget too.
void GtkCheckBox::setHidden(bool hidden) {
  CheckBox::setHidden(hidden);
  gtk_widget_set_visible(widget(), !hidden);
}

// Mixed, on or off as the button shows it.
int GtkCheckBox::state() const {
  if (gtk_check_button_get_inconsistent(button())) {
    return NSMixedState;
  }
  return gtk_check_button_get_active(button()) ? NSOnState : NSOffState;
}

// Positive turns it on, negative makes it mixed; no action is sent.
void GtkCheckBox::setState(int state) {
  ++quiet_;
  gtk_check_button_set_inconsistent(button(), state < 0);
  gtk_check_button_set_active(button(), state > 0);
  --quiet_;
}

// Sets the title with a mnemonic.
void GtkCheckBox::setTitle(std::string title) {
  title_ = std::move(title);
  if (letters_) {
    gtk_check_button_set_use_underline(button(), TRUE);
    gtk_check_button_set_label(button(), letters_->markup(this, title_).c_str());
  } else {
    gtk_check_button_set_label(button(), title_.c_str());
  }
}

// The user's click.
UserActionResult GtkCheckBox::userClick() {
  if (const UserActionResult can = UserCanAct(*this); can != UserActionResult::Done) {
    return can;
  }
  if (state() == NSMixedState) {
    // A mixed box shows off underneath; the click turns it on.
    ++quiet_;
    gtk_check_button_set_active(button(), FALSE);
    --quiet_;
  }
  g_signal_emit_by_name(button(), "activate");
  return UserActionResult::Done;
}

// A toggle by the user ends a mixed state and sends the action.
void GtkCheckBox::OnToggled(GtkCheckButton* button, gpointer self) {
  auto* box = static_cast<GtkCheckBox*>(self);
  if (box->quiet_ != 0) {
    return;
  }
  if (gtk_check_button_get_inconsistent(button)) {
    ++box->quiet_;
    gtk_check_button_set_inconsistent(button, FALSE);
    gtk_check_button_set_active(button, TRUE);
    --box->quiet_;
  }
  box->sendAction();
}

}  // namespace qv
