// The cipher's one message to the system log.
#pragma once

#include <string>

namespace qv {

// Writes `message` to the system log (syslog, as an error of the user facility)
// and as one line on standard error. Kept apart so that the message can be
// routed to the print dialog's own system log later.
void CipherLog(const std::string& message);

}  // namespace qv
