#pragma once

// The pure artwork edits behind the Select and Edit menus: new selections
// made from the canvas, pixel edits under the selection, and the canvas
// crop. Each works on artwork values only and reports a refusal by giving
// nothing; the commands record and announce.

#include "commands/CanvasChange.h"
#include "model/Artwork.h"
#include "model/PixelColor.h"
#include "model/Selection.h"
#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ferno {

// ---- Selections ----

Selection wholeCanvasSelection(int width, int height);
// The canvas pixels outside the selection; none when that is nothing.
std::optional<Selection> invertedSelection(const Selection& selection, int width, int height);
// A soft selection from the alpha of a layer's cel in the active frame,
// moved by the cel's position; none for a group, a bad index or no alpha.
std::optional<Selection> selectionFromLayerAlpha(const Artwork& artwork, int layerIndex);
// The canvas pixels whose colour in the layer's cel is exactly the colour;
// none when nothing matches or the index names no layer.
std::optional<Selection> selectionOfColor(const Artwork& artwork, int layerIndex, PixelColor color);
// The canvas pixels of the cells of a tilemap layer's cel in the active
// frame whose tile (flips aside) is one of the tiles; none when no cell
// shows one or the index names no tilemap layer.
std::optional<Selection> selectionOfTileCells(
    const Artwork& artwork, int layerIndex, const std::set<std::int64_t>& tiles);

// The selection rasterised onto the canvas (1 = selected), W x H flags.
std::vector<std::uint8_t> canvasMask(const Selection& selection, int width, int height);
// Expands or contracts a canvas mask by an L1 (diamond) radius in place,
// in O(W x H) whatever the radius. Contract with atBounds treats the area
// outside the canvas as unselected.
void expandMask(std::vector<std::uint8_t>& mask, int width, int height, int radius);
void contractMask(std::vector<std::uint8_t>& mask, int width, int height, int radius, bool atBounds);
// The bounding box of a canvas mask as a freeform selection; none when empty.
std::optional<Selection> selectionFromMask(const std::vector<std::uint8_t>& mask, int width, int height);

// ---- Pixels under the selection ----

// Whether the layer or a group holding it is locked.
bool isLockedForEdits(const Artwork& artwork, int layerIndex);

// Clears the selected pixels of the layer's active cel (the whole cel
// without a selection), mapping canvas pixels through the cel's position.
// Makes the cel when missing. False for a bad index.
bool clearSelectedCelPixels(Artwork& artwork, int layerIndex);
// Paints the selected pixels (the whole cel without a selection).
bool fillSelectedCelPixels(Artwork& artwork, int layerIndex, PixelColor color);

// The selected pixels of the layer's cel in the active frame as a block of
// the selection's bounds, read through the cel's position; none without a
// selection, for a bad index, or for bounds under one pixel or larger
// than a document side.
std::optional<RgbaImage> copySelectedCelPixels(const Artwork& artwork, int layerIndex);

// ---- Crop ----

// The canvas change that keeps the rectangle (in canvas pixels, truncated to
// whole ones): none under one pixel or beyond a document side.
std::optional<CanvasChange> cropChange(const Rect& rect);
// Crops the canvas to the rectangle as that change: every cel keeps what it
// showed inside it, and everything drawn moves with the pixels. False
// (nothing changed) for a rectangle cropChange refuses.
bool cropArtworkToRect(Artwork& artwork, const Rect& rect, std::vector<CanvasGuide>* guides = nullptr);
// The union over frames of the pixels the canvas shows (every layer drawn
// as the compositor draws it: effects, tiles and texts included; no
// reference pictures); it starts and ends on the tile grid of every
// tilemap layer that draws (or at the canvas edge). None when empty or when
// it is the whole canvas.
std::optional<Rect> trimRect(const Artwork& artwork);

} // namespace ferno
