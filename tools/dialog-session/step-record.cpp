// Records of the session's operations.

#include "tools/dialog-session/step-record.h"

namespace qv::session {

// Turns a widget's answer into the record's result and, unless it was done, the reason; an answer
// other than Done or Refused counts as ignored. Done leaves the reason as it was.
void RecordResult(StepRecord& record, qv::UserActionResult result) {
  switch (result) {
    case qv::UserActionResult::Done:
      record.result = "ok";
      break;
    case qv::UserActionResult::Refused:
      record.result = "refused";
      record.reason = qv::UserActionResultName(result);
      break;
    default:
      record.result = "ignored";
      record.reason = qv::UserActionResultName(result);
      break;
  }
}

}  // namespace qv::session
