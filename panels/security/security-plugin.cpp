// The security plug-in's entry: the factory of its principal class, the only
// symbol the module exports.

#include "panels/security/security-pane.h"
#include "pdeframework/host/plugin-module.h"

QV_EXPORT_PDE_PLUGIN(SecurityPanePlugIn_1F0C2B7A_5D3E_4A19_8C62_0E9D4B7A3F15)
