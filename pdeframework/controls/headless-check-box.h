// The headless check box: its state and the user's click.
#pragma once

#include "pdeframework/controls/check-box.h"
#include "pdeframework/controls/user-action.h"

namespace qv {

class HeadlessCheckBox final : public CheckBox {
 public:
  using CheckBox::CheckBox;

  int state() const override { return state_; }
  void setState(int state) override;
  const std::string& title() const override { return title_; }
  void setTitle(std::string title) override { title_ = std::move(title); }

  // "1", "0" or "-1"; setting reads the text's leading integer as the state.
  std::string stringValue() const override { return std::to_string(state_); }
  void setStringValue(std::string_view text) override { setState(LeadingIntValue(text)); }
  int intValue() const override { return state_; }
  void setIntValue(int value) override { setState(value); }

  UserActionResult userClick() override;

 private:
  int state_ = NSOffState;
  std::string title_;
};

}  // namespace qv
