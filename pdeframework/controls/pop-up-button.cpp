// Pop-up button items.

#include "pdeframework/controls/pop-up-button.h"

namespace qv {

// Enabled when the pop-up enables its items itself, else as last set.
bool MenuItem::isEnabled() const {
  if (owner_ != nullptr && owner_->autoenablesItems()) {
    return true;
  }
  return enabled_;
}

}  // namespace qv
