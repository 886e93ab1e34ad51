#pragma once

// The receivers of the tilemap and sprite-sheet commands in the command
// table.

#include "export/SpriteSheetImportPort.h"

namespace ferno {

class CommandRoutes;

// Without an engine (none is given until the picture importers bring one),
// "showImportSpriteSheetDialog" stays unreceived and the menus keep Import
// Sprite Sheet disabled.
void registerTilemapCommands(CommandRoutes& routes, SpriteSheetImportEngine engine = {});

} // namespace ferno
