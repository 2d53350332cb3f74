// The PDESession accessors: print session, print settings, page format,
// context and the session's PPD.

#include "pdeframework/context/pde-session.h"

// The print session, asked for once.
PMPrintSession QVGetPMPrintSession(PDESession* session) {
  if (session == nullptr) {
    return nullptr;
  }
  if (session->session == nullptr && session->object != nullptr) {
    session->session = session->object->printSession();
  }
  return session->session;
}

// The print settings of the callback object.
OSStatus QVGetPrintSettings(PDESession* session, PMPrintSettings* settings) {
  if (session == nullptr || settings == nullptr) {
    return -1;
  }
  *settings = session->object != nullptr ? session->object->printSettings() : nullptr;
  return noErr;
}

// The page format of the callback object.
OSStatus QVGetPageFormat(PDESession* session, PMPageFormat* pageFormat) {
  if (session == nullptr || pageFormat == nullptr) {
    return -1;
  }
  *pageFormat = session->object != nullptr ? session->object->pageFormat() : nullptr;
  return noErr;
}

// The core context.
PDECoreContext* QVPDECoreGetContextArgument(PDESession* session) {
  return session != nullptr ? session->Context : nullptr;
}

// The context's "PageSize" option.
PPDUIOption* PDECoreGetPPDPapers(PDESession* session) {
  PDECoreContext* context = QVPDECoreGetContextArgument(session);
  return context != nullptr ? &context->ppdPapers : nullptr;
}

// The PPD the session's data points to.
OSStatus GetPPDReference(PDESession* session, ppd_file_t** ppd) {
  qv::Value data;
  const OSStatus status =
      PMSessionGetDataFromSession(QVGetPMPrintSession(session), kPMPPDReference, &data);
  if (ppd != nullptr) {
    *ppd = status == noErr ? qv::PPDFileFromReferenceData(data) : nullptr;
  }
  return status;
}

// Leaves the host's PPD alone.
void FreePPDReference(ppd_file_t* /*ppd*/) {}
