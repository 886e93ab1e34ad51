/*
 * Builds and combines selection masks. Each combining operation reduces its inputs to whole-pixel
 * boxes, fills a row-major byte mask over a result box, and passes it to trimmedSelection, which
 * crops it to the selected pixels; polygons end the same way. Inversion and pixel sets build their
 * result directly, without trimming. Size checks come before the allocation they guard, and an
 * oversized request yields either the first operand or no selection.
 */
#include "model/SelectionMasks.h"

#include "model/DocumentLimits.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// Whole-pixel bounds of a selection, sizes never negative.
struct Box {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t w = 0;
    std::int64_t h = 0;
    std::int64_t right() const { return x + w; }
    std::int64_t bottom() const { return y + h; }
};

// Negative sizes become 0, so right() and bottom() never lie before the origin and loops over the
// box simply do not run.
Box boxOf(const Selection& s)
{
    return {
        s.left(), s.top(), std::max<std::int64_t>(s.integerWidth(), 0), std::max<std::int64_t>(s.integerHeight(), 0)};
}

// No mask is ever larger than the largest canvas: a selection dragged far
// away and then combined must not ask for gigabytes.
bool tooLarge(std::int64_t w, std::int64_t h)
{
    return w > 0 && h > 0 && w * h > std::int64_t(maxDocumentSide) * maxDocumentSide;
}

Rect rectOf(const Box& b)
{
    return {{double(b.x), double(b.y)}, {double(b.w), double(b.h)}};
}

// The selection's bytes written into a mask over `to` (which covers it),
// through `combine(old, value)`.
template <class Combine> void stamp(const Selection& s, const Box& to, std::vector<std::uint8_t>& mask, Combine combine)
{
    const Box from = boxOf(s);
    const bool full = !s.alphaMap;
    for (std::int64_t r = 0; r < from.h; ++r) {
        // Shifts from the selection's box to the target's. With from at (5, 3) and to at (2, 1),
        // 10 wide, row 0 starts at 2 * 10 + 3 = 23.
        std::uint8_t* row = mask.data() + std::size_t((from.y + r - to.y) * to.w + (from.x - to.x));
        for (std::int64_t c = 0; c < from.w; ++c) {
            std::uint8_t v = 255;
            if (!full) {
                const std::size_t i = std::size_t(r * from.w + c);
                // A map shorter than its box reads as unselected past its end, as in
                // Selection::alphaAt.
                v = i < s.alphaMap->size() ? (*s.alphaMap)[i] : 0;
            }
            row[c] = combine(row[c], v);
        }
    }
}

} // namespace

Selection emptySelection(SelectionType type)
{
    return {Rect {}, type, std::vector<std::uint8_t> {}};
}

// Scans for the smallest box holding all non-zero bytes, then copies that part out. The mask must
// be row-major over the rectangle's truncated size; one with too few bytes gives the empty
// selection.
Selection trimmedSelection(const Rect& rect, std::vector<std::uint8_t> mask, SelectionType type)
{
    // A mapless Selection is built only to reuse its truncation, so this box agrees with the one
    // later queries compute.
    Selection probe {rect, type, std::nullopt};
    const std::int64_t w = probe.integerWidth(), h = probe.integerHeight();
    if (w <= 0 || h <= 0 || mask.size() < std::size_t(w * h)) return emptySelection(type);
    // Start values are inverted so that the first selected pixel replaces all four; maxC still at
    // -1 after the scan means nothing was selected.
    std::int64_t minC = w, maxC = -1, minR = h, maxR = -1;
    for (std::int64_t r = 0; r < h; ++r) {
        const std::uint8_t* row = mask.data() + r * w;
        std::int64_t first = -1, last = -1;
        for (std::int64_t c = 0; c < w; ++c)
            if (row[c]) {
                if (first < 0) first = c;
                last = c;
            }
        if (first < 0) continue;
        minC = std::min(minC, first);
        maxC = std::max(maxC, last);
        minR = std::min(minR, r);
        maxR = r;
    }
    if (maxC < 0) return emptySelection(type);
    const std::int64_t tw = maxC - minC + 1, th = maxR - minR + 1;
    if (minC == 0 && minR == 0 && tw == w && th == h) {
        // Drops surplus bytes past the box, which the scan did not look at. The rectangle stays as
        // given, including any fractional part.
        mask.resize(std::size_t(w * h));
        return {rect, type, std::move(mask)};
    }
    std::vector<std::uint8_t> cropped(std::size_t(tw * th));
    // For a mask 4 wide with minC = 1 and minR = 1, copying starts at byte 1 * 4 + 1 = 5 and moves
    // on by 4 per row, while the target moves on by tw.
    for (std::int64_t r = 0; r < th; ++r) std::copy_n(mask.data() + (minR + r) * w + minC, tw, cropped.data() + r * tw);
    const Rect bounds {{double(probe.left() + minC), double(probe.top() + minR)}, {double(tw), double(th)}};
    return {bounds, type, std::move(cropped)};
}

