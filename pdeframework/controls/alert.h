// Modal alerts. The platform shows them through the process's alert presenter
// (PlatformProcess); a headless host records the text and closes the alert
// with its default button.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace qv {

// Button codes runModal answers.
inline constexpr int NSAlertDefaultReturn = 1;
inline constexpr int NSAlertAlternateReturn = 0;
inline constexpr int NSAlertOtherReturn = -1;

class Alert {
 public:
  // An alert with a message, up to three buttons (none gives the platform's
  // default button only, titled "OK") and an informative text.
  static std::unique_ptr<Alert> alertWithMessageText(std::string messageText,
                                                     std::optional<std::string> defaultButton,
                                                     std::optional<std::string> alternateButton,
                                                     std::optional<std::string> otherButton,
                                                     std::string informativeText);

  // Shows the alert and returns when the user has closed it, with the code of
  // the button pressed.
  int runModal() const;

  const std::string& messageText() const { return messageText_; }
  const std::string& informativeText() const { return informativeText_; }
  const std::string& defaultButton() const { return defaultButton_; }
  const std::optional<std::string>& alternateButton() const { return alternateButton_; }
  const std::optional<std::string>& otherButton() const { return otherButton_; }

 private:
  Alert() = default;
  std::string messageText_;
  std::string informativeText_;
  std::string defaultButton_;
  std::optional<std::string> alternateButton_;
  std::optional<std::string> otherButton_;
};

}  // namespace qv
