// The two records through which a panel reaches the dialog: the PDESession
// (host callback object, print session, core context and bundle), passed
// first to every framework operation, and the panel's PDECoreContext.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <string>

#include "pdeframework/constraints/ui-constraints-list.h"
#include "pdeframework/host/pde-plugin.h"
#include "pdeframework/host/print-session.h"
#include "pdeframework/ppd/ppd-ui-option.h"

// The model keys under which the plug-ins keep their values in the print
// settings.
inline constexpr const char* kQVSecurityModelKey = "770";
inline constexpr const char* kQVFinishingModelKey = "750";

// What a panel learned about its destination when it was made (its field
// mCoreContext). Filled once by PDECoreOnInitialize.
struct PDECoreContext {
  std::string pluginName;      // never filled
  std::string title;           // never filled
  std::string ppdProductName;  // the model key
  std::string printQueueName;  // the destination's queue id at creation; empty for none
  PPDUIOption ppdPapers;       // "PageSize" with paper records
  UIConstraintsList CstList;   // the constraints list
};

// A panel's way to the host (its field mSession). The panel fills `object`,
// `Context` and `Bundle` before any framework operation runs; `session` is
// taken from the callback object on first use and kept.
struct PDESession {
  PMPrintSession session = nullptr;
  PDEPluginCallback* object = nullptr;  // the host callback object; not owned
  PDECoreContext* Context = nullptr;    // the panel's core context; not owned
  std::shared_ptr<qv::Bundle> Bundle;   // the plug-in's bundle
};

// The dialog's print session; null without a PDESession (or callback object).
// The first answer of the callback object is kept.
PMPrintSession QVGetPMPrintSession(PDESession* session);

// The callback object's print settings or page format, asked anew at each
// call: -1 when the record or the out place is missing, else 0 (also when the
// host answers none).
OSStatus QVGetPrintSettings(PDESession* session, PMPrintSettings* settings);
OSStatus QVGetPageFormat(PDESession* session, PMPageFormat* pageFormat);

// The panel's core context; null without a PDESession.
PDECoreContext* QVPDECoreGetContextArgument(PDESession* session);

// The core context's "PageSize" option; null without a PDESession or context.
PPDUIOption* PDECoreGetPPDPapers(PDESession* session);

// The session's PPD, from its "kPMPPDReference" data: the platform status, and
// in `ppd` (may be null) the host's ppd_file_t or null. The PPD stays the host's.
OSStatus GetPPDReference(PDESession* session, ppd_file_t** ppd);

// Does nothing: the PPD belongs to the host.
void FreePPDReference(ppd_file_t* ppd);
