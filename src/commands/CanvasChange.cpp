#include "commands/CanvasChange.h"

#include "commands/ArtworkTransforms.h"
#include "formats/FileLimits.h"
#include "model/CelLinks.h"
#include "model/PaletteIndexPlanes.h"
#include "model/TileCellFlags.h"
#include "render/LayerStack.h"
#include "text/FontManager.h"
#include "text/TextCaretGeometry.h"
#include "text/TextRasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <set>

namespace ferno {

using Orientation = CanvasChange::Orientation;

CanvasChange CanvasChange::oriented(const Artwork& artwork, Orientation orientation)
{
    const bool swaps = orientation == Orientation::clockwise || orientation == Orientation::counterClockwise;
    CanvasChange change;
    change.orientation = orientation;
    change.width = swaps ? artwork.height : artwork.width;
    change.height = swaps ? artwork.width : artwork.height;
    return change;
}

CanvasChange CanvasChange::placed(int width, int height, int offsetX, int offsetY)
{
    CanvasChange change;
    change.width = width;
    change.height = height;
    change.offsetX = offsetX;
    change.offsetY = offsetY;
    return change;
}

CanvasChange CanvasChange::scaled(int width, int height, ScalingAlgorithm algorithm)
{
    CanvasChange change;
    change.width = width;
    change.height = height;
    change.scale = algorithm;
    return change;
}

namespace {

bool swapsAxes(Orientation o)
{
    return o == Orientation::clockwise || o == Orientation::counterClockwise;
}
bool mirrors(Orientation o)
{
    return o == Orientation::mirrorX || o == Orientation::mirrorY;
}

bool hasGrid(const Trace& cel, const ArtworkLayer& layer)
{
    return cel.tilemapGrid && cel.tilemapGridWidth && cel.tilemapGridHeight && cel.tilesetID && layer.tileWidth
        && layer.tileHeight && *layer.tileWidth > 0 && *layer.tileHeight > 0;
}

// Whether a cell that shows a tile, at (column, row) of its grid, passes
// the test in some frame.
template <class Test> bool anyInkedCell(const Artwork& artwork, const ArtworkLayer& layer, Test test)
{
    for (const Frame& frame : artwork.frames)
        if (const Trace* cel = frame.trace(layer.id); cel && hasGrid(*cel, layer)) {
            const std::vector<std::uint32_t>& grid = *cel->tilemapGrid;
            const int gw = *cel->tilemapGridWidth;
            for (std::size_t i = 0; i < grid.size(); ++i)
                if (tilemapCell::tileIndex(grid[i]) != 0 && test(int(i % std::size_t(gw)), int(i / std::size_t(gw))))
                    return true;
        }
    return false;
}

bool hasInkedCell(const Artwork& artwork, const ArtworkLayer& layer)
{
    return anyInkedCell(artwork, layer, [](int, int) { return true; });
}

// A whole ratio new / old of a side: the factor a length takes.
struct Ratio {
    std::int64_t num = 1, den = 1;
    bool isOne() const { return num == den; }
    // Whether v scales to whole pixels.
    bool whole(std::int64_t v) const { return v * num % den == 0; }
    double of(double v) const { return v * double(num) / double(den); }
};

// How the change maps the old canvas (continuous coordinates): turned or
// mirrored, scaled, then moved.
struct ChangeMap {
    Orientation orientation;
    double w, h; // the old canvas
    Ratio sx, sy;
    double dx, dy;

