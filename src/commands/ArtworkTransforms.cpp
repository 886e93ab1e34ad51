#include "commands/ArtworkTransforms.h"

#include "model/TileCellFlags.h"
#include "text/FontManager.h"
#include "text/TextCaretGeometry.h"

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

// ---- Tilemap cells -------------------------------------------------------------

using tilemapCell::flagMask;
using tilemapCell::transformedFlags;
constexpr auto cellLookup = tilemapCell::lookup;
using tilemapCell::firstFlagsWhere;

// The flags that draw a cell right when its tile itself was turned: the
// turned tile read through them shows what the old tile showed through the
// old flags at the pixel the target pixel came from.
template <class Back> std::uint32_t flagsOverTurnedTile(std::uint32_t old, Back back)
{
    return firstFlagsWhere(old, [&](std::uint32_t flags, int n, int x, int y) {
        const auto [lx, ly] = cellLookup(flags, n, x, y);
        const auto [bx, by] = back(n, x, y);
        return back(n, lx, ly) == cellLookup(old, n, bx, by);
    });
}

// The cel's grid rearranged: new cell (c, r) of a gw x gh grid takes old cell
// back(c, r); flags follow the same map inside each tile, or, when the
// tiles themselves were turned, keep showing what they showed.
template <class Back> void transformGrid(Trace& cel, int newWidth, int newHeight, Back back, bool tilesTurned = false)
{
    const int ow = cel.tilemapGridWidth.value_or(0);
    const auto& old = *cel.tilemapGrid;
    std::array<std::uint32_t, 8> flagTable {};
    for (std::uint32_t f = 0; f < 8; ++f)
        flagTable[f] = tilesTurned ? flagsOverTurnedTile(f << 29, back) : transformedFlags(f << 29, back);
    std::vector<std::uint32_t> grid(std::size_t(newWidth) * std::size_t(newHeight), 0);
    for (int r = 0; r < newHeight; ++r)
        for (int c = 0; c < newWidth; ++c) {
            const auto [oc, orow] = back.cell(c, r);
            const std::size_t from = std::size_t(orow) * std::size_t(ow) + std::size_t(oc);
            if (from >= old.size()) continue;
            const std::uint32_t value = old[from];
            grid[std::size_t(r) * std::size_t(newWidth) + std::size_t(c)]
                = (value & tilemapCell::indexMask) | flagTable[(value & flagMask) >> 29];
        }
    cel.tilemapGrid = std::move(grid);
    cel.tilemapGridWidth = newWidth;
    cel.tilemapGridHeight = newHeight;
    cel.tilemapGridGeneration += 2;
}

bool hasGrid(const Trace& cel, const ArtworkLayer& layer)
{
    return cel.tilemapGrid && cel.tilemapGridWidth && cel.tilemapGridHeight && cel.tilesetID && layer.tileWidth
        && layer.tileHeight && *layer.tileWidth > 0 && *layer.tileHeight > 0;
}

// ---- Geometry of the canvas ------------------------------------------------------

// Maps points of a W x H canvas (continuous coordinates).
struct CanvasMap {
    enum Kind { turnCW, turnCCW, half, mirrorX, mirrorY } kind;
    double w, h;
    Point operator()(Point p) const
    {
        switch (kind) {
        case turnCW: return {h - p.y, p.x};
        case turnCCW: return {p.y, w - p.x};
        case half: return {w - p.x, h - p.y};
        case mirrorX: return {w - p.x, p.y};
        case mirrorY: return {p.x, h - p.y};
        }
        return p;
    }
    bool swapsAxes() const { return kind == turnCW || kind == turnCCW; }
};

template <class Map> Rect mappedRect(const Rect& r, const Map& map)
{
    const Point a = map(Point {r.minX(), r.minY()});
    const Point b = map(Point {r.maxX(), r.maxY()});
    const double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return Rect {Point {x, y}, Size {std::max(a.x, b.x) - x, std::max(a.y, b.y) - y}};
}

template <class Map> void mapSlices(Artwork& artwork, const Map& map)
{
    if (artwork.slices.empty()) return;
    for (Slice& slice : artwork.slices.mutableItems()) {
        slice.bounds = mappedRect(slice.bounds, map);
        if (slice.center) slice.center = mappedRect(*slice.center, map);
        if (slice.pivot) slice.pivot = map(*slice.pivot);
    }
}

