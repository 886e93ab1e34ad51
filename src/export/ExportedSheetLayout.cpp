#include "export/ExportedSheetLayout.h"

#include "export/SpriteSheetExport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace ferno {

namespace {

// Paddings reach 16 and the extrusion adds 2: room beyond that.
constexpr std::int64_t maxGap = 64;
// The widest border the export writes.
constexpr std::int64_t maxBorder = 16;
// Layouts checked pixel by pixel, most frames first.
constexpr std::size_t maxChecked = 128;

using ExportEngine::nextPowerOfTwo;

// What the layouts of one axis are checked against: the lines (columns or
// rows) that are wholly transparent, and those equal to the line before.
struct Lines {
    std::int64_t n = 0;
    std::vector<std::int64_t> clearBefore; // wholly transparent lines before each position
    std::vector<char> sameAsPrevious;
    std::int64_t first = -1, last = -1; // lines with any pixel that is not transparent

    bool clear(std::int64_t from, std::int64_t to) const
    {
        from = std::max<std::int64_t>(from, 0);
        to = std::min(to, n);
        return from >= to || clearBefore[std::size_t(to)] - clearBefore[std::size_t(from)] == to - from;
    }
    bool same(std::int64_t i) const { return i >= 1 && i < n && sameAsPrevious[std::size_t(i)]; }
};

Lines makeLines(std::int64_t n, const std::vector<char>& holds, std::vector<char> sameAsPrevious)
{
    Lines lines;
    lines.n = n;
    lines.clearBefore.assign(std::size_t(n) + 1, 0);
    for (std::int64_t i = 0; i < n; ++i) {
        lines.clearBefore[std::size_t(i) + 1] = lines.clearBefore[std::size_t(i)] + (holds[std::size_t(i)] ? 0 : 1);
        if (holds[std::size_t(i)]) {
            if (lines.first < 0) lines.first = i;
            lines.last = i;
        }
    }
    lines.sameAsPrevious = std::move(sameAsPrevious);
    return lines;
}

// One axis of an export layout: `cells` frames of `frame` lines from
// `border`, `gap` lines apart (any gap for a single cell), `extruded` when
// each frame's edge lines are repeated once outward. `used` is the length
// before any rounding up to a power of two.
struct AxisLayout {
    std::int64_t border = 0;
    bool extruded = false;
    std::int64_t gap = 0; // -1: one cell, any gap
    std::int64_t cells = 0;
    std::int64_t frame = 0;
    std::int64_t used = 0;
    // With extrusion: whether some frame edge differs from the line inside
    // it, so the repeated edge shows.
    bool shown = true;
    // Lines of every cell that no frame reaches: the transparent margin
    // the frames share.
    std::int64_t slack = 0;

