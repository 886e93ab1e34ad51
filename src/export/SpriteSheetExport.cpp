/*
 * Turns the frames of an artwork into one RGBA sheet and, when asked, the data that describes it.
 * exportSpriteSheet flattens, trims and enlarges each frame in that order, and only then asks
 * sheetLayout where they go, because the layouts work from the final pixel sizes. Each layout
 * function returns placements in frame order with a sheet size in 64-bit numbers, which is checked
 * before the sheet is allocated. Frames are then copied in one by one, each extruded from its own
 * copied edge pixels. makeMetadata reads the same frames and placements, so picture and
 * description agree.
 */
#include "export/SpriteSheetExport.h"

#include "export/ExportError.h"
#include "render/FlattenFrame.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace ferno::ExportEngine {

namespace {

using Config = SpriteSheetExportConfig;

// Widens to 64 bits as well, so the sums of paddings and frame sizes in the layouts are not done
// in int. A padding of -3 becomes 0.
std::int64_t nonNegative(int v)
{
    return v > 0 ? v : 0;
}

// Truncation toward zero of a document coordinate; values no canvas can
// hold are held at +-2^40 rather than left to undefined conversion.
std::int64_t truncated(double v)
{
    constexpr double limit = double(std::int64_t {1} << 40);
    // NaN has to go before the clamp, which would pass it on to the integer conversion. Infinities
    // give 0 too, not the limit.
    if (!std::isfinite(v)) return 0;
    // Toward zero, not down: -2.7 becomes -2.
    return std::int64_t(std::trunc(std::clamp(v, -limit, limit)));
}

// Called last in each layout: only empty space at the right and bottom is added, and the
// placements stay valid. A 100 x 60 sheet becomes 128 x 64, each side on its own.
void roundUp(Layout& layout, bool powerOfTwo)
{
    if (!powerOfTwo) return;
    layout.width = nextPowerOfTwo(layout.width);
    layout.height = nextPowerOfTwo(layout.height);
}

// The visible bounds of a frame: (minX, minY, maxX, maxY), maxima exclusive;
// none when no pixel has alpha.
std::optional<std::array<int, 4>> visibleBounds(const std::vector<std::uint8_t>& px, int width, int height)
{
    // The box starts inside out, so a frame without any visible pixel leaves the maxima at 0 and
    // is told apart by the test after the loops.
    int minX = width, minY = height, maxX = 0, maxY = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = px.data() + std::size_t(y) * std::size_t(width) * 4;
        for (int x = 0; x < width; ++x)
            if (row[std::size_t(x) * 4 + 3] != 0) {
                // The + 1 makes the maxima exclusive: a single visible pixel at (3, 5) gives (3,
                // 5, 4, 6), a box one pixel wide and high.
                minX = std::min(minX, x), maxX = std::max(maxX, x + 1);
                minY = std::min(minY, y), maxY = std::max(maxY, y + 1);
            }
    }
    if (maxX <= minX || maxY <= minY) return std::nullopt;
    return std::array<int, 4> {minX, minY, maxX, maxY};
}

// Copies the rectangle row by row into a tight buffer. Nothing is checked here: the rectangle must
// lie inside the picture, as one from visibleBounds does.
std::vector<std::uint8_t> crop(const std::vector<std::uint8_t>& px, int width, int x, int y, int w, int h)
{
    std::vector<std::uint8_t> out(std::size_t(w) * std::size_t(h) * 4);
    for (int r = 0; r < h; ++r)
        std::memcpy(out.data() + std::size_t(r) * std::size_t(w) * 4,
            px.data() + ((std::size_t(y + r) * std::size_t(width)) + std::size_t(x)) * 4, std::size_t(w) * 4);
    return out;
}

std::string frameFileName(const std::string& baseName, int index)
{
    // Pads to at least three digits: 7 gives "007", while 1234 stays as it is. The index keeps the
    // names within one sheet distinct, which the hash form of the JSON needs for its keys.
    std::string digits = std::to_string(index);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return baseName + "_" + digits + ".png";
}