void mapGuides(std::vector<CanvasGuide>* guides, const CanvasMap& map)
{
    if (!guides) return;
    for (CanvasGuide& guide : *guides) {
        const bool horizontal = guide.orientation == GuideOrientation::horizontal;
        const Point p = map(horizontal ? Point {0, guide.position} : Point {guide.position, 0});
        if (map.swapsAxes()) {
            guide.orientation = horizontal ? GuideOrientation::vertical : GuideOrientation::horizontal;
            guide.position = horizontal ? p.x : p.y;
        } else {
            guide.position = horizontal ? p.y : p.x;
        }
    }
}

int narrowed(double v)
{
    return int(std::clamp(std::round(v), -double(1 << 30), double(1 << 30)));
}

// Texts are drawn from their characters, not from a cel: the frame goes
// where the map puts it, and a turn turns the text with the picture while a
// mirror keeps it reading forwards.
void mapTexts(Artwork& artwork, const CanvasMap& map, const FontManager& fonts)
{
    const int quarters = map.kind == CanvasMap::turnCW ? 1
        : map.kind == CanvasMap::turnCCW               ? 3
        : map.kind == CanvasMap::half                  ? 2
                                                       : 0;
    for (ArtworkLayer& layer : artwork.layers) {
        if (!layer.isText || !layer.text) continue;
        TextContent& text = *layer.text;
        const Point at = mappedRect(TextCaretGeometry::textBoxRect(text, fonts), map).origin;
        text.boxMode.origin = {narrowed(at.x), narrowed(at.y)};
        text.rotation = Rotation90((int(text.rotation) + quarters * 90) % 360);
    }
}

// A placed axis runs through pixel centres (x = 10 is column 10's middle);
// a negative one is the canvas centre, which stays the centre.
void mapSymmetry(SymmetryState& s, const CanvasMap& map)
{
    const bool swaps = map.swapsAxes();
    const Point moved = map(Point {s.axisX + 0.5, s.axisY + 0.5});
    const double fromX = swaps ? s.axisY : s.axisX, fromY = swaps ? s.axisX : s.axisY;
    s.axisX = fromX < 0 ? fromX : moved.x - 0.5;
    s.axisY = fromY < 0 ? fromY : moved.y - 0.5;
    if (swaps) {
        const auto across = [](SymmetryMode m) {
            SymmetryMode out {std::uint8_t(m.rawValue & ~(SymmetryMode::vertical | SymmetryMode::horizontal))};
            if (m.contains(SymmetryMode::vertical)) out.insert(SymmetryMode::horizontal);
            if (m.contains(SymmetryMode::horizontal)) out.insert(SymmetryMode::vertical);
            return out;
        };
        s.mode = across(s.mode);
        s.lastUsedMode = across(s.lastUsedMode);
    }
    // Quarter turns and mirrors take each diagonal onto the other.
    if (map.kind != CanvasMap::half
        && (s.mode.contains(SymmetryMode::diagonal) || s.mode.contains(SymmetryMode::antiDiagonal)))
        s.diagonalFlipped = !s.diagonalFlipped;
}

// The cel rectangle's new top-left under the map (whole pixels).
Point mappedPosition(const Trace& cel, int width, int height, const CanvasMap& map)
{
    const Rect r {cel.position, Size {double(width), double(height)}};
    return mappedRect(r, map).origin;
}

