// The check box on a GtkCheckButton; its title carries a mnemonic.
#pragma once

#include <memory>

#include "pdeframework/controls/check-box.h"
#include "pdeframework/controls/gtk/gtk-widget-link.h"
#include "pdeframework/controls/gtk/mnemonic-letters.h"

namespace qv {

class GtkCheckBox final : public CheckBox, public GtkWidgetLink {
 public:
  GtkCheckBox(std::string name, GtkCheckButton* button, std::shared_ptr<MnemonicLetters> letters);
  ~GtkCheckBox() override;

  void setEnabled(bool enabled) override;
  void setHidden(bool hidden) override;

  int state() const override;
  void setState(int state) override;
  const std::string& title() const override { return title_; }
  void setTitle(std::string title) override;

  std::string stringValue() const override { return std::to_string(state()); }
  void setStringValue(std::string_view text) override { setState(LeadingIntValue(text)); }
  int intValue() const override { return state(); }
  void setIntValue(int value) override { setState(value); }

  // The user clicks: the button's own "activate" toggles it, and its
  // "toggled" signal sends the action; mixed becomes on.
  UserActionResult userClick() override;

 private:
  static void OnToggled(GtkCheckButton* button, gpointer self);
  GtkCheckButton* button() const { return GTK_CHECK_BUTTON(widget()); }

  std::string title_;
  std::shared_ptr<MnemonicLetters> letters_;
  int quiet_ = 0;
};

}  // namespace qv