    std::int64_t start(std::int64_t i) const { return border + i * (frame + std::max<std::int64_t>(gap, 0)); }
};

// Whether the extrusion of a layout is one: a frame whose edge line is
// also the line inside it (a flat fill) repeats it anyway, so somewhere an
// edge must differ from the line inside it, and hold something (a
// transparent edge repeats as the clear padding). Frames of one line, or
// whose extrusion lies wholly off the sheet, show nothing either way.
bool showsExtrusion(const Lines& lines, const AxisLayout& a)
{
    if (a.frame < 2) return true;
    const auto holds = [&](std::int64_t line) { return !lines.clear(line, line + 1); };
    bool any = false;
    for (std::int64_t i = 0; i < a.cells; ++i) {
        const std::int64_t start = a.start(i), end = start + a.frame - 1;
        if (start >= 1) {
            any = true;
            if (holds(start) && !lines.same(start + 1)) return true;
        }
        if (end + 1 < lines.n) {
            any = true;
            if (holds(end) && !lines.same(end)) return true;
        }
    }
    return !any;
}

// The lines of each cell that hold anything, as offsets inside the cell:
// the union over all cells.
struct Extent {
    std::int64_t lo = 0, hi = -1;
};

Extent contentExtent(const Lines& lines, const AxisLayout& a)
{
    Extent e;
    e.lo = a.frame;
    for (std::int64_t i = 0; i < a.cells; ++i) {
        const std::int64_t start = a.start(i);
        std::int64_t first = -1, last = -1;
        for (std::int64_t k = start; k < start + a.frame && k < lines.n; ++k)
            if (!lines.clear(k, k + 1)) {
                if (first < 0) first = k - start;
                last = k - start;
            }
        if (first < 0) continue;
        e.lo = std::min(e.lo, first);
        e.hi = std::max(e.hi, last);
    }
    return e;
}

// Every layout the lines allow: frames of one size from a border no wider
// than the export writes. Along an axis every cell holds part of some
// frame (a row or a column of cells the export fills), so the cells run
// until the last line holding anything. Strict: the first line holding
// anything is the first frame's edge, or its extrusion; the last likewise.
std::vector<AxisLayout> axisLayouts(const Lines& lines, bool strict)
{
    std::vector<AxisLayout> out;
    if (lines.first < 0) return out;
    const std::int64_t n = lines.n;
    // Whether the layout's lines fit the sheet: its length, the border
    // before and after, and the extrusion after the last frame.
    const auto finish = [&](AxisLayout layout) {
        const std::int64_t end = layout.start(layout.cells - 1) + layout.frame;
        layout.used = end + layout.border;
        if (layout.used > n || (layout.used < n && nextPowerOfTwo(layout.used) != n)) return;
        const bool after = layout.extruded && end < n;
        if (after && !lines.same(end)) return;
        if (lines.last >= end + (after ? 1 : 0)) return;
        if (strict && lines.last != end - (layout.extruded && after ? 0 : 1)) return;
        const Extent extent = contentExtent(lines, layout);
        layout.shown = !layout.extruded || showsExtrusion(lines, layout);
        layout.slack = layout.frame - (extent.hi - extent.lo + 1);
        out.push_back(layout);
    };
    for (const bool extruded : {false, true}) {
        const std::int64_t widest = std::min(maxBorder, lines.first + (extruded ? 1 : 0));
        for (std::int64_t border = 0; border <= widest; ++border) {
            // A frame on the sheet's edge has no extrusion on that side.
            if (strict && border != widest && !(extruded && border == 0 && lines.first == 0)) continue;
            // With a border, the first frame's extrusion lies just before it.
            const bool before = extruded && border >= 1;
            if (before && !lines.same(border)) continue;
            for (std::int64_t frame = n - 2 * border; frame >= 1; --frame) {
                finish(AxisLayout {border, extruded, -1, 1, frame, 0});
                // After the first frame comes its extrusion, or a clear line;
                // strict, the frame's last line holds something.
                const std::int64_t after = border + frame;
                if (after >= n || (extruded ? !lines.same(after) : !lines.clear(after, after + 1))) continue;
                if (strict && lines.clear(after - 1, after)) continue;
                for (std::int64_t gap = extruded ? 2 : 1; gap <= maxGap; ++gap) {
                    AxisLayout layout {border, extruded, gap, 1, frame, 0};
                    for (std::int64_t cells = 2;; ++cells) {
                        const std::int64_t from = layout.start(cells - 2) + frame, to = from + gap;
                        if (to + frame + border > n) break;
                        const bool fits = extruded ? lines.same(from) && lines.same(to) && lines.clear(from + 1, to - 1)
                                                   : lines.clear(from, to);
                        if (!fits) break;
                        layout.cells = cells;
                        const std::int64_t end = to + frame;
                        if (lines.last < end + (extruded && end < n ? 1 : 0)) {
                            finish(layout);
                            break;
                        }
                    }
                }
            }
        }
    }
    return out;
}

struct Candidate {
    AxisLayout x, y;
    std::int64_t gap = 0;