// One whole-artwork turn or mirror. image(buffer) transforms a cel picture;
// back(n, x, y) maps a target pixel of an n x n tile to its source pixel.
template <class ImageOp, class Back>
void transformEveryCel(Artwork& artwork, const CanvasMap& map, ImageOp image, Back back, const FontManager& fonts)
{
    for (Frame& frame : artwork.frames)
        for (const ArtworkLayer& layer : artwork.layers) {
            Trace* cel = frame.trace(layer.id);
            if (!cel) continue;
            const int iw = cel->image.width(), ih = cel->image.height();
    // Tiles that are not square cannot be drawn a quarter turned by their
    // flags: under a quarter turn such tilesets turn the tiles themselves
    // (their sides swap, as do those of the layers drawing with them).
    const auto turnsTiles
        = [&](const ArtworkLayer& layer) { return map.swapsAxes() && *layer.tileWidth != *layer.tileHeight; };
    if (map.swapsAxes())
        for (Tileset& tileset : artwork.tilesets) {
            if (tileset.tileWidth == tileset.tileHeight) continue;
            for (PixelBuffer& tile : tileset.tiles) tile = image(tile);
            std::swap(tileset.tileWidth, tileset.tileHeight);
            tileset.rebuildHashIndex();
            ++tileset.contentGeneration;
        }
            if (hasGrid(*cel, layer)) {
                const int gw = *cel->tilemapGridWidth, gh = *cel->tilemapGridHeight;
                const int nw = map.swapsAxes() ? gh : gw;
                const int nh = map.swapsAxes() ? gw : gh;
                auto cellBack = back;
                cellBack.gw = gw;
                cellBack.gh = gh;
                transformGrid(*cel, nw, nh, cellBack, turnsTiles(layer));
                cel->image = image(cel->image);
                continue;
            }
            cel->position = mappedPosition(*cel, iw, ih, map);
            cel->image = image(cel->image);
        }
    mapSlices(artwork, map);
    mapTexts(artwork, map, fonts);
    mapSymmetry(artwork.symmetry, map);
    artwork.selection.reset();
}

// Target pixel -> source pixel of a tile (n x n) and target cell -> source
// cell of a grid (gw x gh source cells).
struct TurnBack {
    ArtworkTurn turn;
    int gw = 0, gh = 0;
    std::pair<int, int> operator()(int n, int x, int y) const
    {
        switch (turn) {
        case ArtworkTurn::clockwise: return {y, n - 1 - x};
        case ArtworkTurn::counterClockwise: return {n - 1 - y, x};
        case ArtworkTurn::half: return {n - 1 - x, n - 1 - y};
        }
        return {x, y};
    }
    std::pair<int, int> cell(int c, int r) const
    {
        switch (turn) {
        case ArtworkTurn::clockwise: return {r, gh - 1 - c};
        case ArtworkTurn::counterClockwise: return {gw - 1 - r, c};
        case ArtworkTurn::half: return {gw - 1 - c, gh - 1 - r};
        }
        return {c, r};
    }
};

struct MirrorBack {
    bool horizontal;
    int gw = 0, gh = 0;
    std::pair<int, int> operator()(int n, int x, int y) const
    {
        return horizontal ? std::pair {n - 1 - x, y} : std::pair {x, n - 1 - y};
    }
    std::pair<int, int> cell(int c, int r) const
    {
        return horizontal ? std::pair {gw - 1 - c, r} : std::pair {c, gh - 1 - r};
    }
};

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
        if (!right && !down && before == above && before != below && above != after) sy = y - 1;
        else if (right && !down && above == after && above != before && after != below) sx = x + 1;
        else if (!right && down && below == before && below != after && before != above) sx = x - 1;
        else if (right && down && after == below && after != above && below != before) sy = y + 1;
        sx = std::clamp(sx, 0, w - 1);
        sy = std::clamp(sy, 0, h - 1);
        return true;
    });
    return out;
}

// ---- Turns and mirrors ---------------------------------------------------------

void turnArtwork(Artwork& artwork, ArtworkTurn turn, std::vector<CanvasGuide>* guides, const FontManager* fonts)
{
    const CanvasMap map {turn == ArtworkTurn::clockwise
            ? CanvasMap::turnCW
            : (turn == ArtworkTurn::counterClockwise ? CanvasMap::turnCCW : CanvasMap::half),
        double(artwork.width), double(artwork.height)};
    transformEveryCel(
        artwork, map, [turn](const PixelBuffer& image) { return turnedKeepingIndices(image, turn); }, TurnBack {turn},
        fonts ? *fonts : FontManager::shared());
    mapGuides(guides, map);
    if (turn == ArtworkTurn::half) return;
    std::swap(artwork.width, artwork.height);
    for (ArtworkLayer& layer : artwork.layers) {
        std::swap(layer.width, layer.height);
        if (!layer.isTilemap) continue;
        std::swap(layer.gridWidth, layer.gridHeight);
        // Tiles that were not square turned in their tileset.
        std::swap(layer.tileWidth, layer.tileHeight);
    }
}

