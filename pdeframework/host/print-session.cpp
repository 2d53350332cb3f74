// The print session: current printer, session data and the session's PPD.

#include <cstring>

#include "pdeframework/host/print-session.h"

namespace qv {

// Stores or removes a session-data value.
void PrintSession::setSessionData(std::string_view key, Value value) {
  data_->set(Value(key), std::move(value));
}

// A session-data value, or None.
Value PrintSession::sessionData(std::string_view key) const {
  return data_->get(Value(key));
}

// Stores the PPD pointer's bytes under kPMPPDReference.
void PrintSession::setPPD(ppd_file_t* ppd) {
  if (ppd == nullptr) {
    setSessionData(kPMPPDReference, Value());
    return;
  }
  Data bytes(sizeof ppd);
  std::memcpy(bytes.data(), &ppd, sizeof ppd);
  setSessionData(kPMPPDReference, Value::data(std::move(bytes)));
}

// Reads a PPD pointer back from its data block.
ppd_file_t* PPDFileFromReferenceData(const Value& data) {
  const Data* bytes = data.asData();
  if (bytes == nullptr || bytes->size() != sizeof(ppd_file_t*)) {
    return nullptr;
  }
  ppd_file_t* ppd = nullptr;
  std::memcpy(&ppd, bytes->data(), sizeof ppd);
  return ppd;
}

}  // namespace qv

// The session's current printer.
OSStatus PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* printer) {
  if (session == nullptr || printer == nullptr) {
    return paramErr;
  }
  *printer = session->currentPrinter();
  return *printer != nullptr ? noErr : kPMNoDefaultPrinter;
}

// The printer's queue id.
std::optional<std::string> PMPrinterGetID(PMPrinter printer) {
  if (printer == nullptr) {
    return std::nullopt;
  }
  return printer->queueId;
}

// A session-data value.
OSStatus PMSessionGetDataFromSession(PMPrintSession session, std::string_view key,
                                     qv::Value* data) {
  if (session == nullptr || data == nullptr || key.empty()) {
    return paramErr;
  }
  *data = session->sessionData(key);
  return data->isNone() ? kPMKeyNotFound : noErr;
}
