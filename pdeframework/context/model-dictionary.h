// The model dictionary: the mutable dictionary in the print settings, under
// the model key and then the queue id, into which all panels of one model
// write their choices for one print queue. Both lookups make what is missing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pdeframework/context/pde-session.h"

// The model dictionary of the panel's model key and of the queue fixed when
// the core context was filled. None on failure, with
// "PDECoreGetModelDictionary error1:%d" in the system log when there are no
// print settings or no model key, and "PDECoreGetModelDictionary error3" when
// no per-model dictionary or no queue id is at hand. A per-model value that is
// not a dictionary gives none without a message.
qv::DictionaryRef PDECoreGetModelDictionary(PDESession* session);

// The queue id of the session's current printer; none without one.
std::optional<std::string> ticketGetPrintQueueName(PMPrintSession session);

// The model dictionary of `modelKey` for the destination current at the time
// of the call (so it follows a change of printer). None on failure, silently.
qv::DictionaryRef ticketGetModelDictionary(PMPrintSettings settings, PMPrintSession session,
                                           std::string_view modelKey);
