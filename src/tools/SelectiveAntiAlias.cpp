/*
 * Softens the corners of a stroke in three passes: collect the stroke as a set of cel indices,
 * derive one opaque blend colour, then visit each stroke pixel and fill suitable empty diagonals.
 * The artwork is changed in place, and the same pixels are returned. The stroke set itself is
 * never extended, so added pixels don't create new corners.
 */
#include "tools/SelectiveAntiAlias.h"

#include <algorithm>
#include <set>

namespace ferno {

std::vector<ColoredPixel> selectiveAntiAliasPixels(const std::vector<PixelPoint>& path, PixelColor color,
    Artwork& artwork, int layerIndex, std::int64_t celX, std::int64_t celY,
    const std::unordered_set<std::int64_t>& strokePixels, double factor)
{
    std::vector<ColoredPixel> added;
    // Written as a negated test so that a NaN factor is turned away too.
    if (!(factor > 0) || layerIndex < 0 || std::size_t(layerIndex) >= artwork.layers.size()) return added;
    const Uuid layerId = artwork.layers[std::size_t(layerIndex)].id;
    const std::int64_t w = artwork.layers[std::size_t(layerIndex)].width;
    const std::int64_t h = artwork.layers[std::size_t(layerIndex)].height;
    if (w < 1 || h < 1) return added;

    // Ascending index order keeps the result the same from run to run.
    std::set<std::int64_t> stroke(strokePixels.begin(), strokePixels.end());
    if (stroke.empty())
        for (const PixelPoint& p : path) {
            const std::int64_t x = p.x - celX;
            const std::int64_t y = p.y - celY;
            if (x >= 0 && y >= 0 && x < w && y < h) stroke.insert(y * w + x);
        }
    const auto inStroke = [&](std::int64_t x, std::int64_t y) {
        // The range test must come before the lookup: with w = 8, the point (-1, 1) would
        // otherwise become index 7, the last pixel of row 0.
        return x >= 0 && y >= 0 && x < w && y < h && stroke.contains(y * w + x);
    };

    // The stroke's colour is that of its first pixel, in index order, that isn't fully
    // transparent; the given colour stands in when there is none.
    PixelColor base = color;
    for (const std::int64_t index : stroke) {
        const PixelColor c = artwork.pixel(layerId, int(index % w), int(index / w));
        if (c.a != 0) {
            base = c;
            break;
        }
    }
    // The given colour's share: a factor of 0.4 gives 0.5, so channels 200 and 100 mix to 150.
    // From a factor of 1.4 on, the given colour is used alone.
    const double t = std::clamp(0.5 * factor + 0.3, 0.0, 1.0);
    const auto mix = [&](std::uint8_t a, std::uint8_t b) { return std::uint8_t(t * double(a) + (1 - t) * double(b)); };
    const PixelColor antiAlias {mix(color.r, base.r), mix(color.g, base.g), mix(color.b, base.b), 255};

    std::set<std::int64_t> written;
    for (const std::int64_t index : stroke) {
        const std::int64_t cx = index % w;
        const std::int64_t cy = index / w;
        const bool beside = inStroke(cx - 1, cy) || inStroke(cx + 1, cy);
        const bool aboveOrBelow = inStroke(cx, cy - 1) || inStroke(cx, cy + 1);
        if (!beside || !aboveOrBelow) continue;
        for (const auto& [dx, dy] : {std::pair {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
            const std::int64_t nx = cx + dx;
            const std::int64_t ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || inStroke(nx, ny)) continue;
            if (artwork.pixel(layerId, int(nx), int(ny)).a != 0) continue;
            // Exactly one of the two cells between the corner and the diagonal must be in the
            // stroke. For the stroke (0,1), (1,1), (1,2), the corner (1,1) fills (0,0) and (2,2);
            // (0,2) has both cells in the stroke and (2,0) neither, so they stay empty.
            if (inStroke(cx + dx, cy) == inStroke(cx, cy + dy)) continue;
            if (!written.insert(ny * w + nx).second) continue;
            artwork.setPixel(layerIndex, int(nx), int(ny), antiAlias);
            added.push_back({int(nx), int(ny), antiAlias});
        }
    }
    return added;
}

} // namespace ferno
