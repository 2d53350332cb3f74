// Pop-up button items.

#include "pdeframework/controls/pop-up-button.h"

namespace qv {

// Sets the title and tells the pop-up.
void MenuItem::setTitle(std::string title) {
  title_ = std::move(title);
  if (owner_ != nullptr) {
    owner_->itemDidChange(*this);
  }
}

// Sets the represented string and tells the pop-up.
void MenuItem::setRepresentedObject(std::optional<std::string> object) {
  representedObject_ = std::move(object);
  if (owner_ != nullptr) {
    owner_->itemDidChange(*this);
  }
}

// Sets the enabled flag and tells the pop-up.
void MenuItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (owner_ != nullptr) {
    owner_->itemDidChange(*this);
  }
}

// Enabled when the pop-up enables its items itself, else as last set.
bool MenuItem::isEnabled() const {
  if (owner_ != nullptr && owner_->autoenablesItems()) {
    return true;
  }
  return enabled_;
}

}  // namespace qv
