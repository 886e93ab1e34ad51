/*
 * Answers three questions for the canvas: which colour and layer names lie at a pixel, which
 * tilemap cell holds it, and which squares a brush outline move redraws. Both probes turn a
 * ShownPixel into a HoveredPixel through named() and run inside withinMemory(). The free function
 * reads the artwork afresh at each call, while HoverProbe keeps its ShownPixels between calls and
 * rebuilds them when the background or layer signature differs.
 */
#include "canvas/input/HoverProbe.h"

#include "render/ShownPixel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace ferno {

namespace {

HoveredPixel named(const Artwork& artwork, const ShownPixel& shown)
{
    HoveredPixel out;
    out.color = shown.color;
    // Names keep the order of layerIds. An id the artwork does not hold is skipped, so there can
    // be fewer names than ids.
    for (const Uuid& id : shown.layerIds)
        if (const auto i = artwork.layerIndex(id)) out.layerNames.push_back(artwork.layers[*i].name);
    return out;
}

// The status bar's reading is no edit: without memory for the stack it
// tells nothing rather than end the gesture that asked.
template <class Read> HoveredPixel withinMemory(Read&& read)
{
    // Only these two exceptions end here, giving transparent black with no names; others reach the
    // caller.
    try {
        return read();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return {};
}

} // namespace

HoveredPixel probeHoveredPixel(const Artwork& artwork, int px, int py, EffectBakeCache* bakes)
{
    return withinMemory([&] { return named(artwork, shownPixelAt(artwork, px, py, bakes)); });
}

HoveredPixel HoverProbe::probe(const Artwork& artwork, int px, int py, EffectBakeCache* bakes)
{
    // Tested first, so a pointer outside the canvas neither builds a stack nor drops the kept one.
    if (px < 0 || py < 0 || px >= artwork.width || py >= artwork.height) return {};
    return withinMemory([&] {
        if (!shown_ || background_ != artwork.backgroundColor
            || shown_->signature() != layerSignature(artwork, artwork.activeFrameIndex)) {
            // The old stack goes before the new one is built, so the two are never held together.
            // If building throws, shown_ stays empty, builds_ does not count it and the next probe
            // tries again. bakes matters only here; a kept stack is read without it.
            shown_.reset();
            shown_.emplace(artwork, bakes);
            background_ = artwork.backgroundColor;
            ++builds_;
        }
        return named(artwork, shown_->at(px, py));
    });
}

std::optional<std::pair<int, int>> tilemapCellAt(const Artwork& artwork, int activeLayerIndex, int px, int py)
{
    if (activeLayerIndex < 0 || activeLayerIndex >= static_cast<int>(artwork.layers.size())) return std::nullopt;
    const ArtworkLayer& layer = artwork.layers[static_cast<std::size_t>(activeLayerIndex)];
    if (!layer.isTilemap || !layer.gridWidth || !layer.gridHeight || !layer.tilesetID) return std::nullopt;
    const auto tileset = std::find_if(
        artwork.tilesets.begin(), artwork.tilesets.end(), [&](const Tileset& t) { return t.id == *layer.tilesetID; });
    if (tileset == artwork.tilesets.end() || *layer.gridWidth < 1 || *layer.gridHeight < 1) return std::nullopt;
    // A tileset without a usable tile size (a damaged file) has no cells.
    if (tileset->tileWidth <= 0 || tileset->tileHeight <= 0) return std::nullopt;
    // With 16 x 16 tiles, pixel (35, 15) gives cell (2, 0). Division rounds toward zero, so px =
    // -3 would give column 0; that is why the next line tests the sign of px and py themselves.
    const int col = px / tileset->tileWidth, row = py / tileset->tileHeight;
    if (px < 0 || py < 0 || col >= *layer.gridWidth || row >= *layer.gridHeight) return std::nullopt;
    return std::pair {col, row};
}

std::vector<Rect> cursorAreaRects(Point pointer, std::optional<Point> previous, double zoom, int largestToolSize)
{
    // At zoom 4 with size 10 this is 4 * 18 + 8 = 80, plus 4 = 84. At zoom 1 with size 1 the sum
    // is 17, so the floor of 24 applies and the side is 28.
    const double side = std::max(zoom * (largestToolSize + 8) + 8, 24.0) + 4; // grown by 2 on every edge
    auto square = [side](Point c) { return Rect {{c.x - side / 2, c.y - side / 2}, {side, side}}; };
    std::vector<Rect> rects {square(pointer)};
    if (previous) rects.push_back(square(*previous));
    return rects;
}

} // namespace ferno
