/*
 * Turns slices, a brush's source rectangle and the tile under the pointer into view-point
 * geometry; nothing here draws or changes the artwork, and no state is kept between calls. Slices
 * and brush frames map a canvas coordinate as the canvas rectangle's corner plus zoom times the
 * coordinate, while the stamp preview takes its scale from the canvas rectangle and the artwork's
 * size. Slice geometry is range-checked before it is mapped: bad bounds drop the whole mark, a bad
 * centre or pivot is dropped alone.
 */
#include "canvas/overlays/ToolPreviewOverlays.h"

#include "libraries/BrushPreset.h"
#include "model/Tileset.h"
#include "platform/text/Graphemes.h"
#include "tools/SliceEditSession.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// Far beyond any canvas: a file's slice there would only overflow the drawing.
constexpr double farBeyond = 1 << 24;

// The finite test comes first so NaN cannot slip past the comparison. The limit itself, 16777216,
// still passes, and so do negative sizes, which viewRect straightens out.
bool usable(const Rect& r)
{
    for (double v : {r.origin.x, r.origin.y, r.size.width, r.size.height})
        if (!std::isfinite(v) || std::abs(v) > farBeyond) return false;
    return true;
}

bool usable(Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= farBeyond && std::abs(p.y) <= farBeyond;
}

Rect viewRect(const Rect& r, const Rect& canvasRect, double z)
{
    // The smaller edge becomes the corner and the size loses its sign, so a rectangle at x 10 with
    // width -4 is drawn from 6 with width 4, both times the zoom.
    const double x0 = std::min(r.minX(), r.maxX()), y0 = std::min(r.minY(), r.maxY());
    return {{canvasRect.minX() + z * x0, canvasRect.minY() + z * y0},
        {z * std::abs(r.size.width), z * std::abs(r.size.height)}};
}

} // namespace

std::string sliceTagText(std::string_view name)
{
    // Characters of many bytes (a letter under thousands of accents) are
    // held to a share of bytes each, cut where a UTF-8 sequence begins.
    constexpr std::size_t mostBytes = SliceEditSession::nameLimit * 16;
    // Cutting by bytes first bounds the work of finding grapheme borders, however long the name
    // is.
    std::string_view head = name.substr(0, mostBytes);
    // Looks at the first byte left out: while it is a continuation byte (10xxxxxx) the cut lies
    // inside a sequence and moves back by one. The size comparison keeps the index inside the
    // name, and an uncut name skips the loop.
    while (!head.empty() && head.size() < name.size() && (static_cast<unsigned char>(name[head.size()]) & 0xC0) == 0x80)
        head.remove_suffix(1);
    const std::string_view shown = leadingGraphemes(head, SliceEditSession::nameLimit);
    // Compared with the whole name, not with the head, so a name shortened by either cut gets the
    // ellipsis.
    if (shown.size() == name.size()) return std::string(name);
    return std::string(shown) + "\u2026";
}

std::optional<SliceMark> sliceMark(
    const Slice& s, const std::optional<Uuid>& selected, bool sliceToolCurrent, const Rect& canvasRect, double z)
{
    if (!usable(s.bounds)) return std::nullopt;
    SliceMark m;
    m.outline = viewRect(s.bounds, canvasRect, z);
    if (s.center && usable(*s.center)) m.centre = viewRect(*s.center, canvasRect, z);
    if (s.pivot && usable(*s.pivot))
        m.pivot = Point {canvasRect.minX() + z * s.pivot->x, canvasRect.minY() + z * s.pivot->y};
    m.color = s.color;
    m.name = sliceTagText(s.name);
    // The points run row by row: three on top, the two side middles, three at the bottom. An
    // outline from (0, 0) sized 10 by 20 has its second handle at (5, 0) and its fourth at (0,
    // 10).
    if (sliceToolCurrent && selected && *selected == s.id) {
        const Rect& R = m.outline;
        const double mx = R.minX() + R.size.width / 2, my = R.minY() + R.size.height / 2;
        m.handles = std::array<Point, 8> {Point {R.minX(), R.minY()}, Point {mx, R.minY()}, Point {R.maxX(), R.minY()},
            Point {R.minX(), my}, Point {R.maxX(), my}, Point {R.minX(), R.maxY()}, Point {mx, R.maxY()},
            Point {R.maxX(), R.maxY()}};
    }
    return m;
}

