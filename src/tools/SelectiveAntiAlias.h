#pragma once

// Selective anti-aliasing of a finished freehand stroke: at each corner of
// the stroke (a pixel with a stroke neighbour beside it and one above or
// below) the empty diagonal pixel that closes the step gets a blend of the
// given colour and the stroke's colour.

#include "model/Artwork.h"
#include "tools/StrokeGeometry.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace ferno {

struct ColoredPixel {
    int x = 0;
    int y = 0;
    PixelColor color;
};

// Writes the anti-aliasing pixels into layer L's cel (cel coordinates) and
// returns them. The stroke is the set of pixel indices (y x layer width + x)
// when not empty, else the path's canvas points moved by (-celX, -celY).
// Nothing for a factor of 0 or less or a layer index out of range.
std::vector<ColoredPixel> selectiveAntiAliasPixels(const std::vector<PixelPoint>& path, PixelColor color,
    Artwork& artwork, int layerIndex, std::int64_t celX, std::int64_t celY,
    const std::unordered_set<std::int64_t>& strokePixels, double factor);

} // namespace ferno
