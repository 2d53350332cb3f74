// Moving a panel value table's values to and from the model dictionary of the
// current destination.
#pragma once

#include <string_view>

#include "pdeframework/host/print-session.h"
#include "pdeframework/table/panel-value-table.h"

// Stores the value of every row that is not a static text and has a key and
// a value in the model dictionary of `modelKey`, under the row's key.
// Nothing without a table or a model dictionary.
void ticketWritePrintSettings(const PanelValueTableRow* table, PMPrintSettings settings,
                              PMPrintSession session, std::string_view modelKey);

// Replaces the value of every such row (key present, not a static text) with
// a copy of the string the model dictionary holds under its key; a missing
// entry leaves the row as it was.
void ticketGetPrintSettings(PanelValueTableRow* table, PMPrintSettings settings,
                            PMPrintSession session, std::string_view modelKey);