std::optional<SliceMark> drawnSliceMark(
    const std::optional<Rect>& drawnRect, PixelColor color, const Rect& canvasRect, double z)
{
    if (!drawnRect || !usable(*drawnRect)) return std::nullopt;
    SliceMark m;
    m.outline = viewRect(*drawnRect, canvasRect, z);
    m.color = color;
    m.tinted = true;
    return m;
}

// Applies the same checks as sliceMark, so a centre or pivot that is not drawn does not widen the
// extent either. Bounds from (0, 0) sized 8 by 8 with a pivot at (12, -2) give (0, -2) sized 12 by
// 10.
std::optional<Rect> sliceExtent(const Slice& s)
{
    if (!usable(s.bounds)) return std::nullopt;
    double x0 = s.bounds.minX(), y0 = s.bounds.minY(), x1 = s.bounds.maxX(), y1 = s.bounds.maxY();
    if (s.center && usable(*s.center)) {
        x0 = std::min(x0, s.center->minX());
        y0 = std::min(y0, s.center->minY());
        x1 = std::max(x1, s.center->maxX());
        y1 = std::max(y1, s.center->maxY());
    }
    if (s.pivot && usable(*s.pivot)) {
        x0 = std::min(x0, s.pivot->x);
        y0 = std::min(y0, s.pivot->y);
        x1 = std::max(x1, s.pivot->x);
        y1 = std::max(y1, s.pivot->y);
    }
    return Rect {{x0, y0}, {x1 - x0, y1 - y0}};
}

std::vector<SliceMark> sliceMarks(const std::vector<Slice>& slices, const std::optional<Uuid>& selected,
    bool sliceToolCurrent, const std::optional<Rect>& drawnRect, PixelColor drawnColor, const Rect& canvasRect,
    double z)
{
    std::vector<SliceMark> marks;
    // Written as a negation so that a NaN zoom is refused as well; infinity passes that test and
    // needs the second one. The functions that build single marks do not check the zoom
    // themselves.
    if (!(z > 0) || !std::isfinite(z)) return marks;
    for (const Slice& s : slices)
        if (auto m = sliceMark(s, selected, sliceToolCurrent, canvasRect, z)) marks.push_back(std::move(*m));
    if (auto m = drawnSliceMark(drawnRect, drawnColor, canvasRect, z)) marks.push_back(std::move(*m));
    return marks;
}

std::optional<BrushSourceFrame> brushSourceFrame(
    const Artwork& art, const BrushTipSource& source, bool dynamicSource, const Rect& canvasRect, double z)
{
    if (source.kind != BrushTipSource::Kind::artwork || source.width < 1 || source.height < 1) return std::nullopt;
    const ArtworkLayer* layer = nullptr;
    for (const ArtworkLayer& l : art.layers)
        if (l.id == source.layerID) {
            layer = &l;
            break;
        }
    if (!layer || !layer->isVisible) return std::nullopt;
    // The last allowed origin is found by subtracting in 64 bits, so no sum of origin and size can
    // overflow. A layer 32 wide and a source 8 wide allow origins 0 to 24; a source wider than the
    // layer gives a negative limit that no origin meets.
    if (source.originX < 0 || source.originY < 0 || source.originX > std::int64_t(layer->width) - source.width
        || source.originY > std::int64_t(layer->height) - source.height)
        return std::nullopt;
    BrushSourceFrame f;
    f.rect = {{canvasRect.minX() + z * double(source.originX), canvasRect.minY() + z * double(source.originY)},
        {z * double(source.width), z * double(source.height)}};
    f.alpha = dynamicSource ? 0.55 : 0.32;
    return f;
}

