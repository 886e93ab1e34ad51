/*
 * Grows and shrinks canvas masks by thresholding a city-block distance map. Growing measures from
 * each pixel to the nearest selected one, and shrinking to the nearest unselected one. The mask
 * must hold exactly width x height bytes, and sizes or radii below 1 leave it untouched.
 */
#include "commands/SelectionEdits.h"

#include <algorithm>

namespace ferno {

namespace {

// City-block distance from every pixel to the nearest pixel where `source`
// holds, by two raster passes; `far` where there is none.
std::vector<std::int32_t> manhattanDistance(
    const std::vector<std::uint8_t>& mask, int width, int height, bool toSet, std::int32_t far)
{
    const std::size_t W = std::size_t(width), H = std::size_t(height);
    std::vector<std::int32_t> d(W * H);
    for (std::size_t i = 0; i < W * H; ++i) d[i] = (mask[i] != 0) == toSet ? 0 : far;
    // This pass carries distances in from the left and above, and the reverse pass from the right
    // and below. Both are needed to cover all four directions.
    for (std::size_t y = 0; y < H; ++y)
        for (std::size_t x = 0; x < W; ++x) {
            std::int32_t& v = d[y * W + x];
            if (x > 0) v = std::min(v, d[y * W + x - 1] + 1);
            if (y > 0) v = std::min(v, d[(y - 1) * W + x] + 1);
        }
    for (std::size_t y = H; y-- > 0;)
        for (std::size_t x = W; x-- > 0;) {
            std::int32_t& v = d[y * W + x];
            if (x + 1 < W) v = std::min(v, d[y * W + x + 1] + 1);
            if (y + 1 < H) v = std::min(v, d[(y + 1) * W + x] + 1);
        }
    return d;
}

} // namespace

void expandMask(std::vector<std::uint8_t>& mask, int width, int height, int radius)
{
    if (width < 1 || height < 1 || radius < 1) return;
    // The canvas is convex, so paths inside it reach every diamond neighbour.
    const std::int32_t far = std::int32_t(std::min<std::int64_t>(std::int64_t(width) + height + 2, 1 << 30));
    const auto d = manhattanDistance(mask, width, height, true, far);
    // A lone pixel grown by radius 1 becomes a plus of five.
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = d[i] <= radius ? 1 : 0;
}

void contractMask(std::vector<std::uint8_t>& mask, int width, int height, int radius, bool atBounds)
{
    if (width < 1 || height < 1 || radius < 1) return;
    const std::int32_t far = std::int32_t(std::min<std::int64_t>(std::int64_t(width) + height + 2, 1 << 30));
    const auto d = manhattanDistance(mask, width, height, false, far);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            if (!mask[i]) continue;
            bool clear = d[i] <= radius;
            if (atBounds) {
                // Counts steps to the first pixel outside the canvas, so column 0 is at distance 1
                // and radius 1 already clears it.
                const int edge = std::min({x + 1, y + 1, width - x, height - y});
                clear = clear || edge <= radius;
            }
            if (clear) mask[i] = 0;
        }
}

} // namespace ferno