// The playing direction as written in a frame tag. A cycle that plays once is written as
// "forward", since only the direction is recorded here.
std::string direction(LoopMode mode)
{
    switch (mode) {
    case LoopMode::reverse: return "reverse";
    case LoopMode::pingPong: return "pingpong";
    case LoopMode::forward:
    case LoopMode::once: break;
    }
    return "forward";
}

} // namespace

std::int64_t nextPowerOfTwo(std::int64_t value)
{
    // Doubles from 1, so 5 gives 8, 8 stays 8, and 0 or a negative value gives 1. The bound at
    // 2^62 keeps the shift from overflowing the signed type.
    std::int64_t p = 1;
    while (p < value && p < (std::int64_t {1} << 62)) p <<= 1;
    return p;
}

Layout stripLayout(const std::vector<FrameInfo>& frames, bool horizontal, int innerPadding, int outerPadding,
    bool powerOfTwo)
{
    const std::int64_t p = nonNegative(innerPadding), o = nonNegative(outerPadding);
    Layout layout;
    // The running position along the strip, and the largest frame size across it.
    std::int64_t along = o, across = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const FrameInfo& f = frames[i];
        layout.placements.push_back(horizontal ? Placement {int(i), along, o} : Placement {int(i), o, along});
        along += (horizontal ? f.width : f.height) + p;
        across = std::max<std::int64_t>(across, horizontal ? f.height : f.width);
    }
    // The loop leaves one padding too many after the last frame, taken off here. Widths 10 and 20
    // with inner padding 2 and outer padding 3 bring along to 37, and the length is 37 - 2 + 3 =
    // 38. Without frames there is no such padding to take off.
    const std::int64_t length = frames.empty() ? 2 * o : along - p + o;
    layout.width = horizontal ? length : across + 2 * o;
    layout.height = horizontal ? across + 2 * o : length;
    roundUp(layout, powerOfTwo);
    return layout;
}

Layout gridLayout(const std::vector<FrameInfo>& frames, std::optional<int> columns, int innerPadding, int outerPadding,
    bool powerOfTwo)
{
    const std::int64_t p = nonNegative(innerPadding), o = nonNegative(outerPadding);
    const std::int64_t n = std::int64_t(frames.size());
    // Automatic columns make the grid about square: 5 frames give ceil(2.24) = 3 columns and,
    // below, 2 rows.
    std::int64_t c = columns ? *columns : std::int64_t(std::ceil(std::sqrt(double(n))));
    // At least one column, also for a given count of 0 or less, because the cell positions and the
    // row count divide by it.
    c = std::max<std::int64_t>(c, 1);
    std::int64_t cellW = 0, cellH = 0;
    // All cells share one size, the largest width and the largest height, which may come from
    // different frames. A smaller frame sits at its cell's top left.
    for (const FrameInfo& f : frames) cellW = std::max<std::int64_t>(cellW, f.width), cellH = std::max<std::int64_t>(cellH, f.height);
    Layout layout;
    for (std::int64_t i = 0; i < n; ++i)
        layout.placements.push_back({int(i), o + (i % c) * (cellW + p), o + (i / c) * (cellH + p)});
    const std::int64_t rows = (n + c - 1) / c;
    // Counts every column, filled or not: 2 frames in 4 columns still make a sheet four cells
    // wide.
    layout.width = 2 * o + c * cellW + (c - 1) * p;
    layout.height = 2 * o + rows * cellH + (rows - 1) * p;
    roundUp(layout, powerOfTwo);
    return layout;
}