    std::int64_t cells() const { return x.cells * y.cells; }
    // Extrusion that shows first, then none, then extrusion hidden (as an
    // enlarged frame's doubled edge lines hide it).
    int rank() const { return !x.extruded ? 1 : x.shown && y.shown ? 2 : 0; }
    std::int64_t slack() const { return x.slack + y.slack; }
    // The frames' shared visible part, across and down.
    std::int64_t extent() const { return x.frame - x.slack + y.frame - y.slack; }
};

// Where each line of an axis lies: in which cell, and inside it (0) or on
// its extrusion before (-1) or after (+1) it; cell -1 for the rest.
struct LinePlaces {
    std::vector<std::int32_t> cell;
    std::vector<std::int8_t> side;
};

LinePlaces linePlaces(const AxisLayout& a, std::int64_t gap, std::int64_t n)
{
    LinePlaces p {std::vector<std::int32_t>(std::size_t(n), -1), std::vector<std::int8_t>(std::size_t(n), 0)};
    for (std::int64_t i = 0; i < a.cells; ++i) {
        const std::int64_t start = a.border + i * (a.frame + gap);
        for (std::int64_t k = start; k < start + a.frame && k < n; ++k) p.cell[std::size_t(k)] = std::int32_t(i);
        if (!a.extruded) continue;
        if (start - 1 >= 0) p.cell[std::size_t(start - 1)] = std::int32_t(i), p.side[std::size_t(start - 1)] = -1;
        if (start + a.frame < n)
            p.cell[std::size_t(start + a.frame)] = std::int32_t(i), p.side[std::size_t(start + a.frame)] = 1;
    }
    return p;
}

struct Checked {
    bool holds = false;
    std::int64_t frames = 0;
};

// Whether the sheet is exactly the layout: frames filled row by row, then
// cells left empty, nothing outside the frames but their extrusion;
// strict, each frame touching its cell's four edges.
Checked check(
    std::span<const std::uint8_t> rgba, std::int64_t width, std::int64_t height, const Candidate& c, bool strict)
{
    const auto pixel = [&](std::int64_t x, std::int64_t y) { return rgba.data() + (y * width + x) * 4; };
    const std::int64_t w = c.x.frame, h = c.y.frame;
    Checked result;
    bool emptySeen = false;
    for (std::int64_t row = 0; row < c.y.cells; ++row)
        for (std::int64_t column = 0; column < c.x.cells; ++column) {
            const std::int64_t x0 = c.x.border + column * (w + c.gap), y0 = c.y.border + row * (h + c.gap);
            std::int64_t minX = w, minY = h, maxX = -1, maxY = -1;
            for (std::int64_t v = 0; v < h; ++v)
                for (std::int64_t u = 0; u < w; ++u)
                    if (pixel(x0 + u, y0 + v)[3] != 0) {
                        minX = std::min(minX, u), maxX = std::max(maxX, u);
                        minY = std::min(minY, v), maxY = std::max(maxY, v);
                    }
            if (maxX < 0) {
                emptySeen = true;
                continue;
            }
            // Frames come one after another; strict, each fills its cell.
            if (emptySeen || (strict && (minX != 0 || minY != 0 || maxX != w - 1 || maxY != h - 1))) return result;
            ++result.frames;
        }
    if (result.frames < 2) return result;
    const LinePlaces across = linePlaces(c.x, c.gap, width), down = linePlaces(c.y, c.gap, height);
    static constexpr std::uint8_t clearPixel[4] = {0, 0, 0, 0};
    for (std::int64_t y = 0; y < height; ++y) {
        const std::int32_t row = down.cell[std::size_t(y)];
        const std::int8_t rowSide = down.side[std::size_t(y)];
        for (std::int64_t x = 0; x < width; ++x) {
            const std::int32_t column = across.cell[std::size_t(x)];
            const std::int8_t columnSide = across.side[std::size_t(x)];
            const std::uint8_t* p = pixel(x, y);
            if (row >= 0 && column >= 0) {
                if (rowSide == 0 && columnSide == 0) continue;
                // An extrusion repeats the nearest edge pixel of its frame.
                const std::int64_t x0 = c.x.border + column * (w + c.gap), y0 = c.y.border + row * (h + c.gap);
                const std::uint8_t* edge = pixel(std::clamp(x, x0, x0 + w - 1), std::clamp(y, y0, y0 + h - 1));
                if (std::memcmp(p, edge, 4) != 0) return result;
            } else if (std::memcmp(p, clearPixel, 4) != 0) {
                return result;
            }
        }
    }
    result.holds = true;
    return result;
}

// Whether the export itself lays `frames` frames out as the candidate
// reads them, with some layout, with or without rounding up to powers of
// two: the reading is checked against the writer's own rules.
bool exportWritesIt(const Candidate& c, std::int64_t frames, std::int64_t width, std::int64_t height)
{
    const std::int64_t inner = c.gap - (c.x.extruded ? 2 : 0);
    // More cells than one import takes are no reading to offer (and would
    // lay out millions of frames for nothing).
    if (inner < 0 || frames < 1 || frames > c.cells() || c.cells() > spriteSheetCellLimit) return false;
    if (c.x.extruded && !ExportEngine::extrusionAvailable(int(inner), int(c.x.border))) return false;
    std::vector<ExportEngine::FrameInfo> prepared(static_cast<std::size_t>(frames));
    for (ExportEngine::FrameInfo& f : prepared) f.width = int(c.x.frame), f.height = int(c.y.frame);
    SpriteSheetExportConfig config;
    config.innerPadding = int(inner);
    config.outerPadding = int(c.x.border);
    config.extrudeEdges = c.x.extruded;
    config.extrudeAmount = 1;
    config.columns = int(c.x.cells);
    using Kind = SpriteSheetExportConfig::SheetLayout;
    for (const Kind kind : {Kind::packed, Kind::grid, Kind::horizontal, Kind::vertical})
        for (const bool powerOfTwo : {false, true}) {
            config.layout = kind;
            config.powerOfTwo = powerOfTwo;
            const ExportEngine::Layout layout = ExportEngine::sheetLayout(prepared, config);
            if (layout.width != width || layout.height != height) continue;
            bool same = true;
            for (std::int64_t i = 0; same && i < frames; ++i) {
                const ExportEngine::Placement& p = layout.placements[std::size_t(i)];
                same = p.x == c.x.border + (i % c.x.cells) * (c.x.frame + c.gap)
                    && p.y == c.y.border + (i / c.x.cells) * (c.y.frame + c.gap);
            }
            if (same) return true;
        }
    return false;
}

// The factor every frame was enlarged by: the largest of the export's
// scales (and 3) for which each frame is made of uniform blocks of that
// side from its corner, in six colours or more; else 1.
std::int64_t frameScale(std::span<const std::uint8_t> rgba, std::int64_t width, const Candidate& c, std::int64_t frames)
{
    const auto pixel = [&](std::int64_t x, std::int64_t y) { return rgba.data() + (y * width + x) * 4; };
    const std::int64_t w = c.x.frame, h = c.y.frame;
    for (const std::int64_t s : {20, 10, 8, 4, 3, 2}) {
        if (w % s != 0 || h % s != 0) continue;
        bool blocks = true;
        std::unordered_set<std::uint32_t> colours;
        std::int64_t edges = 0; // neighbouring blocks of other colours
        for (std::int64_t i = 0; blocks && i < frames; ++i) {
            const std::int64_t x0 = c.x.border + (i % c.x.cells) * (w + c.gap);
            const std::int64_t y0 = c.y.border + (i / c.x.cells) * (h + c.gap);
            for (std::int64_t v = 0; blocks && v < h; ++v)
                for (std::int64_t u = 0; blocks && u < w; ++u) {
                    const std::uint8_t* p = pixel(x0 + u, y0 + v);
                    blocks = std::memcmp(p, pixel(x0 + u - u % s, y0 + v - v % s), 4) == 0;
                    if (u % s != 0 || v % s != 0) continue;
                    if (p[3] != 0 && colours.size() < 6)
                        colours.insert(
                            std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]);
                    if (u + s < w && std::memcmp(p, pixel(x0 + u + s, y0 + v), 4) != 0) ++edges;
                }
        }
        // Flat fills are uniform blocks of any size: art pixels show as
        // many edges between blocks.
        if (blocks && colours.size() >= 6 && edges >= 24) return s;
    }
    return 1;
}

