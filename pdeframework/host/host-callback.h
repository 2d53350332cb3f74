// A dialog host's callback object: it owns the print session, print settings
// and page format it hands to the panels, and borrows the destination's PPD.
#pragma once

#include "pdeframework/host/pde-plugin.h"

namespace qv {

class HostCallback : public PDEPluginCallback {
 public:
  PrintSession& session() { return session_; }
  PrintSettings& settings() { return settings_; }
  PageFormat& document() { return pageFormat_; }

  // Sets the destination's PPD (owned by the host; null for none), also as the
  // session's kPMPPDReference.
  void setPPD(ppd_file_t* ppd);

  PMPrintSession printSession() override { return &session_; }
  PMPrintSettings printSettings() override { return &settings_; }
  PMPageFormat pageFormat() override { return &pageFormat_; }
  ppd_file_t* ppdFile() override { return ppd_; }

 private:
  PrintSession session_;
  PrintSettings settings_;
  PageFormat pageFormat_;
  ppd_file_t* ppd_ = nullptr;
};

}  // namespace qv
