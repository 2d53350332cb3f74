// The GTK widget factory: a panel's interface file loaded by GtkBuilder into
// real widgets, each wrapped in the control of its kind. A desktop host
// installs it with PlatformProcess::setWidgetFactory before it asks the
// plug-ins for panels; the plug-ins themselves never see GTK.
#pragma once

#include <string>

#include "pdeframework/controls/widget-factory.h"

namespace qv {

class GtkWidgetFactory final : public WidgetFactory {
 public:
  // `reservedMnemonics`: the letters the host's window uses for its own
  // controls, which the panels' labels leave to it.
  explicit GtkWidgetFactory(std::string reservedMnemonics = {})
      : reserved_(std::move(reservedMnemonics)) {}

  // Loads the file with GtkBuilder (its signal handlers left to the
  // platform layer, which connects them to the panel's actions), wraps every
  // object and ties each label to the control beside it (its mnemonic widget,
  // which also names the control to screen readers). Needs GTK initialised.
  std::vector<std::unique_ptr<Control>> makeWidgets(
      const std::string& path, const std::vector<InterfaceObject>& objects) override;

  // Installs the style that grays a static text.
  static void InstallStyle();

 private:
  std::string reserved_;
};

}  // namespace qv