void flipArtwork(Artwork& artwork, bool horizontal, std::vector<CanvasGuide>* guides, const FontManager* fonts)
{
    const CanvasMap map {horizontal ? CanvasMap::mirrorX : CanvasMap::mirrorY, double(artwork.width),
        double(artwork.height)};
    transformEveryCel(
        artwork, map, [horizontal](const PixelBuffer& image) { return flippedKeepingIndices(image, horizontal); },
        MirrorBack {horizontal}, fonts ? *fonts : FontManager::shared());
    mapGuides(guides, map);
}

// ---- Canvas size ---------------------------------------------------------------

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

bool resizeArtworkCanvas(
    Artwork& artwork, std::int64_t requestedWidth, std::int64_t requestedHeight, AnchorPoint anchor,
    std::vector<CanvasGuide>* guides)
{
    const auto width = clampedCanvasSide(requestedWidth);
    const auto height = clampedCanvasSide(requestedHeight);
    if (!width || !height || (*width == artwork.width && *height == artwork.height)) return false;
    const auto [dx, dy] = anchorOffset(anchor, artwork.width, artwork.height, *width, *height);
    for (Frame& frame : artwork.frames)
        for (const ArtworkLayer& layer : artwork.layers) {
            Trace* cel = frame.trace(layer.id);
            if (!cel) continue;
            if (layer.isReference) {
                // A reference picture keeps its pixels and moves with the art.
                cel->position = Point {cel->position.x + dx, cel->position.y + dy};
                continue;
            }
            if (hasGrid(*cel, layer)) {
                const int tw = *layer.tileWidth, th = *layer.tileHeight;
                const int gw = std::max(*width / tw, 1), gh = std::max(*height / th, 1);
                const int cdx = dx / tw, cdy = dy / th;
                struct Shift {
                    int cdx, cdy;
                    std::pair<int, int> operator()(int, int x, int y) const { return {x, y}; }
                    std::pair<int, int> cell(int c, int r) const { return {c - cdx, r - cdy}; }
                };
                const int ow = *cel->tilemapGridWidth, oh = *cel->tilemapGridHeight;
                // Cells shifted off the old grid read nothing.
                std::vector<std::uint32_t> grid(std::size_t(gw) * std::size_t(gh), 0);
                for (int r = 0; r < gh; ++r)
                    for (int c = 0; c < gw; ++c) {
                        const auto [oc, orow] = Shift {cdx, cdy}.cell(c, r);
                        if (oc < 0 || orow < 0 || oc >= ow || orow >= oh) continue;
                        const std::size_t from = std::size_t(orow) * std::size_t(ow) + std::size_t(oc);
                        if (from < cel->tilemapGrid->size())
                            grid[std::size_t(r) * std::size_t(gw) + std::size_t(c)] = (*cel->tilemapGrid)[from];
                    }
                cel->tilemapGrid = std::move(grid);
                cel->tilemapGridWidth = gw;
                cel->tilemapGridHeight = gh;
                cel->tilemapGridGeneration += 2;
                cel->image = PixelBuffer(gw * tw, gh * th);
                cel->position = Point {0, 0};
                continue;
            }
            const PixelBuffer& old = cel->image;
            std::uint32_t fill = 0;
            if (layer.isBackground && old.width() > 0 && old.height() > 0)
                fill = old.pixel(old.width() / 2, old.height() / 2);
            const int ox = dx + int(cel->position.x), oy = dy + int(cel->position.y);
            cel->image = placedKeepingIndices(old, *width, *height, ox, oy, fill);
            cel->position = Point {0, 0};
        }
    const auto shift = [dx = double(dx), dy = double(dy)](Point p) { return Point {p.x + dx, p.y + dy}; };
    mapSlices(artwork, shift);
    for (ArtworkLayer& layer : artwork.layers)
        if (layer.isText && layer.text) {
            IntPoint& origin = layer.text->boxMode.origin;
            origin = {narrowed(double(origin.x) + dx), narrowed(double(origin.y) + dy)};
        }
    SymmetryState& symmetry = artwork.symmetry;
    if (symmetry.axisX >= 0) symmetry.axisX += dx;
    if (symmetry.axisY >= 0) symmetry.axisY += dy;
    if (guides)
        for (CanvasGuide& guide : *guides)
            guide.position += guide.orientation == GuideOrientation::horizontal ? dy : dx;
    artwork.selection.reset();
    artwork.width = *width;
    artwork.height = *height;
    artwork.conformLayersToCanvasSize();
    return true;
}