// Shelf packing: frames go left to right, tallest first, and a new shelf starts below when the row
// is full. Four 10 x 10 frames with inner padding 1 and no outer padding have an area of 4 * 121 =
// 484, so the shelf limit is 22. Two fit in a row, the third wraps to y = 11, and the sheet comes
// out 21 x 21.
Layout packedLayout(const std::vector<FrameInfo>& frames, int innerPadding, int outerPadding, bool powerOfTwo)
{
    const std::int64_t p = nonNegative(innerPadding), o = nonNegative(outerPadding);
    std::vector<int> order(frames.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    // Stable, so frames of equal height keep their order and the same input gives the same sheet.
    std::stable_sort(order.begin(), order.end(),
        [&](int a, int b) { return frames[std::size_t(a)].height > frames[std::size_t(b)].height; });
    double area = 0;
    std::int64_t widest = 0;
    for (const FrameInfo& f : frames) {
        area += double(f.width + p) * double(f.height + p);
        widest = std::max<std::int64_t>(widest, f.width);
    }
    const std::int64_t side = std::int64_t(std::ceil(std::sqrt(area)));
    // Aims at a square of the padded area, but never narrower than the widest frame with its
    // paddings.
    const std::int64_t shelf = std::max(widest + 2 * o + p, side + 2 * o);
    Layout layout;
    layout.placements.resize(frames.size());
    std::int64_t x = o, y = o, rowHeight = 0, right = 0;
    for (int i : order) {
        const FrameInfo& f = frames[std::size_t(i)];
        // The second condition keeps the first frame of a shelf from wrapping, which would leave
        // an empty shelf behind.
        if (x + f.width + o > shelf && x > o) {
            y += rowHeight + p;
            x = o;
            rowHeight = 0;
        }
        // Stored under the frame's own index, not its place in the sorted order: makeMetadata
        // pairs frames and placements by index.
        layout.placements[std::size_t(i)] = {i, x, y};
        rowHeight = std::max<std::int64_t>(rowHeight, f.height);
        x += f.width + p;
        right = std::max(right, x - p + o);
    }
    // The width really used, which can be less than the shelf limit.
    layout.width = right;
    layout.height = y + rowHeight + o;
    roundUp(layout, powerOfTwo);
    return layout;
}

void extrudeFrame(std::vector<std::uint8_t>& sheet, std::int64_t sheetWidth, std::int64_t sheetHeight, std::int64_t x,
    std::int64_t y, std::int64_t width, std::int64_t height, int amount)
{
    if (amount < 1 || width < 1 || height < 1) return;
    const auto copy = [&](std::int64_t fromX, std::int64_t fromY, std::int64_t toX, std::int64_t toY) {
        // Pixels off the sheet are skipped, so an extrusion ends at the sheet's border and cannot
        // wrap into a neighbouring row.
        if (fromX < 0 || fromY < 0 || toX < 0 || toY < 0 || fromX >= sheetWidth || toX >= sheetWidth
            || fromY >= sheetHeight || toY >= sheetHeight)
            return;
        const std::size_t to = std::size_t(toY * sheetWidth + toX);
        std::memcpy(sheet.data() + to * 4, sheet.data() + std::size_t(fromY * sheetWidth + fromX) * 4, 4);
    };
    // First the top and bottom rows go outward, over the frame's own width only.
    for (std::int64_t d = 1; d <= amount; ++d)
        for (std::int64_t cx = x; cx < x + width; ++cx) {
            copy(cx, y, cx, y - d);
            copy(cx, y + height - 1, cx, y + height - 1 + d);
        }
    // The side pass also covers the rows just extruded, and that fills the corners, so it must
    // come second. For a 2 x 2 frame at (5, 5) and amount 1 it runs over rows 4 to 7, and pixel
    // (4, 4) is taken from (5, 4), itself a copy of (5, 5).
    const std::int64_t fromRow = std::max<std::int64_t>(y - amount, 0);
    const std::int64_t toRow = std::min<std::int64_t>(y + height + amount, sheetHeight);
    for (std::int64_t d = 1; d <= amount; ++d)
        for (std::int64_t r = fromRow; r < toRow; ++r) {
            copy(x, r, x - d, r);
            copy(x + width - 1, r, x + width - 1 + d, r);
        }
}

SpriteSheetMetadata::Rect scaledRect(const Rect& rect, int scale)
{
    // Truncated before scaling, so the result is a whole number of canvas pixels: 1.9 at scale 3
    // gives 3, not 5. A negative width or height counts by its magnitude.
    return {truncated(rect.minX()) * scale, truncated(rect.minY()) * scale,
        truncated(std::fabs(rect.size.width)) * scale, truncated(std::fabs(rect.size.height)) * scale};
}

SpriteSheetMetadata::Point scaledPoint(const Point& point, int scale)
{
    return {truncated(point.x) * scale, truncated(point.y) * scale};
}

SpriteSheetMetadata::SliceMeta makeSliceMeta(const Slice& slice, int scale)
{
    static const char hex[] = "0123456789abcdef";
    std::string colour = "#";
    // Two lower-case hex digits per channel, alpha last: (255, 0, 10, 128) becomes "#ff000a80".
    for (std::uint8_t b : {slice.color.r, slice.color.g, slice.color.b, slice.color.a}) {
        colour += hex[b >> 4];
        colour += hex[b & 15];
    }
    SpriteSheetMetadata::SliceKey key;
    // A slice gets a single key, at frame 0; pivot and center stay absent when the slice has none.
    key.frame = 0;
    key.bounds = scaledRect(slice.bounds, scale);
    if (slice.pivot) key.pivot = scaledPoint(*slice.pivot, scale);
    if (slice.center) key.center = scaledRect(*slice.center, scale);
    return {slice.name, colour, {key}};
}

SpriteSheetMetadata makeMetadata(const std::vector<FrameInfo>& frames, const std::vector<Placement>& placements,
    std::int64_t sheetWidth, std::int64_t sheetHeight, int scale, const SpriteSheetExportConfig& config,
    const Artwork& artwork, const std::string& baseName)
{
    SpriteSheetMetadata m;
    // Needs at least one frame: at(0) throws on an empty list. The first frame's canvas size
    // serves for all of them.
    const SpriteSheetMetadata::Size source {std::int64_t(frames.at(0).sourceWidth) * scale,
        std::int64_t(frames.at(0).sourceHeight) * scale};
    std::vector<SpriteSheetMetadata::FrameEntry> entries;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const FrameInfo& f = frames[i];
        const Placement& p = placements.at(i);
        SpriteSheetMetadata::FrameEntry e;
        e.filename = frameFileName(baseName, int(i));
        // Positions and frame sizes are already in enlarged sheet pixels and must not be scaled
        // again. Only the trim offset below is still in canvas pixels: an offset of 4 at scale 3
        // is written as 12.
        e.data.frame = {p.x, p.y, f.width, f.height};
        e.data.trimmed = f.trimRect.has_value();
        if (f.trimRect)
            e.data.spriteSourceSize = {truncated(f.trimRect->minX()) * scale, truncated(f.trimRect->minY()) * scale,
                f.width, f.height};
        else
            e.data.spriteSourceSize = {0, 0, f.width, f.height};
        e.data.sourceSize = source;
        e.data.duration = f.duration;
        entries.push_back(std::move(e));
    }
    if (config.jsonFormat == SpriteSheetExportConfig::JSONFormat::array) {
        m.frames = std::move(entries);
    } else {
        std::map<std::string, SpriteSheetMetadata::FrameData> hash;
        for (auto& e : entries) hash.emplace(e.filename, e.data);
        m.frames = std::move(hash);
    }
    m.meta.app = spriteSheetMetadataApp;
    m.meta.version = spriteSheetMetadataVersion;
    m.meta.format = "RGBA8888";
    m.meta.size = {sheetWidth, sheetHeight};
    m.meta.scale = std::to_string(scale);
    if (config.includeTags && !artwork.cycles.empty()) {
        m.meta.frameTags.emplace();
        for (const Cycle& c : artwork.cycles)
            m.meta.frameTags->push_back({c.name, c.frameRange.lower, c.frameRange.upper, direction(c.loopMode)});
    }
    // Slices do not depend on includeTags. Like the tags, the list stays absent rather than empty
    // when there are none.
    if (!artwork.slices.empty()) {
        m.meta.slices.emplace();
        for (const Slice& s : artwork.slices) m.meta.slices->push_back(makeSliceMeta(s, scale));
    }
    return m;
}

