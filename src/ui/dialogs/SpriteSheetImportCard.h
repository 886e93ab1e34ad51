#pragma once

// The editor window's Import Sprite Sheet card: the import dialog content
// over the window's sprite fields, its detections on the session's worker.
// Import follows the cell limit while the card is open.

#include "export/SpriteSheetImportPort.h"
#include "ui/window/CardHost.h"

#include <memory>

namespace ferno {

class EditorSession;

CardBuilder importSpriteSheetCard(std::weak_ptr<EditorSession> session, SpriteSheetImportEngine engine);

} // namespace ferno
