// Modal alerts through the process's presenter.

#include "pdeframework/controls/alert.h"

#include "pdeframework/host/platform-process.h"

namespace qv {

// Makes an alert; a missing default button is the platform's "OK".
std::unique_ptr<Alert> Alert::alertWithMessageText(std::string messageText,
                                                   std::optional<std::string> defaultButton,
                                                   std::optional<std::string> alternateButton,
                                                   std::optional<std::string> otherButton,
                                                   std::string informativeText) {
  std::unique_ptr<Alert> alert(new Alert);
  alert->messageText_ = std::move(messageText);
  alert->informativeText_ = std::move(informativeText);
  alert->defaultButton_ = defaultButton.value_or("OK");
  alert->alternateButton_ = std::move(alternateButton);
  alert->otherButton_ = std::move(otherButton);
  return alert;
}

// Shows the alert through the process's presenter.
int Alert::runModal() const {
  return PlatformProcess::current().presentAlert(*this);
}

}  // namespace qv