    Point oriented(Point p) const
    {
        switch (orientation) {
        case Orientation::none:
            return p;
        case Orientation::clockwise:
            return {h - p.y, p.x};
        case Orientation::counterClockwise:
            return {p.y, w - p.x};
        case Orientation::half:
            return {w - p.x, h - p.y};
        case Orientation::mirrorX:
            return {w - p.x, p.y};
        case Orientation::mirrorY:
            return {p.x, h - p.y};
        }
        return p;
    }
    Point operator()(Point p) const
    {
        const Point q = oriented(p);
        return {sx.of(q.x) + dx, sy.of(q.y) + dy};
    }
    bool swaps() const { return swapsAxes(orientation); }
    bool scales() const { return !sx.isOne() || !sy.isOne(); }
};

ChangeMap mapOf(const Artwork& artwork, const CanvasChange& change)
{
    const bool swaps = swapsAxes(change.orientation);
    const int ow = swaps ? artwork.height : artwork.width, oh = swaps ? artwork.width : artwork.height;
    ChangeMap map {change.orientation, double(artwork.width), double(artwork.height), {}, {}, 0, 0};
    if (change.scale && ow > 0 && oh > 0) {
        map.sx = {change.width, ow};
        map.sy = {change.height, oh};
    } else {
        map.dx = change.offsetX;
        map.dy = change.offsetY;
    }
    return map;
}

Rect mappedRect(const Rect& r, const ChangeMap& map)
{
    const Point a = map(Point {r.minX(), r.minY()});
    const Point b = map(Point {r.maxX(), r.maxY()});
    const double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return Rect {Point {x, y}, Size {std::max(a.x, b.x) - x, std::max(a.y, b.y) - y}};
}

// A scaled rectangle keeps whole-pixel edges.
Rect wholeRect(Rect r, const ChangeMap& map)
{
    if (!map.scales()) return r;
    const double x0 = std::round(r.minX()), y0 = std::round(r.minY());
    return Rect {Point {x0, y0}, Size {std::round(r.maxX()) - x0, std::round(r.maxY()) - y0}};
}

// ---- Pixels ------------------------------------------------------------------------

PixelBuffer orientedImage(const PixelBuffer& image, Orientation o)
{
    switch (o) {
    case Orientation::none:
        return image;
    case Orientation::clockwise:
        return turnedKeepingIndices(image, ArtworkTurn::clockwise);
    case Orientation::counterClockwise:
        return turnedKeepingIndices(image, ArtworkTurn::counterClockwise);
    case Orientation::half:
        return turnedKeepingIndices(image, ArtworkTurn::half);
    case Orientation::mirrorX:
        return flippedKeepingIndices(image, true);
    case Orientation::mirrorY:
        return flippedKeepingIndices(image, false);
    }
    return image;
}

PixelBuffer resampled(const PixelBuffer& image, int width, int height, std::optional<ScalingAlgorithm> algorithm)
{
    const bool doubles = algorithm == ScalingAlgorithm::scale2x && std::int64_t(width) == 2 * image.width()
        && std::int64_t(height) == 2 * image.height();
    return doubles ? scale2xKeepingIndices(image) : resizedKeepingIndices(image, width, height);
}

// Whether a picture is transparent and carries nothing: its change needs no
// pixels of its own.
bool holdsNothing(const PixelBuffer& image)
{
    return image.nonEmptyTileCount() == 0 && !image.hasPixelIndices() && !image.hasPixelIndicesWide();
}

int narrowed(double v)
{
    return int(std::clamp(std::round(v), -double(1 << 30), double(1 << 30)));
}

// The picture and place of a cel after the change. Linked cels share one
// picture: each picture is changed once, and its cels keep sharing the result.
struct CelPicture {
    PixelBuffer image;
    Point position;
};

class PictureChanges {
public:
    template <class Make> CelPicture take(const Uuid& layer, const CelPicture& from, Make make)
    {
        for (const Entry& e : done_)
            if (e.layer == layer && e.from.position == from.position && same(e.from.image, from.image)) return e.to;
        CelPicture to = make();
        done_.push_back({layer, from, to});
        return to;
    }

private:
    static bool same(const PixelBuffer& a, const PixelBuffer& b)
    {
        return a.width() == b.width() && a.height() == b.height() && a.sharesTileListWith(b) && a.sharesPixelsWith(b)
            && a.pixelIndices() == b.pixelIndices() && a.pixelIndicesWide() == b.pixelIndicesWide();
    }
    struct Entry {
        Uuid layer;
        CelPicture from, to;
    };
    std::vector<Entry> done_;
};

CelPicture changedPicture(
    const CelPicture& from, const ArtworkLayer& layer, const CanvasChange& change, const ChangeMap& map)
{
    CelPicture out = from;
    if (change.orientation != Orientation::none) {
        // A pixel cel is drawn at the whole pixel its place truncates to:
        // turned or mirrored from there, it shows the turned picture, where
        // a place a hair off whole would land a pixel off (a reference
        // picture is drawn at its own place).
        if (!layer.isReference)
            out.position = Point {double(celPixelOffset(out.position.x)), double(celPixelOffset(out.position.y))};
        const Rect r {out.position, Size {double(out.image.width()), double(out.image.height())}};
        out.position = mappedRect(r, map).origin;
        out.image = orientedImage(out.image, change.orientation);
    }
    if (map.scales()) {
        if (layer.isReference) {
            // A reference picture keeps its own size and scales with the art.
            const Rect r = wholeRect(
                mappedRect(Rect {out.position, Size {double(out.image.width()), double(out.image.height())}}, map),
                map);
            out.image
                = resampled(out.image, std::max(1, int(r.size.width)), std::max(1, int(r.size.height)), change.scale);
            out.position = r.origin;
            return out;
        }
        if (holdsNothing(out.image)) {
            out.image = PixelBuffer(change.width, change.height);
        } else {
            const int ow = int(map.swaps() ? map.h : map.w), oh = int(map.swaps() ? map.w : map.h);
            if (out.image.width() != ow || out.image.height() != oh || out.position != Point {0, 0})
                out.image = placedKeepingIndices(out.image, ow, oh, int(out.position.x), int(out.position.y));
            out.image = resampled(out.image, change.width, change.height, change.scale);
        }
        out.position = Point {0, 0};
        return out;
    }
    if (change.orientation != Orientation::none) return out;
    if (layer.isReference) {
        // A reference picture keeps its pixels and moves with the art.
        out.position = Point {out.position.x + change.offsetX, out.position.y + change.offsetY};
        return out;
    }
    std::uint32_t fill = 0;
    const PixelBuffer& old = out.image;
    if (change.fillsBackground && layer.isBackground && old.width() > 0 && old.height() > 0)
        fill = old.pixel(old.width() / 2, old.height() / 2);
    const int ox = change.offsetX + int(out.position.x), oy = change.offsetY + int(out.position.y);
    out.image = placedKeepingIndices(old, change.width, change.height, ox, oy, fill);
    out.position = Point {0, 0};
    return out;
}

// ---- Tile cells ----------------------------------------------------------------------

using tilemapCell::firstFlagsWhere;
using tilemapCell::flagMask;
using tilemapCell::transformedFlags;
constexpr auto cellLookup = tilemapCell::lookup;

// Target pixel -> source pixel of an n x n tile, and target cell -> source
// cell of a gw x gh grid.
struct OrientBack {
    Orientation o;
    int gw = 0, gh = 0;
    std::pair<int, int> operator()(int n, int x, int y) const
    {
        switch (o) {
        case Orientation::none:
            break;
        case Orientation::clockwise:
            return {y, n - 1 - x};
        case Orientation::counterClockwise:
            return {n - 1 - y, x};
        case Orientation::half:
            return {n - 1 - x, n - 1 - y};
        case Orientation::mirrorX:
            return {n - 1 - x, y};
        case Orientation::mirrorY:
            return {x, n - 1 - y};
        }
        return {x, y};
    }
    std::pair<int, int> cell(int c, int r) const
    {
        switch (o) {
        case Orientation::none:
            break;
        case Orientation::clockwise:
            return {r, gh - 1 - c};
        case Orientation::counterClockwise:
            return {gw - 1 - r, c};
        case Orientation::half:
            return {gw - 1 - c, gh - 1 - r};
        case Orientation::mirrorX:
            return {gw - 1 - c, r};
        case Orientation::mirrorY:
            return {c, gh - 1 - r};
        }
        return {c, r};
    }
};

// The flags that draw a cell right when its tile itself was turned: the
// turned tile read through them shows what the old tile showed through the
// old flags at the pixel the target pixel came from.
std::uint32_t flagsOverTurnedTile(std::uint32_t old, const OrientBack& back)
{
    return firstFlagsWhere(old, [&](std::uint32_t flags, int n, int x, int y) {
        const auto [lx, ly] = cellLookup(flags, n, x, y);
        const auto [bx, by] = back(n, x, y);
        return back(n, lx, ly) == cellLookup(old, n, bx, by);
    });
}

// The grid turned or mirrored: new cell (c, r) takes old cell back.cell(c,
// r); flags follow the same map inside each tile or, when the tiles
// themselves were turned, keep showing what they showed.
void orientGrid(Trace& cel, Orientation o, bool tilesTurned)
{
    const int gw = *cel.tilemapGridWidth, gh = *cel.tilemapGridHeight;
    const int nw = swapsAxes(o) ? gh : gw, nh = swapsAxes(o) ? gw : gh;
    const OrientBack back {o, gw, gh};
    std::array<std::uint32_t, 8> flagTable {};
    for (std::uint32_t f = 0; f < 8; ++f)
        flagTable[f] = tilesTurned ? flagsOverTurnedTile(f << 29, back) : transformedFlags(f << 29, back);
    const auto& old = *cel.tilemapGrid;
    std::vector<std::uint32_t> grid(std::size_t(nw) * std::size_t(nh), 0);
    for (int r = 0; r < nh; ++r)
        for (int c = 0; c < nw; ++c) {
            const auto [oc, orow] = back.cell(c, r);
            const std::size_t from = std::size_t(orow) * std::size_t(gw) + std::size_t(oc);
            if (from >= old.size()) continue;
            const std::uint32_t value = old[from];
            grid[std::size_t(r) * std::size_t(nw) + std::size_t(c)]
                = (value & tilemapCell::indexMask) | flagTable[(value & flagMask) >> 29];
        }
    cel.tilemapGrid = std::move(grid);
    cel.tilemapGridWidth = nw;
    cel.tilemapGridHeight = nh;
    cel.tilemapGridGeneration += 2;
}

// The grid moved by whole cells onto a canvas of the new size; cells moved
// off it are cut. The cel keeps its own place over the grid (a tilemap moved
// by the Move tool or Align stays where it was put).
void placeGrid(Trace& cel, const ArtworkLayer& layer, const CanvasChange& change)
{
    const int tw = *layer.tileWidth, th = *layer.tileHeight;
    const int gw = std::max(change.width / tw, 1), gh = std::max(change.height / th, 1);
    const int cdx = change.offsetX / tw, cdy = change.offsetY / th;
    const int ow = *cel.tilemapGridWidth, oh = *cel.tilemapGridHeight;
    std::vector<std::uint32_t> grid(std::size_t(gw) * std::size_t(gh), 0);
    for (int r = 0; r < gh; ++r)
        for (int c = 0; c < gw; ++c) {
            const int oc = c - cdx, orow = r - cdy;
            if (oc < 0 || orow < 0 || oc >= ow || orow >= oh) continue;
            const std::size_t from = std::size_t(orow) * std::size_t(ow) + std::size_t(oc);
            if (from < cel.tilemapGrid->size())
                grid[std::size_t(r) * std::size_t(gw) + std::size_t(c)] = (*cel.tilemapGrid)[from];
        }
    cel.tilemapGrid = std::move(grid);
    cel.tilemapGridWidth = gw;
    cel.tilemapGridHeight = gh;
    cel.tilemapGridGeneration += 2;
    PixelBuffer image(gw * tw, gh * th);
    keepPaletteIndexPlanes(cel.image, image);
    cel.image = std::move(image);
}

void changeGridCel(Trace& cel, const ArtworkLayer& layer, const CanvasChange& change, const ChangeMap& map)
{
    if (change.orientation != Orientation::none) {
        // The layer's tile sides are the old ones here; a quarter turn of
        // tiles that are not square turned the tiles themselves.
        orientGrid(cel, change.orientation, swapsAxes(change.orientation) && *layer.tileWidth != *layer.tileHeight);
        cel.image = orientedImage(cel.image, change.orientation);
        return;
    }
    if (map.scales()) {
        // The tiles were scaled in their tileset: the cells stay.
        const int tw = int(map.sx.of(*layer.tileWidth)), th = int(map.sy.of(*layer.tileHeight));
        PixelBuffer image(*cel.tilemapGridWidth * tw, *cel.tilemapGridHeight * th);
        keepPaletteIndexPlanes(cel.image, image);
        cel.image = std::move(image);
        cel.position = Point {0, 0};
        return;
    }
    placeGrid(cel, layer, change);
}

// The tilesets drawn by the layers' grids.
std::vector<Uuid> drawnTilesets(const Artwork& artwork)
{
    std::vector<Uuid> ids;
    for (const ArtworkLayer& layer : artwork.layers)
        if (layer.isTilemap && layer.tilesetID && std::ranges::find(ids, *layer.tilesetID) == ids.end())
            ids.push_back(*layer.tilesetID);
    return ids;
}

void changeTilesets(Artwork& artwork, const CanvasChange& change, const ChangeMap& map)
{
    if (swapsAxes(change.orientation)) {
        // Tiles that are not square cannot be drawn a quarter turned by their
        // flags: their tilesets turn the tiles themselves, once.
        for (Tileset& tileset : artwork.tilesets) {
            if (tileset.tileWidth == tileset.tileHeight) continue;
            for (PixelBuffer& tile : tileset.tiles) tile = orientedImage(tile, change.orientation);
            std::swap(tileset.tileWidth, tileset.tileHeight);
            tileset.rebuildHashIndex();
            ++tileset.contentGeneration;
        }
        return;
    }
    if (!map.scales()) return;
    const std::vector<Uuid> drawn = drawnTilesets(artwork);
    for (Tileset& tileset : artwork.tilesets) {
        if (std::ranges::find(drawn, tileset.id) == drawn.end()) continue;
        const int tw = int(map.sx.of(tileset.tileWidth)), th = int(map.sy.of(tileset.tileHeight));
        for (PixelBuffer& tile : tileset.tiles) tile = resampled(tile, tw, th, change.scale);
        tileset.tileWidth = tw;
        tileset.tileHeight = th;
        tileset.rebuildHashIndex();
        ++tileset.contentGeneration;
    }
}

// ---- Texts ---------------------------------------------------------------------------

// The box of the text's inked pixels on the canvas; none without ink or for
// a picture too large to draw here.
std::optional<Rect> textInk(const TextContent& text, const FontManager& fonts)
{
    const Rect box = TextCaretGeometry::textBoxRect(text, fonts);
    if (box.size.width * box.size.height > double(1 << 24)) return std::nullopt;
    const TextRasterizer::Result picture = renderText(text, fonts);
    int x0 = picture.width, y0 = picture.height, x1 = 0, y1 = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.rgba[(std::size_t(y) * std::size_t(picture.width) + std::size_t(x)) * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    const IntPoint o = picture.originInCanvas;
    return Rect {Point {double(o.x + x0), double(o.y + y0)}, Size {double(x1 - x0), double(y1 - y0)}};
}

// Spacing in output pixels as the layout reads letterSpacing, and back.
int letterSpacingPixels(int letterSpacing)
{
    return letterSpacing < 1 ? letterSpacing + 1 : letterSpacing;
}
int letterSpacingFor(int pixels)
{
    return pixels < 1 ? pixels - 1 : pixels;
}

bool uniform(const ChangeMap& map)
{
    return map.sx.num * map.sy.den == map.sy.num * map.sx.den;
}

// A scale the text can follow: the same on both sides and a whole size for
// its glyphs. canvasChangeRefusal lets no other through.
bool textFollows(const TextContent& text, const ChangeMap& map)
{
    const Ratio& r = map.sx;
    const int size = std::max(text.fontSize, 1);
    return uniform(map) && r.whole(size) && r.of(size) >= 1 && r.of(size) <= maxDocumentSide;
}

// Spacing, gaps and boxes take the factor of the glyphs.
void scaleText(TextContent& text, const ChangeMap& map)
{
    const Ratio& r = map.sx;
    const int size = std::max(text.fontSize, 1);
    if (!textFollows(text, map)) return;
    text.fontSize = int(r.of(size));
    const auto scaled = [&](int v) { return narrowed(r.of(v)); };
    text.letterSpacing = letterSpacingFor(scaled(letterSpacingPixels(text.letterSpacing)));
    text.lineSpacing = std::max(scaled(std::max(text.lineSpacing, 1)), 1);
    if (text.boxMode.kind == BoxMode::Kind::box) {
        text.boxMode.width = std::max(scaled(text.boxMode.width), 1);
        text.boxMode.height = std::max(scaled(text.boxMode.height), 1);
    }
}

void changeTexts(Artwork& artwork, const CanvasChange& change, const ChangeMap& map, const FontManager* fonts)
{
    const int quarters = change.orientation == Orientation::clockwise ? 1
        : change.orientation == Orientation::counterClockwise         ? 3
        : change.orientation == Orientation::half                     ? 2
                                                                      : 0;
    for (ArtworkLayer& layer : artwork.layers) {
        if (!layer.isText || !layer.text) continue;
        TextContent& text = *layer.text;
        IntPoint& origin = text.boxMode.origin;
        if (mirrors(change.orientation)) {
            // A mirrored text keeps reading forwards: its ink lands on the
            // mirror of its ink (the box would count the spacing after the
            // last glyph and the gap under the last line).
            const FontManager& f = fonts ? *fonts : FontManager::shared();
            const Rect ink = textInk(text, f).value_or(TextCaretGeometry::textBoxRect(text, f));
            const Point to = mappedRect(ink, map).origin;
            origin = {narrowed(origin.x + to.x - ink.minX()), narrowed(origin.y + to.y - ink.minY())};
        } else if (change.orientation != Orientation::none) {
            // A turned text turns with the picture: its whole box turns.
            const FontManager& f = fonts ? *fonts : FontManager::shared();
            const Point at = mappedRect(TextCaretGeometry::textBoxRect(text, f), map).origin;
            origin = {narrowed(at.x), narrowed(at.y)};
            text.rotation = Rotation90((int(text.rotation) + quarters * 90) % 360);
        } else if (map.scales()) {
            // The place scales as a pixel does: the first new pixel showing
            // the old one.
            origin = {narrowed(std::ceil(map.sx.of(origin.x))), narrowed(std::ceil(map.sy.of(origin.y)))};
            scaleText(text, map);
        } else {
            origin = {narrowed(double(origin.x) + change.offsetX), narrowed(double(origin.y) + change.offsetY)};
        }
    }
}

// ---- Effect lengths --------------------------------------------------------------

// The lengths of an effect scale with the art where they stay whole pixels
// (a thickness, blur or radius only when both sides take one factor; an
// offset along its own side); the others keep their length. Points on the
// canvas (gradient ends, light anchors) move as the pixels do. False when
// some length was kept.
template <class Fields> bool scaleLengths(Fields& e, const ChangeMap& map)
{
    bool all = true;
    const auto length = [&](std::optional<std::int64_t>& v, const Ratio& r, bool allowed) {
        if (!v || *v == 0) return;
        if (allowed && r.whole(*v))
            v = std::int64_t(r.of(double(*v)));
        else
            all = false;
    };
    const bool same = uniform(map);
    length(e.outlineThickness, map.sx, same);
    length(e.shadowOffsetX, map.sx, true);
    length(e.shadowOffsetY, map.sy, true);
    length(e.shadowBlur, map.sx, same);
    return all;
}

bool scaleEffect(LayerEffect& e, const ChangeMap& map)
{
    bool all = scaleLengths(e, map);
    const bool same = uniform(map);
    const auto length = [&](std::optional<std::int64_t>& v) {
        if (!v || *v == 0) return;
        if (same && map.sx.whole(*v))
            v = std::int64_t(map.sx.of(double(*v)));
        else
            all = false;
    };
    length(e.blurRadius);
    length(e.dlShadowLength);
    const auto point = [](std::optional<std::int64_t>& v, const Ratio& r) {
        if (v) v = std::int64_t(std::llround(r.of(double(*v))));
    };
    point(e.gradientStartX, map.sx);
    point(e.gradientEndX, map.sx);
    point(e.dlAnchorX, map.sx);
    point(e.dlOriginX, map.sx);
    point(e.gradientStartY, map.sy);
    point(e.gradientEndY, map.sy);
    point(e.dlAnchorY, map.sy);
    point(e.dlOriginY, map.sy);
    if (e.keyframes)
        for (auto& [frame, key] : *e.keyframes) all = scaleLengths(key, map) && all;
    return all;
}

// Every effect list of the artwork, the layers' and the cels' own; `visit`
// gets the layer, the effect and where it may change it.
template <class Visit> void forEachEffect(Artwork& artwork, Visit visit)
{
    for (ArtworkLayer& layer : artwork.layers)
        for (LayerEffect& e : layer.effects) visit(layer, e);
    for (Frame& frame : artwork.frames)
        for (ArtworkLayer& layer : artwork.layers)
            if (Trace* cel = frame.trace(layer.id); cel && cel->effects && !cel->effects->empty())
                for (LayerEffect& e : cel->effects->mutableList()) visit(layer, e);
}

// ---- Slices, the axis, guides ---------------------------------------------------------

void changeSlicesAndCutouts(Artwork& artwork, const ChangeMap& map)
{
    if (!artwork.slices.empty())
        for (Slice& slice : artwork.slices.mutableItems()) {
            slice.bounds = wholeRect(mappedRect(slice.bounds, map), map);
            if (slice.center) slice.center = wholeRect(mappedRect(*slice.center, map), map);
            if (slice.pivot) slice.pivot = map(*slice.pivot);
        }
    for (Cutout& cutout : artwork.cutouts) {
        cutout.bounds = wholeRect(mappedRect(cutout.bounds, map), map);
        if (cutout.pivot) cutout.pivot = map(*cutout.pivot);
    }
}

// A placed axis runs through pixel centres (x = 10 is column 10's middle);
// a negative one is the canvas centre, which stays the centre.
void changeSymmetry(SymmetryState& s, const ChangeMap& map)
{
    const bool swaps = map.swaps();
    const Point moved = map(Point {s.axisX + 0.5, s.axisY + 0.5});
    // A scaled axis stays on a pixel centre or between two pixels.
    const auto half = [&](double v) { return map.scales() ? std::round(v * 2) / 2 : v; };
    const double fromX = swaps ? s.axisY : s.axisX, fromY = swaps ? s.axisX : s.axisY;
    s.axisX = fromX < 0 ? fromX : half(moved.x - 0.5);
    s.axisY = fromY < 0 ? fromY : half(moved.y - 0.5);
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
    if ((swaps || mirrors(map.orientation))
        && (s.mode.contains(SymmetryMode::diagonal) || s.mode.contains(SymmetryMode::antiDiagonal)))
        s.diagonalFlipped = !s.diagonalFlipped;
}

void changeGuides(std::vector<CanvasGuide>* guides, const ChangeMap& map)
{
    if (!guides) return;
    for (CanvasGuide& guide : *guides) {
        const bool horizontal = guide.orientation == GuideOrientation::horizontal;
        const Point p = map(horizontal ? Point {0, guide.position} : Point {guide.position, 0});
        if (map.swaps()) {
            guide.orientation = horizontal ? GuideOrientation::vertical : GuideOrientation::horizontal;
            guide.position = horizontal ? p.x : p.y;
        } else {
            guide.position = horizontal ? p.y : p.x;
        }
    }
}

std::string tileText(int w, int h)
{
    return std::to_string(w) + " × " + std::to_string(h);
}

} // namespace

std::optional<std::string> canvasChangeRefusal(const Artwork& artwork, const CanvasChange& change, const char* command)
{
    const ChangeMap map = mapOf(artwork, change);
    for (const ArtworkLayer& layer : artwork.layers) {
        if (map.scales() && layer.isReference)
            for (const Frame& frame : artwork.frames)
                if (const Trace* cel = frame.trace(layer.id)) {
                    const double w = map.sx.of(cel->image.width()), h = map.sy.of(cel->image.height());
                    if (std::max(w, h) > double(fileLimits::maxPictureSide))
                        return std::string(command) + " would make the reference picture “" + layer.name
                            + "” larger than " + std::to_string(fileLimits::maxPictureSide) + " pixels on a side.";
                }
        if (map.scales() && layer.isText && layer.text && !textFollows(*layer.text, map))
            return std::string(command) + " cannot scale the text “" + layer.name + "” of size "
                + std::to_string(std::max(layer.text->fontSize, 1))
                + " to a whole size: choose a size that scales it by whole pixels, or flatten the text first.";
        if (!layer.isTilemap || !layer.tileWidth || !layer.tileHeight || *layer.tileWidth < 1 || *layer.tileHeight < 1)
            continue;
        const int tw = *layer.tileWidth, th = *layer.tileHeight;
        if (map.scales()) {
            if (!map.sx.whole(tw) || !map.sy.whole(th) || map.sx.of(tw) < 1 || map.sy.of(th) < 1
                || map.sx.of(tw) > double(fileLimits::maxPictureSide)
                || map.sy.of(th) > double(fileLimits::maxPictureSide))
                return std::string(command) + " would cut the " + tileText(tw, th) + " tiles of “" + layer.name
                    + "” into parts of pixels: choose a size that keeps them whole.";
            continue;
        }
        // The grid starts at the canvas origin and holds whole tiles only:
        // the cells must land where the pixels they drew land, whole.
        const std::string offGrid = std::string(command) + " would move the art off the " + tileText(tw, th)
            + " tile grid of “" + layer.name + "”";
        if (change.orientation != Orientation::none) {
            // A mirror or turn takes a cell to whole cells only when the side
            // it is mirrored across is whole tiles.
            const Orientation o = change.orientation;
            const bool acrossWidth
                = o == Orientation::mirrorX || o == Orientation::half || o == Orientation::counterClockwise;
            const bool acrossHeight
                = o == Orientation::mirrorY || o == Orientation::half || o == Orientation::clockwise;
            const bool wide = !acrossWidth || artwork.width % tw == 0;
            const bool tall = !acrossHeight || artwork.height % th == 0;
            if ((!wide || !tall) && hasInkedCell(artwork, layer))
                return offGrid + ": the canvas is not whole tiles "
                    + (!wide && !tall ? "wide and tall"
                            : !wide   ? "wide"
                                      : "tall")
                    + ".";
            continue;
        }
        if ((change.offsetX % tw != 0 || change.offsetY % th != 0) && hasInkedCell(artwork, layer))
            return offGrid + ".";
        // A cell the new edge runs through would go, its pixels half shown.
        const bool cut = anyInkedCell(artwork, layer, [&](int c, int r) {
            const std::int64_t x0 = std::int64_t(c) * tw + change.offsetX, y0 = std::int64_t(r) * th + change.offsetY;
            const bool across = x0 < change.width && x0 + tw > change.width && y0 < change.height && y0 + th > 0;
            const bool down = y0 < change.height && y0 + th > change.height && x0 < change.width && x0 + tw > 0;
            return across || down;
        });
        if (cut)
            return std::string(command) + " would cut through tiles of “" + layer.name
                + "” at the canvas edge: choose a size of whole " + tileText(tw, th) + " tiles.";
    }
    return std::nullopt;
}

std::optional<std::string> keptEffectLengths(const Artwork& artwork, const CanvasChange& change)
{
    const ChangeMap map = mapOf(artwork, change);
    if (!map.scales()) return std::nullopt;
    Artwork copy = artwork;
    std::vector<std::string> kept;
    forEachEffect(copy, [&](const ArtworkLayer& layer, LayerEffect& e) {
        if (scaleEffect(e, map)) return;
        const std::string name = std::string(displayName(e.type)) + " of “" + layer.name + "”";
        if (std::ranges::find(kept, name) == kept.end()) kept.push_back(name);
    });
    if (kept.empty()) return std::nullopt;
    std::string list;
    for (std::size_t i = 0; i < kept.size() && i < 3; ++i) list += (i ? ", " : "") + kept[i];
    if (kept.size() > 3) list += " and " + std::to_string(kept.size() - 3) + " more";
    return "Effect lengths this scale cannot make whole pixels were kept: " + list + ".";
}

std::size_t resampledCelCount(const Artwork& artwork)
{
    std::size_t count = 0;
    for (const Frame& frame : artwork.frames)
        for (const ArtworkLayer& layer : artwork.layers)
            if (const Trace* cel = frame.trace(layer.id); cel && !hasGrid(*cel, layer)) ++count;
    return count;
}

bool changeCanvas(Artwork& artwork, const CanvasChange& change, const CanvasChangeContext& context)
{
    if (change.width < 1 || change.height < 1) return false;
    const ChangeMap map = mapOf(artwork, change);
    changeTilesets(artwork, change, map);
    const std::size_t total = map.scales() ? std::max<std::size_t>(resampledCelCount(artwork), 1) : 0;
    std::size_t done = 0;
    PictureChanges pictures;
    // Linked cels at places of their own keep their one picture whole and
    // move with the art (a scale resamples it by itself and scales its
    // place): placed on the canvas each, they would show one picture no
    // more.
    PictureChanges wholePictures;
    std::vector<std::set<std::size_t>> apart;
    if (change.orientation == Orientation::none)
        for (const ArtworkLayer& layer : artwork.layers) apart.push_back(linkedCelsApart(artwork.frames, layer));
    for (std::size_t f = 0; f < artwork.frames.size(); ++f)
        for (std::size_t l = 0; l < artwork.layers.size(); ++l) {
            const ArtworkLayer& layer = artwork.layers[l];
            Trace* cel = artwork.frames[f].trace(layer.id);
            if (!cel) continue;
            if (hasGrid(*cel, layer)) {
                changeGridCel(*cel, layer, change, map);
                continue;
            }
            if (context.isCancelled && context.isCancelled()) return false;
            if (!apart.empty() && apart[l].count(f)) {
                if (!map.scales()) {
                    cel->position = Point {cel->position.x + change.offsetX, cel->position.y + change.offsetY};
                    continue;
                }
                const CelPicture whole {cel->image, Point {0, 0}};
                cel->image
                    = wholePictures
                          .take(layer.id, whole,
                              [&] {
                                  CelPicture to = whole;
                                  to.image = resampled(whole.image,
                                      std::max(1, int(std::lround(map.sx.of(whole.image.width())))),
                                      std::max(1, int(std::lround(map.sy.of(whole.image.height())))), change.scale);
                                  return to;
                              })
                          .image;
                cel->position = Point {std::round(map.sx.of(cel->position.x)), std::round(map.sy.of(cel->position.y))};
                if (context.report && total) context.report(double(++done) / double(total));
                continue;
            }
            const CelPicture from {cel->image, cel->position};
            CelPicture to = pictures.take(layer.id, from, [&] { return changedPicture(from, layer, change, map); });
            cel->image = std::move(to.image);
            cel->position = to.position;
            if (context.report && total) context.report(double(++done) / double(total));
        }
    changeTexts(artwork, change, map, context.fonts);
    if (map.scales()) forEachEffect(artwork, [&](const ArtworkLayer&, LayerEffect& e) { scaleEffect(e, map); });
    changeSlicesAndCutouts(artwork, map);
    changeSymmetry(artwork.symmetry, map);
    changeGuides(context.guides, map);

    const int oldWidth = artwork.width, oldHeight = artwork.height;
    artwork.width = change.width;
    artwork.height = change.height;
    for (ArtworkLayer& layer : artwork.layers) {
        if (swapsAxes(change.orientation)) {
            std::swap(layer.width, layer.height);
            if (layer.isTilemap) {
                std::swap(layer.gridWidth, layer.gridHeight);
                // Tiles that were not square turned in their tileset.
                std::swap(layer.tileWidth, layer.tileHeight);
            }
        } else if (map.scales()) {
            if (layer.isTilemap && layer.tileWidth && layer.tileHeight && *layer.tileWidth > 0
                && *layer.tileHeight > 0) {
                layer.tileWidth = int(map.sx.of(*layer.tileWidth));
                layer.tileHeight = int(map.sy.of(*layer.tileHeight));
            }
            if (layer.isReference) {
                // A reference layer is as large as its picture.
                layer.width = std::max(1, int(std::round(map.sx.of(layer.width))));
                layer.height = std::max(1, int(std::round(map.sy.of(layer.height))));
            }
        }
    }
    // Turned and mirrored cels keep their own sizes and places; a new size
    // fits every layer to the canvas.
    if (change.orientation == Orientation::none
        && (map.scales() || oldWidth != change.width || oldHeight != change.height || change.offsetX || change.offsetY))
        artwork.conformLayersToCanvasSize();
    if (context.report && map.scales()) context.report(1.0);
    return true;
}

} // namespace ferno
