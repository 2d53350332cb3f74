// The print dialog extension protocol: the callback object the host gives
// each panel, and the plug-in and panel classes the host drives.
//
// These classes cross the boundary between the host and a plug-in module:
// only virtual calls are made across it (no dynamic_cast, no exceptions), so
// the module's and the host's hidden copies of the framework never have to
// agree on anything but the class layouts.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdeframework/controls/view.h"
#include "pdeframework/host/print-session.h"
#include "pdeframework/host/value.h"

// The panel kind of the print dialog: the only kind the plug-ins make panels for.
inline constexpr const char* kGeneralPrintDialogTypeIDStr = "BDB091F4-E57F-11D3-B5CC-0050E4603277";

namespace qv {
class Bundle;
}  // namespace qv

// The host's callback object. It outlives every panel made with it.
class PDEPluginCallback {
 public:
  virtual ~PDEPluginCallback() = default;

  // The dialog's print session.
  virtual PMPrintSession printSession() = 0;
  // The live print settings: what is set there is what the job prints with.
  virtual PMPrintSettings printSettings() = 0;
  // The document's page format.
  virtual PMPageFormat pageFormat() = 0;
  // The host's parsed PPD of the destination, or null.
  virtual ppd_file_t* ppdFile() = 0;
};

// One panel of the print dialog, as the host drives it. Destroying it is the
// panel's dealloc.
class PDEPanel {
 public:
  virtual ~PDEPanel() = default;

  virtual qv::View* panelView() = 0;
  // The localized panel name, made once; the same string object at every call.
  virtual const std::string& panelName() = 0;
  virtual std::string panelKind() = 0;
  virtual void willShow() = 0;
  virtual bool shouldHide() = 0;
  virtual bool shouldPrint() = 0;
  // Both answer true or false; `error` (may be null) is an error message out-parameter.
  virtual bool saveValuesAndReturnError(std::string* error) = 0;
  virtual bool restoreValuesAndReturnError(std::string* error) = 0;
  virtual std::vector<std::string> supportedPPDOptionKeys() = 0;
  virtual void PPDOptionKeyValueDidChange(const std::string& option, const std::string& choice) = 0;
  // Translated titles to translated values, plus "Summary Display Order".
  virtual qv::DictionaryRef summaryInfo() = 0;
};

// A plug-in's principal class.
class PDEPlugIn {
 public:
  virtual ~PDEPlugIn() = default;

  // Keeps the plug-in's bundle (the first one given); always true.
  virtual bool initWithBundle(std::shared_ptr<qv::Bundle> bundle) = 0;

  // The panels of a kind: one new panel, none (an empty list), or no list at
  // all (std::nullopt) when the panel could not be made.
  virtual std::optional<std::vector<std::unique_ptr<PDEPanel>>> PDEPanelsForType(
      const std::string& kind, PDEPluginCallback* hostInfo) = 0;
};
