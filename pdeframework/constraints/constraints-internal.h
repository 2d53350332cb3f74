// What the matching pass and the disabling rules share inside the engine.
#pragma once

#include "pdeframework/constraints/ui-constraints-list.h"
#include "pdeframework/constraints/update-lookups.h"

struct PDEControlData;

namespace qv {

// UIConstraintsPPDDisableSingleControlOrItemArgument with the update's
// lookups, which it tells when it writes a move to the ticket.
void DisableSingleControlOrItem(PDEControlData* record, const UIConstraintRecord& constraint,
                                UpdateLookups& lookups);

}  // namespace qv
