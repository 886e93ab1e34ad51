/*
 * Ties the commands for tilemap layers and sprite-sheet import to the functions that carry them
 * out, each run on the session the command arrives with.
 */
#include "commands/TilemapCommandRoutes.h"

#include "commands/SpriteSheetImport.h"
#include "commands/TilemapCommands.h"
#include "documents/CommandNames.h"
#include "editor/CommandPayloads.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "tools/ToolManager.h"

namespace ferno {

void registerTilemapCommands(CommandRoutes& routes, SpriteSheetImportEngine engine)
{
    routes.receive(command::showNewTilemapLayerDialog,
        [](EditorSession& s, const Notification&) { openNewTilemapLayerDialog(s); });
    // Without a file panel among the session's services the command does nothing.
    routes.receive(command::showNewTilemapFromFileDialog, [](EditorSession& s, const Notification&) {
        if (FilePanel* panel = s.services().filePanel) openTilemapFromFile(s, *panel);
    });
    routes.receive(command::showConvertToTilemapDialog, [](EditorSession& s, const Notification& n) {
        openConvertToTilemap(s, payload::layerIndex(n, s.toolManager().activeLayerIndex()));
    });
    // The receiver keeps its own copy of the engine, as it may run long after this function has
    // returned.
    if (engine.isAvailable())
        routes.receive(command::showImportSpriteSheetDialog, [engine](EditorSession& s, const Notification& n) {
            requestSpriteSheetImport(s, engine, n.userInfo);
        });
}

} // namespace ferno
