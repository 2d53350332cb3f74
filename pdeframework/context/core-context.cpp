// Filling the core context.

#include "pdeframework/context/core-context.h"

#include "pdeframework/context/debug-trace.h"

// Fills the context from the session and the PPD.
OSStatus PDECoreOnInitialize(PDESession* session, std::string_view modelKey) {
  // 1. The trace.
  QVDebug* trace = QVDebug::Start(session, "PDECoreOnInitialize");
  PDECoreContext* context = QVPDECoreGetContextArgument(session);
  if (context == nullptr) {
    _ErrorLog(trace, "no core context");
    _LogEnd(trace);
    return noErr;
  }

  // 2. The model key.
  context->ppdProductName = std::string(modelKey);

  // 3. The destination's queue id, when the session has a current printer.
  PMPrinter printer = nullptr;
  if (PMSessionGetCurrentPrinter(QVGetPMPrintSession(session), &printer) == noErr) {
    if (std::optional<std::string> queue = PMPrinterGetID(printer)) {
      context->printQueueName = std::move(*queue);
      _DebugLog(trace, "thisPtr->printQueueName:%s", context->printQueueName.c_str());
    }
  }

  // 4. The page sizes; a PPD that marks none still leaves a complete record.
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) == noErr) {
    SetupPPDUIOption(&context->ppdPapers, ppd, "PageSize");
  }

  // 5. Done.
  _LogEnd(trace);
  return noErr;
}
