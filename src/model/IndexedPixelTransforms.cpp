/*
 * Transforms pictures while keeping their palette-index planes aligned with the pixels. Each
 * transform first makes the pixel result, then passes carryPlanes a function that names the source
 * pixel of a given target pixel. That function must describe the same geometry as the pixel
 * operation, or an index would end up beside another pixel's colour.
 */
#include "model/IndexedPixelTransforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ferno {

namespace {

// Builds a target plane of width x height from the source plane; source(x,
// y, sx, sy) names the source pixel of a target pixel, or false for none.
template <class T, class Source>
std::vector<T> mappedPlane(const std::vector<T>& plane, int sourceWidth, int width, int height, Source& source)
{
    std::vector<T> out(std::size_t(width) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sx = 0, sy = 0;
            if (!source(x, y, sx, sy)) continue;
            const std::size_t from = std::size_t(sy) * std::size_t(sourceWidth) + std::size_t(sx);
            if (from < plane.size()) out[std::size_t(y) * std::size_t(width) + std::size_t(x)] = plane[from];
        }
    return out;
}

// The two kinds of plane are carried independently, each only if the source has it. The new planes
// take their size from the target, so it must already have its final dimensions.
template <class Source> void carryPlanes(const PixelBuffer& from, PixelBuffer& to, Source source)
{
    if (const auto* plane = from.pixelIndices())
        to.setPixelIndices(mappedPlane(*plane, from.width(), to.width(), to.height(), source));
    if (const auto* wide = from.pixelIndicesWide())
        to.setPixelIndicesWide(mappedPlane(*wide, from.width(), to.width(), to.height(), source));
}

} // namespace

PixelBuffer turnedKeepingIndices(const PixelBuffer& image, ArtworkTurn turn)
{
    const int w = image.width(), h = image.height();
    PixelBuffer out;
    switch (turn) {
    case ArtworkTurn::clockwise:
        out = image.rotatedClockwise();
        carryPlanes(image, out, [&](int x, int y, int& sx, int& sy) {
            // The left column, read from the bottom up, becomes the top row: with h = 3, target
            // (0, 0) takes source (0, 2).
            sx = y;
            sy = h - 1 - x;
            return true;
        });
        break;
    case ArtworkTurn::counterClockwise:
        out = image.rotatedCounterClockwise();
        carryPlanes(image, out, [&](int x, int y, int& sx, int& sy) {
            // The right column, read from the top down, becomes the top row: with w = 4, target
            // (0, 0) takes source (3, 0).
            sx = w - 1 - y;
            sy = x;
            return true;
        });
        break;
    case ArtworkTurn::half:
        out = image.rotated180();
        carryPlanes(image, out, [&](int x, int y, int& sx, int& sy) {
            sx = w - 1 - x;
            sy = h - 1 - y;
            return true;
        });
        break;
    }
    return out;
}

PixelBuffer flippedKeepingIndices(const PixelBuffer& image, bool horizontal)
{
    const int w = image.width(), h = image.height();
    PixelBuffer out = horizontal ? image.flippedHorizontally() : image.flippedVertically();
    carryPlanes(image, out, [&](int x, int y, int& sx, int& sy) {
        sx = horizontal ? w - 1 - x : x;
        sy = horizontal ? y : h - 1 - y;
        return true;
    });
    return out;
}