// The axis as whole cells of a common sprite size when those tile it
// exactly and each frame, extrusion and all, lies in a cell of its own;
// true when it took them.
bool preferWholeCells(const AxisLayout& a, std::int64_t gap, std::int64_t n, std::int64_t scale, std::int64_t& frame,
    std::int64_t& padding, std::int64_t& offset)
{
    if (a.used != n) return false; // rounded up to a power of two: the rest is no cell
    for (const std::int64_t q : {128, 96, 64, 48, 32, 24, 16, 8}) {
        const std::int64_t side = q * scale;
        if (n % side != 0 || n / side < a.cells) continue;
        bool own = true;
        std::int64_t previous = -1;
        for (std::int64_t i = 0; own && i < a.cells; ++i) {
            const std::int64_t start = a.border + i * (a.frame + gap);
            const std::int64_t lo = std::max<std::int64_t>(start - (a.extruded ? 1 : 0), 0);
            const std::int64_t hi = std::min<std::int64_t>(start + a.frame - 1 + (a.extruded ? 1 : 0), n - 1);
            own = lo / side == hi / side && lo / side > previous;
            previous = lo / side;
        }
        if (!own) continue;
        if (side == a.frame && a.border == 0 && (gap == 0 || a.cells == 1)) return false; // the reading is the cells
        frame = side;
        padding = 0;
        offset = 0;
        return true;
    }
    return false;
}

struct Reading {
    Candidate candidate;
    std::int64_t scale = 1;
};

