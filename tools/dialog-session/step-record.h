// What the session records of each operation: the state's steps.
#pragma once

#include <string>

#include "pdeframework/controls/user-action.h"

namespace qv::session {

// Where an operation comes from: its origin ("window", "Print button", a
// script's "FILE:LINE", "argument N") and, for a step of the step language,
// the step as written (a secret text masked). Without a text the record shows
// the operation's own words, never a typed text.
struct Source {
  // An origin alone is a source.
  Source(std::string origin = "") : origin(std::move(origin)) {}  // NOLINT
  Source(const char* origin) : origin(origin) {}                  // NOLINT
  Source(std::string origin, std::string text) : origin(std::move(origin)), text(std::move(text)) {}
  std::string origin;
  std::string text;
};

// What one operation did.
struct StepRecord {
  std::string text;    // the operation as written (secret texts masked)
  std::string origin;  // where it was written
  std::string result;  // "ok", "ignored", "refused" or "error"
  std::string reason;  // why it was ignored or refused, or the error message
  std::string panel;   // the panel the operation acted on, when one
};

// Records a widget's answer: "ok" when done, else refused or ignored with why.
void RecordResult(StepRecord& record, qv::UserActionResult result);

}  // namespace qv::session
