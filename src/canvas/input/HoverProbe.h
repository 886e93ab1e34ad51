#pragma once

// What the canvas reports about the pixel under a resting pointer: the
// colour shown there and the layers painted there, the tilemap cell it lies
// in, and the squares around the brush outline that a move redraws.

#include "base/Geometry.h"
#include "model/Artwork.h"
#include "render/EffectBakeCache.h"
#include "render/ShownPixel.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferno {

struct HoveredPixel {
    // The colour shown; transparent black outside the canvas.
    PixelColor color {0, 0, 0, 0};
    // Up to three layers painted at the pixel, topmost first.
    std::vector<std::string> layerNames;
};

// The colour the canvas shows at the pixel (over the artwork's background
// colour) and the layers painting there, whatever their kind, read as the
// eyedropper reads them. Effects bake through the cache when one is given
// (the canvas's own).
HoveredPixel probeHoveredPixel(const Artwork& artwork, int px, int py, EffectBakeCache* bakes = nullptr);

// The same readings for a pointer that moves over a document: the layer
// stack read is kept while the artwork shows the same picture (the same
// layer signature and background), so moves over an unchanged document
// build it once, however many layers it has, not at every move.
class HoverProbe {
public:
    HoveredPixel probe(const Artwork& artwork, int px, int py, EffectBakeCache* bakes = nullptr);
    // Lets go of the kept readings (and the pictures they share).
    void forget() { shown_.reset(); }
    // Stacks built so far.
    std::size_t stackBuilds() const { return builds_; }

private:
    std::optional<ShownPixels> shown_;
    std::vector<std::uint8_t> background_;
    std::size_t builds_ = 0;
};

// The cell (column, row) of the active tilemap layer's grid under a canvas
// pixel, or none (not a tilemap, no usable tileset, outside the grid).
std::optional<std::pair<int, int>> tilemapCellAt(const Artwork& artwork, int activeLayerIndex, int px, int py);

// The squares a move of the brush outline redraws: one centred on the
// pointer and, when known, one on where the outline was last drawn. Their
// side grows with the zoom and the largest of the tool sizes.
std::vector<Rect> cursorAreaRects(Point pointer, std::optional<Point> previous, double zoom, int largestToolSize);

} // namespace ferno