// ---- Canvas scale --------------------------------------------------------------

namespace {

// Whether a cel's scaled picture is transparent and carries nothing: it
// needs no pixels of its own.
bool scalesToNothing(const PixelBuffer& image)
{
    return image.nonEmptyTileCount() == 0 && !image.hasPixelIndices() && !image.hasPixelIndicesWide();
}

// Calls f(cel, layer) for every cel the scale resamples.
template <class F> void forEachScaledCel(const Artwork& artwork, F&& f)
{
    for (const Frame& frame : artwork.frames)
        for (const ArtworkLayer& layer : artwork.layers) {
            if (layer.isReference) continue;
            const Trace* cel = frame.trace(layer.id);
            // Tile cells cannot be resampled; the grid is fitted to the new canvas.
            if (cel && !hasGrid(*cel, layer)) f(*cel, layer);
        }
}

} // namespace

std::uint64_t scaledCanvasMemory(const Artwork& artwork, std::int64_t requestedWidth, std::int64_t requestedHeight)
{
    const auto width = clampedCanvasSide(requestedWidth);
    const auto height = clampedCanvasSide(requestedHeight);
    if (!width || !height) return 0;
    const std::uint64_t area = std::uint64_t(*width) * std::uint64_t(*height);
    const std::uint64_t tiles = std::uint64_t(PixelBuffer::tilesAcross(*width)) * std::uint64_t(PixelBuffer::tilesDown(*height));
    // The flat array and, at most, every tile of the mirror.
    const std::uint64_t picture = area * 4 + tiles * PixelTile::byteCount;
    std::uint64_t total = 0;
    forEachScaledCel(artwork, [&](const Trace& cel, const ArtworkLayer&) {
        const PixelBuffer& image = cel.image;
        if (scalesToNothing(image)) return;
        total += picture;
        if (image.hasPixelIndicesWide()) total += area * 2;
        else if (image.hasPixelIndices()) total += area;
    });
    return total;
}

std::size_t scaledCelCount(const Artwork& artwork)
{
    std::size_t count = 0;
    forEachScaledCel(artwork, [&](const Trace&, const ArtworkLayer&) { ++count; });
    return count;
}

bool scaleArtworkCanvas(Artwork& artwork, std::int64_t requestedWidth, std::int64_t requestedHeight,
    ScalingAlgorithm algorithm, const std::function<bool()>& isCancelled, const std::function<void(double)>& report)
{
    const auto width = clampedCanvasSide(requestedWidth);
    const auto height = clampedCanvasSide(requestedHeight);
    if (!width || !height) return false;
    const int oldWidth = artwork.width, oldHeight = artwork.height;
    const std::size_t total = scaledCelCount(artwork);
    std::size_t done = 0;
    for (Frame& frame : artwork.frames)
        for (const ArtworkLayer& layer : artwork.layers) {
            if (layer.isReference) continue;
            Trace* cel = frame.trace(layer.id);
            if (!cel || hasGrid(*cel, layer)) continue;
            if (isCancelled && isCancelled()) return false;
            PixelBuffer image = cel->image;
            if (scalesToNothing(image)) {
                // Nothing to sample: a transparent picture that takes no memory until drawn on.
                cel->image = PixelBuffer(*width, *height);
            } else {
                if (image.width() != oldWidth || image.height() != oldHeight || cel->position != Point {0, 0})
                    image = placedKeepingIndices(
                        image, oldWidth, oldHeight, int(cel->position.x), int(cel->position.y));
                const bool doubles = algorithm == ScalingAlgorithm::scale2x
                    && std::int64_t(*width) == 2 * image.width() && std::int64_t(*height) == 2 * image.height();
                cel->image = doubles ? scale2xKeepingIndices(image) : resizedKeepingIndices(image, *width, *height);
            }
            cel->position = Point {0, 0};
            if (report) report(double(++done) / double(total));
        }
    // The selection, slices, cutouts and guides keep their coordinates.
    artwork.width = *width;
    artwork.height = *height;
    artwork.conformLayersToCanvasSize();
    if (report) report(1.0);
    return true;
}

} // namespace ferno
