#include "tools/FillTool.h"

#include "tools/CelOrigin.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace ferno {

namespace {

// Packed pixels read from the 64 x 64 tiles of an image: transparent black
// outside the image and in an empty tile.
class TileReader {
public:
    explicit TileReader(const PixelBuffer& image)
        : image_(image)
        , across_(std::size_t(image.tilesAcross()))
        , width_(image.width())
        , height_(image.height())
    {
    }
    std::uint32_t at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        const std::size_t t = std::size_t(y / PixelBuffer::tileSize) * across_ + std::size_t(x / PixelBuffer::tileSize);
        if (t >= image_.tileCount()) return 0;
        const std::uint8_t* d = image_.tile(t).data();
        if (!d) return 0;
        d += PixelBuffer::tileByteOffset(x, y);
        return std::uint32_t(d[0]) | std::uint32_t(d[1]) << 8 | std::uint32_t(d[2]) << 16 | std::uint32_t(d[3]) << 24;
    }

private:
    const PixelBuffer& image_;
    std::size_t across_;
    int width_;
    int height_;
};

bool packedMatch(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// Collects the taken pixels of one row into runs; flush at the row's end.
class RowRuns {
public:
    RowRuns(FillChange& out, const TileReader& pixels, int y)
        : out_(out)
        , pixels_(pixels)
        , y_(y)
    {
    }
    void take(int x)
    {
        if (start_ >= 0 && x == end_ + 1) {
            end_ = x;
            return;
        }
        flush();
        start_ = end_ = x;
    }
    void flush()
    {
        if (start_ < 0) return;
        out_.addSpan(y_, start_, end_, [&](int x) { return pixels_.at(x, y_); });
        start_ = -1;
    }

private:
    FillChange& out_;
    const TileReader& pixels_;
    int y_;
    int start_ = -1;
    int end_ = -1;
};

} // namespace

bool FillTool::colorsMatch(PixelColor a, PixelColor b, int tolerance)
{
    return packedMatch(a.packed(), b.packed(), tolerance);
}

FillChange FillTool::floodFill(const PixelBuffer& image, int w, int h, int startX, int startY, PixelColor target,
    int tolerance, const Selection* selection, int cx, int cy)
{
    FillChange out;
    if (w <= 0 || h <= 0 || startX < 0 || startY < 0 || startX >= w || startY >= h) return out;
    const TileReader pixels(image);
    const std::uint32_t wanted = target.packed();
    const auto index = [w](int x, int y) { return std::size_t(y) * std::size_t(w) + std::size_t(x); };
    std::vector<bool> visited(std::size_t(w) * std::size_t(h), false);
    const auto open = [&](int x, int y) {
        if (visited[index(x, y)]) return false;
        if (selection && !selection->contains(std::int64_t(x) + cx, std::int64_t(y) + cy)) return false;
        return packedMatch(pixels.at(x, y), wanted, tolerance);
    };

    // Scanlines: each seed grows into the whole run of open pixels on its
    // row, and every run of open pixels just above and below it becomes a
    // seed. The taken set is the 4-connected region of the start pixel.
    std::vector<std::pair<int, int>> seeds;
    seeds.reserve(std::size_t(std::min<std::int64_t>(std::int64_t(w) * h, 4096)));
    seeds.emplace_back(startX, startY);
    while (!seeds.empty()) {
        // Plain names, not a structured binding: the lambda below captures y.
        const int x = seeds.back().first;
        const int y = seeds.back().second;
        seeds.pop_back();
        if (!open(x, y)) continue;
        int left = x;
        while (left > 0 && open(left - 1, y)) --left;
        int right = x;
        while (right < w - 1 && open(right + 1, y)) ++right;
        for (int i = left; i <= right; ++i) visited[index(i, y)] = true;
        out.addSpan(y, left, right, [&](int i) { return pixels.at(i, y); });
        for (const int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= h) continue;
            bool inRun = false;
            for (int nx = left; nx <= right; ++nx) {
                const bool isOpen = open(nx, ny);
                if (isOpen && !inRun) seeds.emplace_back(nx, ny);
                inRun = isOpen;
            }
        }
    }
    return out;
}