// Lays both masks over the box that encloses them. When that box exceeds the size limit, `a` comes
// back unchanged, with its own type.
Selection selectionUnion(const Selection& a, const Selection& b)
{
    const Box ba = boxOf(a), bb = boxOf(b);
    Box u;
    u.x = std::min(ba.x, bb.x);
    u.y = std::min(ba.y, bb.y);
    u.w = std::max(ba.right(), bb.right()) - u.x;
    u.h = std::max(ba.bottom(), bb.bottom()) - u.y;
    if (tooLarge(u.w, u.h)) return a;
    std::vector<std::uint8_t> mask(std::size_t(u.w * u.h), 0);
    // The mask starts at zero, so the first stamp can simply overwrite; the second must take the
    // maximum or it would erase `a` where the boxes overlap.
    stamp(a, u, mask, [](std::uint8_t, std::uint8_t v) { return v; });
    stamp(b, u, mask, [](std::uint8_t old, std::uint8_t v) { return std::max(old, v); });
    return trimmedSelection(rectOf(u), std::move(mask), SelectionType::freeform);
}

// The result can only shrink, so the mask covers just the box of `a`. Without a map it starts
// fully selected.
Selection selectionSubtracting(const Selection& a, const Selection& b)
{
    const Box ba = boxOf(a), bb = boxOf(b);
    if (tooLarge(ba.w, ba.h)) return a;
    std::vector<std::uint8_t> mask(std::size_t(ba.w * ba.h), 255);
    if (a.alphaMap) {
        const std::size_t n = std::min(mask.size(), a.alphaMap->size());
        std::copy_n(a.alphaMap->begin(), n, mask.begin());
        // Bytes the map of `a` lacks must be cleared, or the initial 255 would select pixels that
        // alphaAt reports as 0.
        std::fill(mask.begin() + std::ptrdiff_t(n), mask.end(), 0);
    }
    // Only the overlap of the boxes can change. Columns 2 to 6 against 4 to 10 give x0 = 4 and x1
    // = 6, end excluded; disjoint boxes give an empty range.
    const std::int64_t x0 = std::max(ba.x, bb.x), x1 = std::min(ba.right(), bb.right());
    const std::int64_t y0 = std::max(ba.y, bb.y), y1 = std::min(ba.bottom(), bb.bottom());
    for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x)
            if (b.alphaAt(x, y)) mask[std::size_t((y - ba.y) * ba.w + (x - ba.x))] = 0;
    return trimmedSelection(rectOf(ba), std::move(mask), SelectionType::freeform);
}

// Takes the smaller coverage over the shared box: 100 against 255 stays 100. Boxes that overlap
// without a common selected pixel give an empty selection rather than nullopt, so callers need to
// test for both.
std::optional<Selection> selectionIntersection(const Selection& a, const Selection& b)
{
    const Box ba = boxOf(a), bb = boxOf(b);
    Box i;
    i.x = std::max(ba.x, bb.x);
    i.y = std::max(ba.y, bb.y);
    i.w = std::min(ba.right(), bb.right()) - i.x;
    i.h = std::min(ba.bottom(), bb.bottom()) - i.y;
    if (i.w <= 0 || i.h <= 0) return std::nullopt;
    if (tooLarge(i.w, i.h)) return a;
    std::vector<std::uint8_t> mask(std::size_t(i.w * i.h));
    for (std::int64_t r = 0; r < i.h; ++r)
        for (std::int64_t c = 0; c < i.w; ++c)
            mask[std::size_t(r * i.w + c)] = std::min(a.alphaAt(i.x + c, i.y + r), b.alphaAt(i.x + c, i.y + r));
    return trimmedSelection(rectOf(i), std::move(mask), SelectionType::freeform);
}

