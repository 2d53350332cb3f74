// The plug-in class of a panel plug-in: the principal class the host makes
// with initWithBundle, and asks for panels of a kind.
#pragma once

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pdeframework/host/bundle.h"
#include "pdeframework/host/pde-plugin.h"

// The plug-in class of `Panel`, a QVPanelTemplate panel class. Invariant:
// `Bundle` is the first bundle the host gave, kept for the plug-in's life.
template <class Panel>
class QVPanelPlugIn : public PDEPlugIn {
 public:
  // Keeps the bundle unless one is kept already; always true.
  bool initWithBundle(std::shared_ptr<qv::Bundle> bundle) override {
    if (!Bundle) {
      Bundle = std::move(bundle);
    }
    return true;
  }

  // One new panel for the print dialog's kind; an empty list for any other
  // kind; no list at all when the panel could not be made (no PPD).
  std::optional<std::vector<std::unique_ptr<PDEPanel>>> PDEPanelsForType(
      const std::string& kind, PDEPluginCallback* hostInfo) override {
    // 1. and 2. Only the print dialog's kind has a panel.
    std::vector<std::unique_ptr<PDEPanel>> panels;
    if (kind != kGeneralPrintDialogTypeIDStr) {
      return panels;
    }

    // 3. and 4. The panel, or no list.
    std::unique_ptr<Panel> panel(new (std::nothrow) Panel());
    if (!panel || !panel->initWithCallback(hostInfo, Bundle)) {
      return std::nullopt;
    }
    panels.push_back(std::move(panel));
    return panels;
  }

 protected:
  std::shared_ptr<qv::Bundle> Bundle;
};
