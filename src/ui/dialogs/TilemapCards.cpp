/*
 * Registers three card builders on the host, two of them from one tilemap builder told apart by a
 * flag. They capture a weak pointer, so a registered builder doesn't keep the session alive.
 */
#include "ui/dialogs/TilemapCards.h"

#include "editor/EditorSession.h"
#include "ui/dialogs/SpriteSheetImportCard.h"
#include "ui/dialogs/TilemapLayerCard.h"

namespace ferno {

void installTilemapCards(CardHost& host, EditorSession& session, SpriteSheetImportEngine engine)
{
    const std::weak_ptr<EditorSession> weak = session.weak_from_this();
    host.setBuilder(DialogCard::newTilemap, tilemapLayerCard(weak, false));
    host.setBuilder(DialogCard::tilemapFromFile, tilemapLayerCard(weak, true));
    host.setBuilder(DialogCard::importSpriteSheet, importSpriteSheetCard(weak, std::move(engine)));
}

} // namespace ferno