// Starts with every canvas pixel selected and clears those the selection holds. Partial coverage
// is not complemented: a byte of 100 becomes 0, not 155.
Selection selectionInvertedInCanvas(const Selection& selection, int canvasWidth, int canvasHeight)
{
    const std::int64_t W = std::clamp(canvasWidth, 0, maxDocumentSide);
    const std::int64_t H = std::clamp(canvasHeight, 0, maxDocumentSide);
    std::vector<std::uint8_t> mask(std::size_t(W * H), 255);
    const Box b = boxOf(selection);
    // Cutting the box to the canvas keeps the writes inside the mask, also for a selection that
    // starts at negative coordinates.
    const std::int64_t x0 = std::max<std::int64_t>(b.x, 0), x1 = std::min(b.right(), W);
    const std::int64_t y0 = std::max<std::int64_t>(b.y, 0), y1 = std::min(b.bottom(), H);
    for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x)
            if (selection.contains(x, y)) mask[std::size_t(y * W + x)] = 0;
    return {Rect {{0, 0}, {double(W), double(H)}}, SelectionType::freeform, std::move(mask)};
}

// Finds the outline's pixel box, narrows it to the clip, then draws a line for two points or fills
// by the even-odd rule for more.
Selection selectionFromPolygon(std::span<const Point> points, const std::optional<PixelRect>& clip)
{
    if (points.size() < 2) return emptySelection(SelectionType::freeform);
    constexpr double limit = double(std::int64_t(1) << 30);
    // Non-finite values become 0 and the rest are limited to 2^30 either way before the cast, so
    // the box arithmetic that follows fits in 64 bits.
    auto whole
        = [&](double v) { return std::int64_t(std::floor(std::clamp(std::isfinite(v) ? v : 0.0, -limit, limit))); };
    std::int64_t minX = whole(points[0].x), maxX = minX, minY = whole(points[0].y), maxY = minY;
    for (const Point& p : points) {
        minX = std::min(minX, whole(p.x));
        maxX = std::max(maxX, whole(p.x));
        minY = std::min(minY, whole(p.y));
        maxY = std::max(maxY, whole(p.y));
    }
    if (clip) {
        if (clip->isEmpty()) return emptySelection(SelectionType::freeform);
        // The clip's maxX and maxY count as the last column and row included, like those of the
        // box. Clipping precedes the size check so that a far-off point does not reject a shape
        // whose clipped part is small.
        minX = std::max<std::int64_t>(minX, clip->minX);
        minY = std::max<std::int64_t>(minY, clip->minY);
        maxX = std::min<std::int64_t>(maxX, clip->maxX);
        maxY = std::min<std::int64_t>(maxY, clip->maxY);
        if (maxX < minX || maxY < minY) return emptySelection(SelectionType::freeform);
    }
    const std::int64_t W = maxX - minX + 1, H = maxY - minY + 1;
    if (tooLarge(W, H)) return emptySelection(SelectionType::freeform);
    std::vector<std::uint8_t> mask(std::size_t(W * H), 0);
    auto set = [&](std::int64_t x, std::int64_t y) {
        // The line is walked from end to end even where it leaves the clipped box; this test drops
        // the outside pixels.
        if (x >= minX && x <= maxX && y >= minY && y <= maxY) mask[std::size_t((y - minY) * W + (x - minX))] = 255;
    };
    if (points.size() == 2) {
        auto trunc
            = [&](double v) { return std::int64_t(std::trunc(std::clamp(std::isfinite(v) ? v : 0.0, -limit, limit))); };
        std::int64_t x = trunc(points[0].x), y = trunc(points[0].y);
        const std::int64_t x1 = trunc(points[1].x), y1 = trunc(points[1].y);
        const std::int64_t dx = std::abs(x1 - x), dy = std::abs(y1 - y);
        const std::int64_t sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
        // Integer line stepping, both ends included. From (0, 0) to (4, 2) the error starts at 2
        // and the pixels are (0, 0), (1, 0), (2, 1), (3, 1), (4, 2).
        std::int64_t err = dx - dy;
        while (true) {
            set(x, y);
            if (x == x1 && y == y1) break;
            // Taken before either update, since both tests below must see the same error; a
            // diagonal step passes both.
            const std::int64_t e2 = 2 * err;
            if (e2 > -dy) {
                err -= dy;
                x += sx;
            }
            if (e2 < dx) {
                err += dx;
                y += sy;
            }
        }
    } else {
        std::vector<double> crossings;
        const std::size_t n = points.size();
        for (std::int64_t y = minY; y <= maxY; ++y) {
            const double yc = double(y) + 0.5;
            crossings.clear();
            for (std::size_t i = 0; i < n; ++i) {
                const Point& p0 = points[i];
                // The modulo joins the last point to the first, so the outline need not repeat its
                // starting point.
                const Point& p1 = points[(i + 1) % n];
                // A horizontal edge crosses no row centre and would divide by zero below.
                if (p0.y == p1.y) continue;
                // The lower end counts and the upper does not, so an outline passing through a
                // corner exactly at a row centre is counted once there, which keeps the crossings
                // in pairs.
                if (std::min(p0.y, p1.y) <= yc && yc < std::max(p0.y, p1.y))
                    crossings.push_back(p0.x + (p1.x - p0.x) * (yc - p0.y) / (p1.y - p0.y));
            }
            std::sort(crossings.begin(), crossings.end());
            std::uint8_t* row = mask.data() + (y - minY) * W;
            // A pixel is inside when its centre is, across as down the rows:
            // an outline through corner points takes the pixels it encloses,
            // the same on its right edge as on its bottom one.
            const auto firstCentreFrom = [&](double c) { return whole(std::ceil(c - 0.5)); };
            // Sorted crossings pair up as entry and exit. Areas an outline encloses twice
            // therefore stay unselected.
            for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
                // Crossings at 1.0 and 4.0 give columns 1 to 3. At 1.5 and 3.5 they give 1 and 2:
                // a centre on the left crossing is taken, one on the right is not.
                const std::int64_t from = std::max(firstCentreFrom(crossings[k]), minX);
                const std::int64_t to = std::min(firstCentreFrom(crossings[k + 1]) - 1, maxX);
                if (to >= from) std::fill(row + (from - minX), row + (to - minX) + 1, std::uint8_t(255));
            }
        }
    }
    // Bounds of what is selected, so the size shown is the size taken.
    return trimmedSelection(
        Rect {{double(minX), double(minY)}, {double(W), double(H)}}, std::move(mask), SelectionType::freeform);
}

