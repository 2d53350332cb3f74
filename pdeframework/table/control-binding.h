// The binding of a control-table record to its PPD option: the control's
// zero-based value is a choice index of the record's option, and a change
// reaches the model dictionary and the host's PPD.
#pragma once

#include "pdeframework/context/pde-session.h"
#include "pdeframework/table/control-table.h"

// Stores and marks the choice the control shows (UpdateTicketWithPPDOption).
// Nothing for a pop-up with nothing selected or without PPD info, or for a
// value outside the option's choices.
void UpdateTicketWithPDEControl(PDEControlData* record, PDESession* session);

// Writes the control's choice after the constraints engine moved it: stores
// the choice keyword under the record's key in the model dictionary, makes it
// the option's current choice and marks it in the host's PPD. A record
// without PPD info uses an option built for its key for the time of the
// call. Nothing without a record, a key, such an option, or for a value
// outside the option's choices; without a PPD nothing is marked but the entry
// is still written.
void PDECustomSetJobTicketWithArgument(PDEControlData* record, PDESession* session);
