#include "tools/FillTool.h"

#include "model/CelLinks.h"
#include "tools/CelOrigin.h"
#include "tools/SampledPicture.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        return PixelBuffer::pixelOfTile(image_.tile(t), x, y);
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

namespace {

// Packed pixels of the cel as rows of w: straight from the flat array when
// the cel has the layer's size, else copied once from the tiles (zero
// outside the image).
class PackedRows {
public:
    PackedRows(const PixelBuffer& image, int w, int h)
        : w_(w)
    {
        if (image.width() == w && image.height() == h) {
            flat_ = image.pixels().data();
            return;
        }
        const TileReader pixels(image);
        copy_.resize(std::size_t(w) * std::size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t c = pixels.at(x, y);
                std::uint8_t* d = copy_.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
                d[0] = std::uint8_t(c), d[1] = std::uint8_t(c >> 8), d[2] = std::uint8_t(c >> 16), d[3] = std::uint8_t(c >> 24);
            }
        flat_ = copy_.data();
    }
    const std::uint8_t* row(int y) const { return flat_ + std::size_t(y) * std::size_t(w_) * 4; }
    static std::uint32_t at(const std::uint8_t* row, int x)
    {
        const std::uint8_t* d = row + std::size_t(x) * 4;
        return std::uint32_t(d[0]) | std::uint32_t(d[1]) << 8 | std::uint32_t(d[2]) << 16 | std::uint32_t(d[3]) << 24;
    }

private:
    int w_;
    const std::uint8_t* flat_ = nullptr;
    std::vector<std::uint8_t> copy_;
};

// One bit a pixel, set a run at a time and read a word at a time.
class VisitedBits {
public:
    VisitedBits(int w, int h)
        : wordsPerRow_((std::size_t(w) + 63) / 64)
        , words_(wordsPerRow_ * std::size_t(h), 0)
    {
    }
    bool test(int x, int y) const { return (word(x, y) >> (x & 63)) & 1; }
    // The 64 bits of pixels 64 * index ... 64 * index + 63 of row y.
    std::uint64_t wordAt(int index, int y) const { return words_[std::size_t(y) * wordsPerRow_ + std::size_t(index)]; }
    // All of the 64 pixels from x (a multiple of 64) are set.
    bool fullWord(int x, int y) const { return word(x, y) == ~std::uint64_t(0); }
    void setRun(int y, int x0, int x1)
    {
        std::uint64_t* row = words_.data() + std::size_t(y) * wordsPerRow_;
        for (int x = x0; x <= x1;) {
            const int bit = x & 63;
            const int n = std::min(64 - bit, x1 - x + 1);
            const std::uint64_t mask = n == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << n) - 1) << bit;
            row[std::size_t(x) >> 6] |= mask;
            x += n;
        }
    }

private:
    std::uint64_t word(int x, int y) const { return words_[std::size_t(y) * wordsPerRow_ + (std::size_t(x) >> 6)]; }
    std::size_t wordsPerRow_;
    std::vector<std::uint64_t> words_;
};

// Bit k of the word: whether pixel 64 * index + k of the row has exactly the
// wanted colour (pixels past the width count as not).
std::uint64_t equalWord(const std::uint8_t* row, int index, int width, std::uint32_t wanted)
{
    const int x0 = index * 64;
    const int n = std::min(64, width - x0);
    const std::uint8_t* p = row + std::size_t(x0) * 4;
    std::uint64_t bits = 0;
    int k = 0;
#if defined(__SSE2__)
    const __m128i w = _mm_set1_epi32(int(wanted));
    for (; k + 4 <= n; k += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + std::size_t(k) * 4));
        bits |= std::uint64_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, w)))) << k;
    }
#endif
    for (; k < n; ++k) bits |= std::uint64_t(PackedRows::at(p, k) == wanted) << k;
    return bits;
}

// Bits lo ... hi (0 <= lo <= hi <= 63) set.
std::uint64_t bitRange(int lo, int hi)
{
    const std::uint64_t upTo = hi == 63 ? ~std::uint64_t(0) : (std::uint64_t(1) << (hi + 1)) - 1;
    return upTo & ~((std::uint64_t(1) << lo) - 1);
}

} // namespace