int sheetFrameGap(const SpriteSheetExportConfig& config)
{
    const std::int64_t amount = config.extrudeEdges && config.extrudeAmount > 0 ? config.extrudeAmount : 0;
    // Inner padding 1 with an extrusion of 2 gives a gap of 1 + 4 = 5. The cap keeps the sum
    // within int.
    return int(std::min<std::int64_t>(nonNegative(config.innerPadding) + 2 * amount, INT_MAX));
}

Layout sheetLayout(const std::vector<FrameInfo>& frames, const SpriteSheetExportConfig& config)
{
    // Takes the place of the inner padding in every layout; the outer padding goes in unchanged.
    const int gap = sheetFrameGap(config);
    switch (config.layout) {
    case Config::SheetLayout::horizontal: return stripLayout(frames, true, gap, config.outerPadding, config.powerOfTwo);
    case Config::SheetLayout::vertical: return stripLayout(frames, false, gap, config.outerPadding, config.powerOfTwo);
    case Config::SheetLayout::grid:
        return gridLayout(frames, config.columns, gap, config.outerPadding, config.powerOfTwo);
    case Config::SheetLayout::packed: break;
    }
    return packedLayout(frames, gap, config.outerPadding, config.powerOfTwo);
}

std::optional<SpriteSheetExportResult> exportSpriteSheet(const Artwork& artwork,
    const SpriteSheetExportConfig& config, const std::string& baseName, const ExportControl& control)
{
    if (artwork.frames.empty() || artwork.width < 1 || artwork.height < 1) return std::nullopt;
    const int s = effectiveExportScale(config.scale);
    // Every frame fits within the scaled canvas, so one check covers them all.
    checkExportSize(std::int64_t(artwork.width) * s, std::int64_t(artwork.height) * s, INT_MAX, "PNG");

    std::vector<FrameInfo> frames;
    frames.reserve(artwork.frames.size());
    std::int64_t preparedBytes = 0;
    for (std::size_t i = 0; i < artwork.frames.size(); ++i) {
        // Asked once per frame, and once more before the sheet is allocated.
        if (control.cancelled()) return std::nullopt;
        FrameInfo f;
        f.index = int(i);
        f.pixels = flattenFrame(int(i), artwork);
        f.width = artwork.width;
        f.height = artwork.height;
        if (config.trimFrames) {
            const auto b = visibleBounds(f.pixels, f.width, f.height);
            if (!b) {
                // Nothing visible: one transparent pixel stands for the frame.
                f.pixels.assign(4, 0);
                // Counts as trimmed, so the description tells this pixel from a full frame. It is
                // enlarged below like any other frame.
                f.width = f.height = 1;
                f.trimRect = Rect {{0, 0}, {1, 1}};
            } else if (const auto [minX, minY, maxX, maxY] = *b;
                       minX > 0 || minY > 0 || maxX < f.width || maxY < f.height) {
                // The crop needs the old width to find its rows, so the frame's size is changed
                // only afterwards.
                f.pixels = crop(f.pixels, f.width, minX, minY, maxX - minX, maxY - minY);
                f.width = maxX - minX;
                f.height = maxY - minY;
                f.trimRect = Rect {{double(minX), double(minY)}, {double(maxX - minX), double(maxY - minY)}};
            }
            // A frame whose pixels reach every edge lost nothing: not trimmed.
        }
        // Enlarging after trimming spares the work on pixels that would be cut, and trimRect stays
        // in canvas pixels as makeMetadata expects.
        if (s >= 2) {
            f.pixels = scaledUpRgba(f.pixels, f.width, f.height, s);
            f.width *= s;
            f.height *= s;
        }
        // Frames never overlap on the sheet, so their bytes together are a
        // floor of its size: a sheet beyond the limit stops here, early.
        preparedBytes += std::int64_t(f.pixels.size());
        if (preparedBytes > maxExportFrameBytes)
            throw ExportError("The sprite sheet would hold more than "
                + std::to_string(maxExportFrameBytes / 4 / 1000000) + " million pixels.");
        f.sourceWidth = artwork.width;
        f.sourceHeight = artwork.height;
        f.duration = artwork.frames[i].duration;
        frames.push_back(std::move(f));
        // Preparing the frames fills the first nine tenths: with 4 frames the first one reports
        // 0.225. The rest comes when the sheet is done.
        control.report(0.9 * double(i + 1) / double(artwork.frames.size()));
    }

    const bool extrude = config.extrudeEdges && config.extrudeAmount > 0;
    const int amount = extrude ? config.extrudeAmount : 0;
    const Layout layout = sheetLayout(frames, config);
    if (layout.width <= 0 || layout.height <= 0) return std::nullopt;
    // Paddings, gaps and power-of-two sizes can take the sheet well past the frames' own bytes, so
    // it is checked again, before the casts to int and the allocation.
    checkExportSize(layout.width, layout.height, INT_MAX, "PNG");
    if (control.cancelled()) return std::nullopt;

    SpriteSheetExportResult result;
    result.sheetWidth = int(layout.width);
    result.sheetHeight = int(layout.height);
    const std::size_t sheetW = std::size_t(layout.width);
    // Zero is transparent, which is what paddings and unused areas keep.
    result.sheetPixels.assign(sheetW * std::size_t(layout.height) * 4, 0);
    for (const Placement& p : layout.placements) {
        const FrameInfo& f = frames[std::size_t(p.frameIndex)];
        const std::size_t rowBytes = std::size_t(f.width) * 4;
        for (int r = 0; r < f.height; ++r) {
            const std::size_t from = std::size_t(r) * rowBytes;
            const std::size_t to = (std::size_t(p.y + r) * sheetW + std::size_t(p.x)) * 4;
            // A row that would not fit is left out; the width test stops it from running on into
            // the sheet's next row.
            if (from + rowBytes > f.pixels.size() || p.x + f.width > layout.width || to + rowBytes > result.sheetPixels.size())
                continue;
            std::memcpy(result.sheetPixels.data() + to, f.pixels.data() + from, rowBytes);
        }
        // Must follow the copy, since it reads the edge pixels from the sheet. The amount is in
        // sheet pixels and does not grow with the scale.
        if (extrude) extrudeFrame(result.sheetPixels, layout.width, layout.height, p.x, p.y, f.width, f.height, amount);
    }
    if (config.exportJSON)
        result.metadata = makeMetadata(
            frames, layout.placements, layout.width, layout.height, s, config, artwork, baseName);
    control.report(1.0);
    return result;
}

} // namespace ferno::ExportEngine

namespace ferno {

// Differs from a default-constructed config, which has trimming, extrusion, JSON and tags off.
// With these values sheetFrameGap gives 1 + 2 * 1 = 3 pixels between frames.
SpriteSheetExportConfig SpriteSheetExportConfig::defaults()
{
    SpriteSheetExportConfig c;
    c.layout = SheetLayout::packed;
    c.scale = 1;
    c.innerPadding = 1;
    c.outerPadding = 0;
    c.trimFrames = true;
    c.extrudeEdges = true;
    c.extrudeAmount = 1;
    c.exportJSON = true;
    c.jsonFormat = JSONFormat::hash;
    c.includeTags = true;
    c.powerOfTwo = false;
    return c;
}

} // namespace ferno
