// The security panel's input checks on its entry fields.
#pragma once

#include "pdeframework/controls/text-field.h"

// Whether the field's text is the empty string; false without a field.
bool IsEmptyEditText(const qv::TextField* field);

// Whether the field's integer value (its text's leading integer) is 0, as for
// "0", "000" or a text without leading digits; false without a field.
bool IsZeroEditText(const qv::TextField* field);