// Marks the points in a mask over their bounding box and keeps the given type. A box beyond the
// size limit gives nullopt, the same answer as for no points.
std::optional<Selection> selectionFromPixelSet(std::span<const IntPoint> pixels, SelectionType type)
{
    if (pixels.empty()) return std::nullopt;
    std::int64_t minX = pixels[0].x, maxX = minX, minY = pixels[0].y, maxY = minY;
    for (const IntPoint& p : pixels) {
        minX = std::min<std::int64_t>(minX, p.x);
        maxX = std::max<std::int64_t>(maxX, p.x);
        minY = std::min<std::int64_t>(minY, p.y);
        maxY = std::max<std::int64_t>(maxY, p.y);
    }
    const std::int64_t W = maxX - minX + 1, H = maxY - minY + 1;
    if (tooLarge(W, H)) return std::nullopt;
    std::vector<std::uint8_t> mask(std::size_t(W * H), 0);
    std::int64_t distinct = 0;
    for (const IntPoint& p : pixels) {
        std::uint8_t& b = mask[std::size_t((p.y - minY) * W + (p.x - minX))];
        // Counts a pixel on its first visit only; otherwise repeated points could make a box with
        // gaps look full.
        if (!b) ++distinct;
        b = 255;
    }
    Selection s {Rect {{double(minX), double(minY)}, {double(W), double(H)}}, type, std::nullopt};
    // Three distinct points in a 2 by 2 box keep the map; all four drop it, and a missing map
    // means fully selected.
    if (distinct != W * H) s.alphaMap = std::move(mask);
    return s;
}

} // namespace ferno