FillChange FillTool::globalFill(const PixelBuffer& image, int w, int h, PixelColor target, int tolerance,
    const Selection* selection, int cx, int cy)
{
    FillChange out;
    const TileReader pixels(image);
    const std::uint32_t wanted = target.packed();
    const auto take = [&](int x, int y, std::uint32_t c) {
        return (!selection || selection->contains(std::int64_t(x) + cx, std::int64_t(y) + cy))
            && packedMatch(c, wanted, tolerance);
    };
    const bool transparentCanMatch
        = target.r <= tolerance && target.g <= tolerance && target.b <= tolerance && target.a <= tolerance;
    if (!transparentCanMatch) {
        // Only painted pixels can match: empty tiles are skipped whole.
        constexpr int T = PixelBuffer::tileSize;
        const int across = image.tilesAcross();
        for (std::size_t t = 0; t < image.tileCount() && across > 0; ++t) {
            if (image.tile(t).isEmpty()) continue;
            const int tx = int(t % std::size_t(across)) * T;
            const int ty = int(t / std::size_t(across)) * T;
            const int cols = std::min(T, image.width() - tx);
            const int rows = std::min(T, image.height() - ty);
            for (int r = 0; r < rows; ++r) {
                RowRuns runs(out, pixels, ty + r);
                for (int c = 0; c < cols; ++c) {
                    const std::uint32_t color = pixels.at(tx + c, ty + r);
                    if ((color >> 24) != 0 && take(tx + c, ty + r, color)) runs.take(tx + c);
                }
                runs.flush();
            }
        }
        return out;
    }
    for (int y = 0; y < h; ++y) {
        RowRuns runs(out, pixels, y);
        for (int x = 0; x < w; ++x)
            if (take(x, y, pixels.at(x, y))) runs.take(x);
        runs.flush();
    }
    return out;
}

void FillTool::pointerDown(ToolContext context, double x, double y)
{
    const int i = context.activeLayerIndex;
    const Artwork& artwork = context.artwork;
    if (i < 0 || std::size_t(i) >= artwork.layers.size() || artwork.isLayerEffectivelyLocked(i)) {
        context.warn("Layer is locked.");
        return;
    }
    const PixelPoint p = context.pixelPoint(x, y);
    fillPixels_ = {};
    const ArtworkLayer& layer = artwork.layers[std::size_t(i)];

    if (layer.isTilemap) {
        tilemapHelper_.beginStroke(artwork, i);
        Artwork work = context.takeWorkingArtwork();
        if (context.tilemapStampMode)
            tilemapHelper_.stampFill(p.x, p.y, context.stampPackedTileID, work, context);
        else
            tilemapHelper_.paintFill(p.x, p.y, work, context);
        context.updateArtwork(std::move(work));
        return;
    }

    const CelOrigin origin = CelOrigin::of(artwork, i);
    const std::int64_t lx = p.x - origin.x;
    const std::int64_t ly = p.y - origin.y;
    if (lx < 0 || ly < 0 || lx >= layer.width || ly >= layer.height) return;
    const PixelColor target = artwork.pixel(layer.id, int(lx), int(ly));
    const PixelColor fill = context.effectiveForegroundColor();
    if (colorsMatch(target, fill, 0)) return;

    FillChange change;
    {
        const auto before = artwork.activeCelImage(i);
        if (!before) return;
        const Selection* selection = artwork.selection ? &*artwork.selection : nullptr;
        const int cx = int(origin.x);
        const int cy = int(origin.y);
        change = contiguous
            ? floodFill(*before, layer.width, layer.height, int(lx), int(ly), target, tolerance, selection, cx, cy)
            : globalFill(*before, layer.width, layer.height, target, tolerance, selection, cx, cy);
    } // the before image is let go here, so the write below copies no pixels for it
    if (change.isEmpty()) return;

    const Uuid layerId = layer.id;
    Artwork work = context.takeWorkingArtwork();
    const bool linked = work.prepareActiveCel(i);
    if (Trace* cel = activeCelOf(work, layerId)) change.writeTo(cel->image, fill);
    work.commitActiveCelChange(i, linked);
    context.updateArtwork(std::move(work));
    fillPixels_ = std::move(change);
}

void FillTool::pointerUp(ToolContext context, double, double)
{
    const int i = context.activeLayerIndex;
    const auto& layers = context.artwork.layers;
    if (i >= 0 && std::size_t(i) < layers.size() && layers[std::size_t(i)].isTilemap) {
        tilemapHelper_.commitStroke(context, context.tilemapStampMode ? "Stamp Fill" : "Fill (Tilemap)", "fill.tool");
        fillPixels_ = {};
        return;
    }
    if (!fillPixels_.isEmpty())
        if (const auto image = context.artwork.activeCelImage(i))
            fillPixels_.record("Fill", "fill.tool", i, *image, context);
    fillPixels_ = {};
}

void FillTool::reset()
{
    fillPixels_ = {};
    tilemapHelper_.reset();
}

} // namespace ferno