PixelBuffer placedKeepingIndices(const PixelBuffer& image, int width, int height, int ox, int oy, std::uint32_t fill)
{
    // Nothing moves: the picture itself, still shared with its partners.
    if (!fill && ox == 0 && oy == 0 && width == image.width() && height == image.height()) return image;
    PixelBuffer out = fill ? PixelBuffer::filled(width, height, fill) : PixelBuffer(width, height);
    const int w = image.width(), h = image.height();
    // The target columns that the image covers, x1 excluded. An image 8 wide at ox = -3 in a width
    // of 10 gives x0 = 0 and x1 = 5, so five pixels are copied per row, starting at source column
    // 3.
    const int x0 = std::max(0, ox), x1 = std::min(width, ox + w);
    // An image wholly to one side has x1 <= x0; without this test the copy length would go
    // negative and wrap to a huge size.
    if (x1 > x0) {
        const auto src = image.pixels();
        auto dst = out.mutablePixels();
        for (int y = std::max(0, oy); y < std::min(height, oy + h); ++y)
            std::memcpy(dst.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x0)) * 4,
                src.data() + (std::size_t(y - oy) * std::size_t(w) + std::size_t(x0 - ox)) * 4,
                std::size_t(x1 - x0) * 4);
        out.remakeTilesFromPixels();
    }
    // Unlike a turn or flip, a placement can leave target pixels without a source. Their index is
    // 0 even where the pixels received a non-zero fill.
    carryPlanes(image, out, [&](int x, int y, int& sx, int& sy) {
        sx = x - ox;
        sy = y - oy;
        return sx >= 0 && sy >= 0 && sx < w && sy < h;
    });
    return out;
}

PixelBuffer placedKeepingIndices(const PixelBuffer& image, int width, int height, const Point& offset)
{
    // Held within reach, the sums of an offset and a side stay in range.
    constexpr double reach = double(1 << 30);
    // Clamping comes before the conversion because turning an out-of-range double into an int is
    // undefined. An offset of -2.7 becomes -2.
    const auto whole = [&](double v) { return std::isfinite(v) ? int(std::clamp(std::trunc(v), -reach, reach)) : int(reach); };
    return placedKeepingIndices(image, width, height, whole(offset.x), whole(offset.y));
}

PixelBuffer resizedKeepingIndices(const PixelBuffer& image, int width, int height)
{
    const int w = image.width(), h = image.height();
    PixelBuffer out = image.resized(width, height);
    if (out.width() == w && out.height() == h) return out; // the source itself, planes and all
    carryPlanes(image, out, [&](int x, int y, int& sx, int& sy) {
        // The product is formed in 64 bits since a coordinate times a side can exceed an int.
        // Going from 4 to 8 wide, target column 5 takes 5 * 4 / 8 = 2.
        sx = int(std::int64_t(x) * w / width);
        sy = int(std::int64_t(y) * h / height);
        return w > 0 && h > 0;
    });
    return out;
}

// The doubled pixels alone don't tell which source pixel each came from, so the choice is worked
// out again here for the index planes.
PixelBuffer scale2xKeepingIndices(const PixelBuffer& image)
{
    PixelBuffer out = image.scale2x();
    if (!image.hasPixelIndices() && !image.hasPixelIndicesWide()) return out;
    const int w = image.width(), h = image.height();
    // The index of the neighbour whose colour the doubling chose.
    const auto at = [&](int x, int y) { return image.pixel(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)); };
    carryPlanes(image, out, [&](int tx, int ty, int& sx, int& sy) {
        // Each source pixel becomes a 2 x 2 block: target (5, 2) belongs to source (2, 1) and is
        // its upper right quarter.
        const int x = tx / 2, y = ty / 2;
        const bool right = tx % 2, down = ty % 2;
        const std::uint32_t above = at(x, y - 1), after = at(x + 1, y), before = at(x - 1, y), below = at(x, y + 1);
        sx = x;
        sy = y;
        // The same tests as the doubling itself, naming the neighbour taken.
        if (!right && !down && before == above && before != below && above != after)
            sy = y - 1;
        else if (right && !down && above == after && above != before && after != below)
            sx = x + 1;
        else if (!right && down && below == before && below != after && before != above)
            sx = x - 1;
        else if (right && down && after == below && after != above && below != before)
            sy = y + 1;
        // A test can choose a neighbour beyond the border. The clamp then names the edge pixel,
        // the same one whose colour was compared through at().
        sx = std::clamp(sx, 0, w - 1);
        sy = std::clamp(sy, 0, h - 1);
        return true;
    });
    return out;
}

} // namespace ferno
