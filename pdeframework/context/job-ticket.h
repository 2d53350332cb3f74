// The job ticket side of the panels: choices written into the model
// dictionary and marked in the host's PPD, values read back from it, and the
// copy of the model dictionary to the top level of the print settings when
// printing starts.
#pragma once

#include <string>
#include <string_view>

#include "pdeframework/context/pde-session.h"

// Stores the keyword of choice `choiceIndex` of `option` under the option
// keyword in the model dictionary and marks it in the dialog's PPD (unless it
// is marked already). Nothing at all without a PDESession, an option, the
// dialog's PPD, or for an index outside the option's choices.
void UpdateTicketWithPPDOption(PDESession* session, PPDUIOption* option, int choiceIndex);

// The string the model dictionary holds under `key`: 0 with `value` set, or
// -1 when there is none (logging "PDECoreGetModelDictionary ERR" when there is
// no model dictionary), the key is missing or the value is not a string.
int PDECustomGetJobTicketPPDDict(PDESession* session, const std::string* key, std::string* value);

// Copies every entry of the model dictionary of the current destination to
// the top level of the print settings.
void ticketCopyToRoot(PMPrintSettings settings, PMPrintSession session, std::string_view modelKey);

// Stores every entry of `dictionary` whose key is a string at the top level
// of the print settings (not locked), in the dictionary's order. Always 0.
int ticketCFDictionaryMapToTicket(PMPrintSettings settings, const qv::DictionaryRef& dictionary);