PixelBuffer stampedTile(const PixelBuffer& tile, bool flipX, bool flipY, bool flipD)
{
    const int w = tile.width(), h = tile.height();
    // A transpose swaps the sides: a 16 by 8 tile comes out 8 by 16.
    const int ow = flipD ? h : w, oh = flipD ? w : h;
    const auto src = tile.pixels();
    std::vector<std::uint8_t> out(std::size_t(ow) * std::size_t(oh) * 4);
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            // Undo the transpose, then the left-right and top-bottom mirrors.
            int sx = flipD ? y : x, sy = flipD ? x : y;
            // The mirrors use the source's own sides, so they must follow the undone transpose,
            // when sx is back within w and sy within h. For a 3 by 2 tile with flipX and flipD,
            // output (0, 2) becomes source (2, 0) and then (0, 0).
            if (flipX) sx = w - 1 - sx;
            if (flipY) sy = h - 1 - sy;
            const std::size_t from = (std::size_t(sy) * std::size_t(w) + std::size_t(sx)) * 4;
            const std::size_t to = (std::size_t(y) * std::size_t(ow) + std::size_t(x)) * 4;
            std::copy_n(src.data() + from, 4, out.data() + to);
        }
    return PixelBuffer(ow, oh, std::span<const std::uint8_t>(out));
}

std::optional<TilemapStampPreview> tilemapStampPreview(const Artwork& art, int index, std::uint32_t selectedTileID,
    bool flipX, bool flipY, bool flipD, Point pointer, const Rect& canvasRect)
{
    if (index < 0 || std::size_t(index) >= art.layers.size() || art.width < 1 || art.height < 1) return std::nullopt;
    const ArtworkLayer& layer = art.layers[std::size_t(index)];
    if (!layer.isTilemap || !layer.tileWidth || !layer.tileHeight || !layer.tilesetID || !layer.gridHeight)
        return std::nullopt;
    const int tw = *layer.tileWidth, th = *layer.tileHeight;
    if (tw < 1 || th < 1) return std::nullopt;
    const Tileset* tileset = nullptr;
    for (const Tileset& t : art.tilesets)
        if (t.id == *layer.tilesetID) {
            tileset = &t;
            break;
        }
    if (!tileset) return std::nullopt;
    // The low 29 bits are the index and the upper three are ignored, so 0x80000005 finds tile 5.
    // The flips come from the parameters alone.
    const std::uint32_t tileIndex = selectedTileID & 0x1FFFFFFFu;
    if (tileIndex >= tileset->tiles.size()) return std::nullopt;
    const PixelBuffer& tile = tileset->tiles[tileIndex];
    // A tile of another size than the layer's (a damaged file) has no picture to show.
    if (tile.width() != tw || tile.height() != th || tile.pixels().size() != std::size_t(tw) * std::size_t(th) * 4)
        return std::nullopt;
    // The size of one canvas pixel in view points, taken separately for each axis. The early check
    // on the artwork's sides keeps both divisions off zero.
    const double cellW = canvasRect.size.width / art.width, cellH = canvasRect.size.height / art.height;
    if (!(cellW > 0) || !(cellH > 0)) return std::nullopt;
    const double fx = std::floor((pointer.x - canvasRect.minX()) / cellW);
    const double fy = std::floor((pointer.y - canvasRect.minY()) / cellH);
    // Must come before the casts below: converting a NaN or out-of-range double to an integer is
    // undefined.
    if (!std::isfinite(fx) || !std::isfinite(fy) || std::abs(fx) > farBeyond || std::abs(fy) > farBeyond)
        return std::nullopt;
    // Truncating: less than a tile left of or above the canvas is column or row 0.
    const long long col = static_cast<long long>(fx) / tw, row = static_cast<long long>(fy) / th;
    // With tiles 16 wide, pixel -15 still lands in column 0 while pixel -16 gives -1 and is
    // refused. A missing grid width counts as no columns, so nothing passes.
    if (col < 0 || col >= layer.gridWidth.value_or(0) || row < 0 || row >= *layer.gridHeight) return std::nullopt;
    TilemapStampPreview p;
    // The cell keeps the layer's tile size even when the picture is transposed. At 2 points a
    // pixel, column 3 of 16-pixel tiles starts 96 points from the canvas's left edge and is 32
    // wide.
    p.cell = {{canvasRect.minX() + cellW * double(col) * tw, canvasRect.minY() + cellH * double(row) * th},
        {cellW * tw, cellH * th}};
    p.picture = stampedTile(tile, flipX, flipY, flipD);
    p.transposed = flipD;
    return p;
}

} // namespace ferno
