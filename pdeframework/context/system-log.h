// The system log lives with the platform layer that uses it; the framework's
// diagnostics keep reaching it under this name.
#pragma once

#include "pdeframework/host/system-log.h"
