#pragma once

// The tilemap layer card: New Tilemap Layer over the canvas, and the image
// card (Tilemap Layer from File, Convert to Tilemap Layer). Its body is
// the tilemap layer form: name, tile size within the source's limits, the
// grid it gives, the divide warning, a preview of the picture with the
// grid over it, and the choice of a new or an existing tileset. Every
// control writes its dialog field straight away; Create or Convert follows
// the tile-size limits while the card is open.

#include "ui/window/CardHost.h"

#include <memory>

namespace ferno {

class EditorSession;

// isFromFile: the image card (picture from a file or a layer).
CardBuilder tilemapLayerCard(std::weak_ptr<EditorSession> session, bool isFromFile);

} // namespace ferno
