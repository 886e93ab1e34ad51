#include "commands/ArtworkTransforms.h"

#include "commands/CanvasChange.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace ferno {

ArtworkTurn artworkTurnFromAngle(int angle)
{
    if (angle == -90) return ArtworkTurn::counterClockwise;
    if (angle == 180) return ArtworkTurn::half;
    return ArtworkTurn::clockwise;
}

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

template <class Source> void carryPlanes(const PixelBuffer& from, PixelBuffer& to, Source source)
{
    if (const auto* plane = from.pixelIndices())
        to.setPixelIndices(mappedPlane(*plane, from.width(), to.width(), to.height(), source));
    if (const auto* wide = from.pixelIndicesWide())
        to.setPixelIndicesWide(mappedPlane(*wide, from.width(), to.width(), to.height(), source));
}

} // namespace

// ---- Pixel transforms ----------------------------------------------------------

PixelBuffer turnedKeepingIndices(const PixelBuffer& image, ArtworkTurn turn)
{
    const int w = image.width(), h = image.height();
    PixelBuffer out;
    switch (turn) {
    case ArtworkTurn::clockwise:
        out = image.rotatedClockwise();
        carryPlanes(image, out, [&](int x, int y, int& sx, int& sy) {
            sx = y;
            sy = h - 1 - x;
            return true;
        });
        break;
    case ArtworkTurn::counterClockwise:
        out = image.rotatedCounterClockwise();
        carryPlanes(image, out, [&](int x, int y, int& sx, int& sy) {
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
    PixelBuffer out = fill ? PixelBuffer::filled(width, height, fill) : PixelBuffer(width, height);
    const int w = image.width(), h = image.height();
    const int x0 = std::max(0, ox), x1 = std::min(width, ox + w);
    if (x1 > x0) {
        const auto src = image.pixels();
        auto dst = out.mutablePixels();
        for (int y = std::max(0, oy); y < std::min(height, oy + h); ++y)
            std::memcpy(dst.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x0)) * 4,
                src.data() + (std::size_t(y - oy) * std::size_t(w) + std::size_t(x0 - ox)) * 4,
                std::size_t(x1 - x0) * 4);
        out.remakeTilesFromPixels();
    }
    carryPlanes(image, out, [&](int x, int y, int& sx, int& sy) {
        sx = x - ox;
        sy = y - oy;
        return sx >= 0 && sy >= 0 && sx < w && sy < h;
    });
    return out;
}

PixelBuffer resizedKeepingIndices(const PixelBuffer& image, int width, int height)
{
    const int w = image.width(), h = image.height();
    PixelBuffer out = image.resized(width, height);
    if (out.width() == w && out.height() == h) return out; // the source itself, planes and all
    carryPlanes(image, out, [&](int x, int y, int& sx, int& sy) {
        sx = int(std::int64_t(x) * w / width);
        sy = int(std::int64_t(y) * h / height);
        return w > 0 && h > 0;
    });
    return out;
}

PixelBuffer scale2xKeepingIndices(const PixelBuffer& image)
{
    PixelBuffer out = image.scale2x();
    if (!image.hasPixelIndices() && !image.hasPixelIndicesWide()) return out;
    const int w = image.width(), h = image.height();
    // The index of the neighbour whose colour the doubling chose.
    const auto at = [&](int x, int y) { return image.pixel(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)); };
    carryPlanes(image, out, [&](int tx, int ty, int& sx, int& sy) {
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
        sx = std::clamp(sx, 0, w - 1);
        sy = std::clamp(sy, 0, h - 1);
        return true;
    });
    return out;
}

// ---- Whole-artwork edits: one canvas change each ---------------------------------

void turnArtwork(Artwork& artwork, ArtworkTurn turn, std::vector<CanvasGuide>* guides, const FontManager* fonts)
{
    const auto o = turn == ArtworkTurn::clockwise ? CanvasChange::Orientation::clockwise
        : turn == ArtworkTurn::counterClockwise   ? CanvasChange::Orientation::counterClockwise
                                                  : CanvasChange::Orientation::half;
    changeCanvas(artwork, CanvasChange::oriented(artwork, o), {.guides = guides, .fonts = fonts});
    artwork.selection.reset();
}

void flipArtwork(Artwork& artwork, bool horizontal, std::vector<CanvasGuide>* guides, const FontManager* fonts)
{
    const auto o = horizontal ? CanvasChange::Orientation::mirrorX : CanvasChange::Orientation::mirrorY;
    changeCanvas(artwork, CanvasChange::oriented(artwork, o), {.guides = guides, .fonts = fonts});
    artwork.selection.reset();
}

