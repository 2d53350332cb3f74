// Filling a panel's core context when the panel is made.
#pragma once

#include <string_view>

#include "pdeframework/context/pde-session.h"

// Fills the session's core context: the model key (the plug-in's constant,
// "770" or "750"), the queue id of the destination current now (empty when
// the session has none) and the PPD's "PageSize" option with its paper
// records (left empty without a PPD). Always 0.
OSStatus PDECoreOnInitialize(PDESession* session, std::string_view modelKey);
