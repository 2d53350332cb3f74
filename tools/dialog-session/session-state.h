// The session's state as JSON, built from its public accessors: the open
// panels with their controls and summaries, the print settings, the last
// print's job options, the alerts, the log, the records of every operation,
// the destination, the submitted job and the options for lp -o.
#pragma once

#include <string>

#include "tools/dialog-session/dialog-session.h"

namespace qv::session {

Json SessionState(DialogSession& session);

// The state (or any JSON) as indented text, invalid UTF-8 replaced.
std::string StateText(const Json& state);

}  // namespace qv::session