std::pair<int, int> anchorOffset(AnchorPoint anchor, int oldWidth, int oldHeight, int newWidth, int newHeight)
{
    const int raw = int(anchor);
    const int dw = newWidth - oldWidth, dh = newHeight - oldHeight;
    const auto part = [](int step, int delta) { return step == 0 ? 0 : (step == 1 ? delta / 2 : delta); };
    return {part(raw % 3, dw), part(raw / 3, dh)};
}

std::optional<int> clampedCanvasSide(std::int64_t requested)
{
    if (requested < 1) return std::nullopt;
    return int(std::min<std::int64_t>(requested, maxCanvasSide));
}

std::optional<CanvasChange> canvasSizeChange(
    const Artwork& artwork, std::int64_t requestedWidth, std::int64_t requestedHeight, AnchorPoint anchor)
{
    const auto width = clampedCanvasSide(requestedWidth);
    const auto height = clampedCanvasSide(requestedHeight);
    if (!width || !height || (*width == artwork.width && *height == artwork.height)) return std::nullopt;
    const auto [dx, dy] = anchorOffset(anchor, artwork.width, artwork.height, *width, *height);
    CanvasChange change = CanvasChange::placed(*width, *height, dx, dy);
    change.fillsBackground = true;
    return change;
}

bool resizeArtworkCanvas(Artwork& artwork, std::int64_t requestedWidth, std::int64_t requestedHeight,
    AnchorPoint anchor, std::vector<CanvasGuide>* guides)
{
    const std::optional<CanvasChange> change = canvasSizeChange(artwork, requestedWidth, requestedHeight, anchor);
    if (!change) return false;
    changeCanvas(artwork, *change, {.guides = guides});
    artwork.selection.reset();
    return true;
}

namespace {

bool holdsNothing(const PixelBuffer& image)
{
    return image.nonEmptyTileCount() == 0 && !image.hasPixelIndices() && !image.hasPixelIndicesWide();
}

// The bytes of a w x h picture that holds anything: the flat array, at most
// every tile of its mirror, and its index plane.
std::uint64_t pictureMemory(std::uint64_t w, std::uint64_t h, const PixelBuffer& like)
{
    std::uint64_t total = PixelBuffer::fullPictureBytes(
        std::int64_t(std::min<std::uint64_t>(w, 1u << 30)), std::int64_t(std::min<std::uint64_t>(h, 1u << 30)));
    if (like.hasPixelIndicesWide())
        total += w * h * 2;
    else if (like.hasPixelIndices())
        total += w * h;
    return total;
}

} // namespace

std::uint64_t scaledCanvasMemory(const Artwork& artwork, std::int64_t requestedWidth, std::int64_t requestedHeight)
{
    const auto width = clampedCanvasSide(requestedWidth);
    const auto height = clampedCanvasSide(requestedHeight);
    if (!width || !height || artwork.width < 1 || artwork.height < 1) return 0;
    const double sx = double(*width) / artwork.width, sy = double(*height) / artwork.height;
    std::uint64_t total = 0;
    for (const Frame& frame : artwork.frames)
        for (const ArtworkLayer& layer : artwork.layers) {
            const Trace* cel = frame.trace(layer.id);
            if (!cel || cel->tilemapGrid || holdsNothing(cel->image)) continue;
            if (layer.isReference)
                total += pictureMemory(std::uint64_t(std::ceil(cel->image.width() * sx)),
                    std::uint64_t(std::ceil(cel->image.height() * sy)), cel->image);
            else
                total += pictureMemory(std::uint64_t(*width), std::uint64_t(*height), cel->image);
        }
    // Tiles scale with the canvas.
    for (const Tileset& tileset : artwork.tilesets)
        total += std::uint64_t(tileset.tiles.size()) * std::uint64_t(std::ceil(tileset.tileWidth * sx))
            * std::uint64_t(std::ceil(tileset.tileHeight * sy)) * 4;
    return total;
}

std::size_t scaledCelCount(const Artwork& artwork)
{
    return resampledCelCount(artwork);
}

bool scaleArtworkCanvas(Artwork& artwork, std::int64_t requestedWidth, std::int64_t requestedHeight,
    ScalingAlgorithm algorithm, const std::function<bool()>& isCancelled, const std::function<void(double)>& report,
    std::vector<CanvasGuide>* guides)
{
    const auto width = clampedCanvasSide(requestedWidth);
    const auto height = clampedCanvasSide(requestedHeight);
    if (!width || !height) return false;
    // The selection keeps its coordinates; everything drawn scales.
    return changeCanvas(artwork, CanvasChange::scaled(*width, *height, algorithm),
        {.guides = guides, .isCancelled = isCancelled, .report = report});
}

} // namespace ferno