FillChange FillTool::floodFill(const PixelBuffer& image, int w, int h, int startX, int startY, PixelColor target,
    int tolerance, const Selection* selection, int cx, int cy)
{
    FillChange out;
    if (w <= 0 || h <= 0 || startX < 0 || startY < 0 || startX >= w || startY >= h) return out;
    const PackedRows rows(image, w, h);
    const std::uint32_t wanted = target.packed();
    VisitedBits visited(w, h);
    const auto matches = [&](std::uint32_t c) { return tolerance <= 0 ? c == wanted : packedMatch(c, wanted, tolerance); };
    const auto open = [&](const std::uint8_t* row, int x, int y) {
        if (visited.test(x, y)) return false;
        if (selection && !selection->contains(std::int64_t(x) + cx, std::int64_t(y) + cy)) return false;
        return matches(PackedRows::at(row, x));
    };

    // A layer of one colour (an empty one) is filled whole, without a walk:
    // its pixels equal each other exactly when the picture equals itself
    // shifted by a pixel.
    if (!selection && std::size_t(w) * std::size_t(h) > 1) {
        const std::uint8_t* first = rows.row(0);
        const std::size_t bytes = std::size_t(w) * std::size_t(h) * 4;
        if (matches(PackedRows::at(first, 0)) && std::memcmp(first, first + 4, bytes - 4) == 0) {
            for (int y = 0; y < h; ++y) out.addSpanFromRow(y, 0, w - 1, rows.row(y));
            return out;
        }
    }

    // Scanlines: each seed grows into the whole run of open pixels on its
    // row, and every run of open pixels just above and below it becomes a
    // seed. The taken set is the 4-connected region of the start pixel.
    std::vector<std::pair<int, int>> seeds;
    seeds.reserve(std::size_t(std::min<std::int64_t>(std::int64_t(w) * h, 4096)));
    seeds.emplace_back(startX, startY);

    // An exact colour and no selection: the same walk, 64 pixels a step.
    // Open pixels come as words of bits (the wanted colour and not yet
    // visited), so growing a run and finding the runs beside it cost a few
    // instructions per 64 pixels.
    if (!selection && tolerance <= 0) {
        const auto openWord = [&](const std::uint8_t* row, int index, int y) {
            return equalWord(row, index, w, wanted) & ~visited.wordAt(index, y);
        };
        while (!seeds.empty()) {
            const auto [x, y] = seeds.back();
            seeds.pop_back();
            const std::uint8_t* row = rows.row(y);
            const int home = x >> 6;
            const std::uint64_t here = openWord(row, home, y);
            if (!((here >> (x & 63)) & 1)) continue;
            // Left: the lowest bit of the run of ones through x, word by word.
            int left;
            {
                int index = home;
                std::uint64_t bits = here | ~bitRange(0, x & 63); // ones above x do not stop the run
                for (;;) {
                    const std::uint64_t zeros = ~bits;
                    if (zeros != 0) {
                        left = index * 64 + (63 - std::countl_zero(zeros)) + 1;
                        break;
                    }
                    if (index == 0) {
                        left = 0;
                        break;
                    }
                    bits = openWord(row, --index, y);
                }
            }
            int right;
            {
                int index = home;
                std::uint64_t bits = here | bitRange(0, x & 63);
                const int lastIndex = (w - 1) >> 6;
                for (;;) {
                    const std::uint64_t zeros = ~bits;
                    if (zeros != 0) {
                        right = index * 64 + std::countr_zero(zeros) - 1;
                        break;
                    }
                    if (index == lastIndex) {
                        right = w - 1;
                        break;
                    }
                    bits = openWord(row, ++index, y);
                }
            }
            right = std::min(right, w - 1);
            visited.setRun(y, left, right);
            out.addSpanFromRow(y, left, right, row);
            for (const int ny : {y - 1, y + 1}) {
                if (ny < 0 || ny >= h) continue;
                const std::uint8_t* next = rows.row(ny);
                bool inRun = false; // the pixel before the word was open
                for (int index = left >> 6; index <= right >> 6; ++index) {
                    const int lo = index == left >> 6 ? left & 63 : 0;
                    const int hi = index == right >> 6 ? right & 63 : 63;
                    const std::uint64_t span = bitRange(lo, hi);
                    // A row already taken is passed over without reading it.
                    if ((visited.wordAt(index, ny) & span) == span) {
                        inRun = false;
                        continue;
                    }
                    const std::uint64_t open = openWord(next, index, ny) & span;
                    std::uint64_t starts = open & ~((open << 1) | std::uint64_t(inRun && lo == 0));
                    while (starts != 0) {
                        seeds.emplace_back(index * 64 + std::countr_zero(starts), ny);
                        starts &= starts - 1;
                    }
                    inRun = (open >> 63) & 1;
                }
            }
        }
        return out;
    }

    while (!seeds.empty()) {
        const auto [x, y] = seeds.back();
        seeds.pop_back();
        const std::uint8_t* row = rows.row(y);
        if (!open(row, x, y)) continue;
        int left = x;
        while (left > 0 && open(row, left - 1, y)) --left;
        int right = x;
        while (right < w - 1 && open(row, right + 1, y)) ++right;
        visited.setRun(y, left, right);
        out.addSpanFromRow(y, left, right, row);
        for (const int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= h) continue;
            const std::uint8_t* next = rows.row(ny);
            bool inRun = false;
            for (int nx = left; nx <= right; ++nx) {
                // A row already taken is passed over 64 pixels at a time.
                if ((nx & 63) == 0 && nx + 63 <= right && visited.fullWord(nx, ny)) {
                    nx += 63;
                    inRun = false;
                    continue;
                }
                const bool isOpen = open(next, nx, ny);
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

namespace {

// A region found in the canvas-sized picture, as the same pixels of the
// active cel (clipped to the layer) with the cel's own colours as the old
// ones; pixels the cel already holds in the fill colour are left out.
FillChange inCelCoordinates(const FillChange& region, const PixelBuffer& cel, std::int64_t originX,
    std::int64_t originY, int layerWidth, int layerHeight, PixelColor fill)
{
    FillChange out;
    const TileReader pixels(cel);
    const std::uint32_t unchanged = fill.packed();
    for (const FillSpan& s : region.spans()) {
        const std::int64_t y = std::int64_t(s.y) - originY;
        if (y < 0 || y >= layerHeight) continue;
        RowRuns runs(out, pixels, int(y));
        const std::int64_t x0 = std::max<std::int64_t>(std::int64_t(s.x0) - originX, 0);
        const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(s.x1) - originX, layerWidth - 1);
        for (std::int64_t x = x0; x <= x1; ++x)
            if (pixels.at(int(x), int(y)) != unchanged) runs.take(int(x));
        runs.flush();
    }
    return out;
}

} // namespace

void FillTool::pointerDown(ToolContext context, double x, double y)
{
    // The target colour becomes the fill colour of every path below, the
    // tilemap fills' included.
    if (colorTarget == "Background") std::swap(context.foregroundColor, context.backgroundColor);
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
    const PixelColor fill = context.effectiveForegroundColor();

    FillChange change;
    {
        // A layer without a cel in this frame fills the cel its first write
        // makes, as a stroke does.
        const auto prepared = preparedActiveCel(artwork, i);
        if (!prepared) return;
        const PixelBuffer* before = &prepared->image;
        const Selection* selection = artwork.selection ? &*artwork.selection : nullptr;
        if (fillAllLayers) {
            // Searched in canvas coordinates over what the canvas shows.
            const PixelBuffer shown = shownFramePicture(artwork);
            if (p.x < 0 || p.y < 0 || p.x >= shown.width() || p.y >= shown.height()) return;
            const PixelColor target = shown.pixelColor(int(p.x), int(p.y));
            if (colorsMatch(target, fill, 0)) return;
            const FillChange region = contiguous
                ? floodFill(
                    shown, shown.width(), shown.height(), int(p.x), int(p.y), target, tolerance, selection, 0, 0)
                : globalFill(shown, shown.width(), shown.height(), target, tolerance, selection, 0, 0);
            change = inCelCoordinates(region, *before, origin.x, origin.y, layer.width, layer.height, fill);
        } else {
            const PixelColor target = before->pixelColor(int(lx), int(ly));
            if (colorsMatch(target, fill, 0)) return;
            const int cx = int(origin.x);
            const int cy = int(origin.y);
            change = contiguous
                ? floodFill(*before, layer.width, layer.height, int(lx), int(ly), target, tolerance, selection, cx, cy)
                : globalFill(*before, layer.width, layer.height, target, tolerance, selection, cx, cy);
        }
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