// The export's reading of the sheet. Strict: every frame touches its cell's
// four edges (a trimmed frame does, and most art on a sheet). Otherwise the
// frames keep transparent margins, as untrimmed frames of a canvas do, and
// some frame reaches each edge of the cells. Rows and columns of such
// frames are also how sheets are drawn by hand, with gutters, which the
// general guess reads; so at single pixels this reading takes them only
// with the export's own marks: an extrusion that shows, or one strip of
// frames that together hold every line across it.
std::optional<Reading> exportReading(std::span<const std::uint8_t> rgba, std::int64_t width, std::int64_t height,
    const Lines& columns, const Lines& rows, bool strict, const std::function<bool()>& cancelled)
{
    const std::vector<AxisLayout> across = axisLayouts(columns, strict), down = axisLayouts(rows, strict);

    // Both axes share the border, the gap and the extrusion.
    std::vector<Candidate> candidates;
    for (const AxisLayout& x : across)
        for (const AxisLayout& y : down) {
            if (x.extruded != y.extruded || x.border != y.border) continue;
            if (x.gap < 0 && y.gap < 0) continue; // one cell
            if (x.gap >= 0 && y.gap >= 0 && x.gap != y.gap) continue;
            const Candidate c {x, y, std::max(x.gap, y.gap)};
            // A hidden extrusion needs a clear line between neighbours' to
            // tell it from doubled lines inside enlarged art.
            if (c.rank() == 0 && c.gap < 3) continue;
            candidates.push_back(c);
        }
    // Without extrusion only the finest reading is the export's: a coarser
    // one takes several sprites of a sheet drawn by hand, with cells left
    // empty between them, for one frame.
    std::int64_t finest = 0;
    for (const Candidate& c : candidates)
        if (!c.x.extruded) finest = std::max(finest, c.cells());
    // A strip of frames with margins holds every line across it, as one
    // frame's picture does, not a column of sprites drawn apart.
    const auto strip = [](const Lines& lines, const AxisLayout& a) {
        return a.cells == 1
            && lines.clearBefore[std::size_t(lines.last + 1)] == lines.clearBefore[std::size_t(lines.first)];
    };
    // Frames with margins: some frame reaches each edge of the cells, and
    // extrusions have padding between them (touching, they are the doubled
    // lines of enlarged art).
    if (!strict)
        std::erase_if(candidates, [](const Candidate& c) { return c.slack() != 0 || (c.x.extruded && c.gap < 3); });
    // Most cells first; of the same, the extruded reading (the export's
    // default). Then frames that reach their cells' edges, some frame on
    // each side (a margin no frame reaches is left out, as the pixels
    // cannot tell it), the frames that line up best (the smallest common
    // visible part); the narrower border, the narrower gap.
    std::stable_sort(candidates.begin(), candidates.end(), [strict](const Candidate& a, const Candidate& b) {
        if (a.cells() != b.cells()) return a.cells() > b.cells();
        if (a.rank() != b.rank()) return a.rank() > b.rank();
        if (strict) return a.x.border < b.x.border;
        if (a.slack() != b.slack()) return a.slack() < b.slack();
        if (a.extent() != b.extent()) return a.extent() < b.extent();
        if (a.x.border != b.x.border) return a.x.border < b.x.border;
        return a.gap < b.gap;
    });
    std::optional<Candidate> best;
    std::int64_t bestScale = 0;
    for (std::size_t i = 0; i < candidates.size() && i < maxChecked; ++i) {
        if (cancelled()) return std::nullopt;
        const Candidate& c = candidates[i];
        // Enlarged art doubles its lines, and a doubled line beside a
        // clear one reads as an extrusion cutting frames in parts: an
        // extruded reading of single pixels gives way to a coarser one of
        // enlarged frames.
        const bool enlargedMayHold = best && best->x.extruded && bestScale < 2;
        if (best && c.cells() < best->cells() && !enlargedMayHold) break;
        if (!c.x.extruded && c.cells() < finest) continue;
        const Checked checked = check(rgba, width, height, c, strict);
        if (!checked.holds || !exportWritesIt(c, checked.frames, width, height)) continue;
        const std::int64_t scale = frameScale(rgba, width, c, checked.frames);
        // Of readings of as many cells the first holds (shown extrusion,
        // none, then hidden extrusion, as on flat edges or enlarged
        // frames), unless a later one has frames of larger whole pixels.
        // Flat edges hide an extrusion as they hide a sprite's margin: such
        // a reading is the export's only when no finer one is without
        // extrusion, not several sprites drawn by hand taken for one frame.
        if (c.rank() == 0 && scale < 2 && c.cells() < finest) continue;
        // With margins, a grid without an extrusion that shows is the
        // export's only of enlarged frames (whose doubled edges hide it).
        if (!strict && c.rank() != 2 && scale < 2 && !strip(columns, c.x) && !strip(rows, c.y)) continue;
        if (best && c.cells() < best->cells()) {
            if (scale >= 2) {
                best = c, bestScale = scale;
                break;
            }
            continue;
        }
        if (!best || scale > bestScale) best = c, bestScale = scale;
    }
    if (!best) return std::nullopt;
    return Reading {*best, bestScale};
}

} // namespace

