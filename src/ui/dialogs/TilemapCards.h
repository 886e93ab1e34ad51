#pragma once

// Puts the tilemap cards and the Import Sprite Sheet card into a window's
// card host.

#include "export/SpriteSheetImportPort.h"

namespace ferno {

class CardHost;
class EditorSession;

void installTilemapCards(CardHost& host, EditorSession& session, SpriteSheetImportEngine engine = {});

} // namespace ferno
