#pragma once

// The layer commands' receivers in the command table.

#include "commands/LayerCommandSupport.h"

namespace ferno {

class CommandRoutes;

struct LayerCommandPorts {
    // The "Delete layer?" question; without it Delete Layer does nothing.
    ConfirmQuestion confirm;
};

void registerLayerCommands(CommandRoutes& routes, LayerCommandPorts ports);

} // namespace ferno
