#pragma once

// The Import Sprite Sheet card: the sheet with its cell grid over it, and
// the grid's fields (frame size, padding, offset, source scale), the read
// order, skip empty, the import mode and the background removal, each bound
// to its dialog field. Import follows the cell limit while the card is open.

#include "export/SpriteSheetImportPort.h"
#include "ui/window/CardHost.h"

#include <memory>

namespace ferno {

class EditorSession;

CardBuilder importSpriteSheetCard(std::weak_ptr<EditorSession> session, SpriteSheetImportEngine engine);

} // namespace ferno
