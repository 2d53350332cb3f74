// The finishing plug-in's entry: the factory of its principal class, the only
// symbol the module exports.

#include "panels/finishing/finishing-pane.h"
#include "pdeframework/host/plugin-module.h"

QV_EXPORT_PDE_PLUGIN(FinishingPanePlugIn_6A2D91C4_7B08_4E53_9F1A_2C5E8D047B36)