std::optional<SpriteSheetImportGuess> exportedSheetLayout(std::span<const std::uint8_t> rgba, std::int64_t width,
    std::int64_t height, const std::function<bool()>& isCancelled)
{
    if (width < 1 || height < 1 || rgba.size() / 4 / std::size_t(width) < std::size_t(height)) return std::nullopt;
    const auto cancelled = [&] { return isCancelled && isCancelled(); };
    std::vector<char> columnHolds(std::size_t(width), 0), rowHolds(std::size_t(height), 0);
    std::vector<char> columnSame(std::size_t(width), 1), rowSame(std::size_t(height), 0);
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (std::int64_t y = 0; y < height; ++y) {
        if ((y & 63) == 0 && cancelled()) return std::nullopt;
        const std::uint8_t* row = rgba.data() + std::size_t(y) * rowBytes;
        if (y > 0) rowSame[std::size_t(y)] = std::memcmp(row, row - rowBytes, rowBytes) == 0;
        for (std::int64_t x = 0; x < width; ++x) {
            const std::uint8_t* p = row + x * 4;
            if (p[3] != 0) columnHolds[std::size_t(x)] = rowHolds[std::size_t(y)] = 1;
            if (x > 0 && std::memcmp(p, p - 4, 4) != 0) columnSame[std::size_t(x)] = 0;
        }
    }
    const Lines columns = makeLines(width, columnHolds, std::move(columnSame));
    const Lines rows = makeLines(height, rowHolds, std::move(rowSame));
    // The export leaves everything but its frames transparent: a sheet
    // with neither a wholly transparent column nor row is a picture on a
    // ground.
    if (columns.clearBefore.back() == 0 && rows.clearBefore.back() == 0) return std::nullopt;
    std::optional<Reading> reading = exportReading(rgba, width, height, columns, rows, true, cancelled);
    if (!reading && !cancelled()) reading = exportReading(rgba, width, height, columns, rows, false, cancelled);
    if (!reading) return std::nullopt;
    const Candidate& c = reading->candidate;
    const std::int64_t bestScale = reading->scale;
    SpriteSheetImportGuess guess;
    guess.frameWidth = c.x.frame;
    guess.frameHeight = c.y.frame;
    guess.paddingX = guess.paddingY = c.gap;
    guess.offsetX = guess.offsetY = c.x.border;
    guess.sourceScale = bestScale;
    // An extrusion that shows is the export's own mark: no sheet drawn in
    // cells repeats every edge, so its frames stay as read.
    const bool drawn = c.rank() != 2;
    const bool wholeX
        = drawn && preferWholeCells(c.x, c.gap, width, bestScale, guess.frameWidth, guess.paddingX, guess.offsetX);
    const bool wholeY
        = drawn && preferWholeCells(c.y, c.gap, height, bestScale, guess.frameHeight, guess.paddingY, guess.offsetY);
    // The axes share their padding: an axis of one cell, where any padding
    // cuts the same frame, follows the other.
    if (c.y.cells == 1 && wholeX && !wholeY) guess.paddingY = guess.paddingX;
    if (c.x.cells == 1 && wholeY && !wholeX) guess.paddingX = guess.paddingY;
    // Without extrusion, a border no wider than half the padding reads as
    // sprites drawn inside cells edge to edge, each with a margin, as in a
    // sheet drawn by hand: the pixels cannot tell the two apart.
    const std::int64_t border = c.x.border;
    if (!c.x.extruded && border >= 1 && 2 * border <= c.gap) {
        if (!wholeX) guess.frameWidth += 2 * border, guess.paddingX -= 2 * border, guess.offsetX = 0;
        if (!wholeY) guess.frameHeight += 2 * border, guess.paddingY -= 2 * border, guess.offsetY = 0;
    }
    return guess;
}

} // namespace ferno
