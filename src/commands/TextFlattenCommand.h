#pragma once

// Flattening a text layer: its text drawn once into a canvas-size cel of the
// active frame, and the layer an ordinary pixel layer. One undo step; undo
// and redo find the layer and the frame by id.

#include "base/Uuid.h"
#include "model/PixelBuffer.h"
#include "model/TextContent.h"
#include "text/TextRasterizer.h"

namespace ferno {

class CommandRoutes;
class EditorSession;
class FontManager;

// Flattens the layer with that id, in the artwork's active frame (no cel is
// written when that index lies outside the frames). Does nothing, and
// returns false, unless the layer exists and is a text layer with a text.
// The id is taken by value: the command replaces the artwork it may live in.
bool flattenTextLayer(EditorSession& session, Uuid layerId, const FontManager& fonts);
// Flattens the active layer.
bool flattenActiveTextLayer(EditorSession& session, const FontManager& fonts);
// What the menu, the text tool's row and the text-layer card run: an open
// text edit ends first (the text flattened is the text shown), then the
// layer being edited, else the active layer, is flattened (with the shared
// font library unless another is given).
bool flattenTextFromEditor(EditorSession& session, const FontManager* fonts = nullptr);

// Receives "flattenTextLayer" (the shared font library).
void registerTextFlattenCommand(CommandRoutes& routes);

} // namespace ferno
