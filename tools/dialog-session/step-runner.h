// The step language run against the dialog session: each step becomes one of
// its typed operations, recorded as written, the text typed or pasted into a
// secure field masked.
#pragma once

#include <functional>
#include <string>

#include "tools/dialog-session/dialog-session.h"
#include "tools/dialog-session/script.h"

namespace qv::session {

// What a step needs from the front end running it.
struct StepHooks {
  // Reads the line an input step types (prompt, whether to echo it); the
  // default reads standard input, without echo for a secure field on a
  // terminal.
  DialogSession::LineReader readLine;
  // Shows the state a state step asks for (as indented JSON text).
  std::function<void(const std::string& state)> showState;
};

// Runs one step; throws as the operation does.
void RunStep(DialogSession& session, const Step& step, const StepHooks& hooks = {});

// The step as recorded: words joined by blanks, quoted where they hold
// blanks or quotes, the text (third word) replaced by as many asterisks as it
// has characters when `secretText`.
std::string RecordedStepText(const Step& step, bool secretText);

}  // namespace qv::session
