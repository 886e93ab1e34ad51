/*
 * Turns RGBA bytes into sprite boxes and into bands of occupied rows. autoSliceRects checks the
 * buffer size, lets findIslands flood-fill the solid pixels into bounding boxes, repeats mergePass
 * until a pass joins nothing, drops the boxes that are small beside the others and passes the rest
 * to sortInReadingOrder. autoSliceRowBands takes the same boxes with no gap and no area limit and
 * projects them onto the rows. The work is done on integer Box values, which become Rect doubles
 * at the end, and no state outlives a call.
 */
#include "export/AutoSlice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <tuple>
#include <unordered_map>

namespace ferno {

namespace {

// Alpha 9 counts as transparent, alpha 10 as solid.
constexpr int solidAlpha = 10;
// Applied to red, green and blue one by one, and inclusive: a pixel 16 away from the background in
// a channel still matches, one 17 away does not.
constexpr int backgroundTolerance = 16;
constexpr std::int64_t minBandRows = 4;
constexpr std::int64_t bucketSide = 32;

// Half-open: right() and bottom() are the first column and row outside the box, so x 4 and w 3
// cover columns 4 to 6.
struct Box {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t w = 0;
    std::int64_t h = 0;
    std::int64_t right() const { return x + w; }
    std::int64_t bottom() const { return y + h; }
};

// Overlap of positive width and height; boxes that only touch do not meet.
bool intersects(const Box& a, const Box& b)
{
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return false;
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// The smallest box holding both, including the space between them: {0,0,4,4} and {10,2,2,2} give
// {0,0,12,4}.
Box unite(const Box& a, const Box& b)
{
    const std::int64_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.right(), b.right()) - x, std::max(a.bottom(), b.bottom()) - y};
}

// Moves all four sides out by the gap. As intersects needs a real overlap, a gap of 2 reaches a
// box with one empty column between, but not one with two. A negative gap shrinks the box, and
// once a side is zero or less it meets nothing.
Box grown(const Box& a, std::int64_t gap) { return {a.x - gap, a.y - gap, a.w + 2 * gap, a.h + 2 * gap}; }

// Checks the multiplications for overflow before comparing with the buffer, so the later index
// arithmetic can use width, height and four bytes per pixel unchecked. A longer buffer is accepted
// and its tail ignored.
bool sizesFit(std::int64_t width, std::int64_t height, std::size_t available)
{
    std::int64_t pixels = 0, bytes = 0;
    if (width < 1 || height < 1 || __builtin_mul_overflow(width, height, &pixels)
        || __builtin_mul_overflow(pixels, std::int64_t {4}, &bytes))
        return false;
    return static_cast<std::uint64_t>(bytes) <= available;
}

// Expects sizes that passed sizesFit; a count of zero would make the share below a division by
// zero.
std::vector<Box> findIslands(std::span<const std::uint8_t> rgba, std::int64_t width, std::int64_t height)
{
    const std::int64_t count = width * height;
    std::int64_t transparent = 0;
    for (std::int64_t i = 0; i < count; ++i)
        if (rgba[static_cast<std::size_t>(i * 4 + 3)] < solidAlpha) ++transparent;
    // At most 2% transparent pixels means the picture counts as opaque and its background must be
    // found by colour: of 100 pixels, 2 transparent ones still do, 3 do not.
    bool hasBackground = double(transparent) / double(count) <= 0.02;
    std::uint32_t background = 0;
    if (hasBackground) {
        std::unordered_map<std::uint32_t, std::int64_t> counts;
        std::int64_t best = 0;
        const auto tally = [&](std::int64_t x, std::int64_t y) {
            const std::uint8_t* p = rgba.data() + (y * width + x) * 4;
            const std::uint32_t key = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
            // On a tie the colour that reached the count first stays, because a later one has to
            // exceed it.
            const std::int64_t c = ++counts[key];
            if (c > best) {
                best = c;
                background = key;
            }
        };
        for (std::int64_t x = 0; x < width; ++x) {
            tally(x, 0);
            tally(x, height - 1);
        }
        for (std::int64_t y = 0; y < height; ++y) {
            tally(0, y);
            tally(width - 1, y);
        }
    }
    const int br = int(background >> 16 & 0xFF), bg = int(background >> 8 & 0xFF), bb = int(background & 0xFF);
    // 0 not a sprite pixel, 1 sprite pixel, 2 visited.
    std::vector<std::uint8_t> state(static_cast<std::size_t>(count), 0);
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint8_t* p = rgba.data() + i * 4;
        if (p[3] < solidAlpha) continue;
        if (hasBackground && std::abs(p[0] - br) <= backgroundTolerance && std::abs(p[1] - bg) <= backgroundTolerance
            && std::abs(p[2] - bb) <= backgroundTolerance)
            continue;
        state[static_cast<std::size_t>(i)] = 1;
    }
    std::vector<Box> islands;
    // Serves as a breadth-first queue: head walks forward and nothing is popped, and clear() lets
    // the next island reuse the storage.
    std::vector<std::int64_t> queue;
    // Pixels are tried row by row, so islands come out in the order of their topmost pixels. At
    // the cap the search stops and later islands are left out.
    for (std::int64_t start = 0; start < count && islands.size() < maxAutoSliceIslands; ++start) {
        if (state[static_cast<std::size_t>(start)] != 1) continue;
        state[static_cast<std::size_t>(start)] = 2;
        queue.clear();
        queue.push_back(start);
        std::int64_t minX = start % width, maxX = minX, minY = start / width, maxY = minY;
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::int64_t at = queue[head];
            const std::int64_t x = at % width, y = at / width;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const std::int64_t ny = y + dy;
                if (ny < 0 || ny >= height) continue;
                for (std::int64_t dx = -1; dx <= 1; ++dx) {
                    const std::int64_t nx = x + dx;
                    // Without this check a step left from column 0 would land on the last pixel of
                    // another row and join islands across the picture's edges.
                    if (nx < 0 || nx >= width) continue;
                    const std::int64_t next = ny * width + nx;
                    if (state[static_cast<std::size_t>(next)] != 1) continue;
                    // Marked when queued, not when reached, so a pixel with several neighbours in
                    // the queue enters it once.
                    state[static_cast<std::size_t>(next)] = 2;
                    queue.push_back(next);
                }
            }
        }
        // The maxima are inclusive, hence the + 1: a single pixel gives a 1 by 1 box.
        islands.push_back({minX, minY, maxX - minX + 1, maxY - minY + 1});
    }
    return islands;
}

// Boxes by the coarse buckets they cover, so a group finds its neighbours
// without a sweep over every box (a picture of many small sprites would
// otherwise cost the square of their number).
class BoxIndex {
public:
    // The grid is rounded up, so a width of 33 gets two columns. Buckets hold positions in the
    // list, not boxes, so the list must keep its order while the index is in use.
    BoxIndex(const std::vector<Box>& boxes, std::int64_t width, std::int64_t height)
        : columns_((width + bucketSide - 1) / bucketSide)
        , rows_((height + bucketSide - 1) / bucketSide)
        , buckets_(static_cast<std::size_t>(columns_ * rows_))
    {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            forBuckets(boxes[i], [&](std::vector<std::size_t>& bucket) { bucket.push_back(i); });
        }
    }

    // Calls f for each bucket the box touches, clamped to the grid because a grown box may stick
    // out of the picture. An item spanning several buckets is seen more than once, and bucket
    // mates need not overlap, so the caller must test both.
    template <typename F> void forBuckets(const Box& b, F&& f)
    {
        if (b.w <= 0 || b.h <= 0) return;
        const std::int64_t c0 = std::clamp<std::int64_t>(b.x / bucketSide, 0, columns_ - 1);
        // The last covered column is right() - 1: a box from 0 with width 32 stays in bucket
        // column 0.
        const std::int64_t c1 = std::clamp<std::int64_t>((b.right() - 1) / bucketSide, 0, columns_ - 1);
        const std::int64_t r0 = std::clamp<std::int64_t>(b.y / bucketSide, 0, rows_ - 1);
        const std::int64_t r1 = std::clamp<std::int64_t>((b.bottom() - 1) / bucketSide, 0, rows_ - 1);
        if (b.right() <= 0 || b.bottom() <= 0) return;
        for (std::int64_t r = r0; r <= r1; ++r)
            for (std::int64_t c = c0; c <= c1; ++c) f(buckets_[static_cast<std::size_t>(r * columns_ + c)]);
    }

private:
    std::int64_t columns_;
    std::int64_t rows_;
    std::vector<std::vector<std::size_t>> buckets_;
};

// One merge pass: each unused box in list order takes every unused box its
// grown group meets, until none is left to take. The group only grows, so
// what it takes does not depend on the order it finds boxes in.
bool mergePass(std::vector<Box>& boxes, std::int64_t gap, std::int64_t width, std::int64_t height)
{
    // Built from the list as it stands; boxes is replaced only at the end of the pass, so the
    // stored positions stay valid.
    BoxIndex index(boxes, width, height);
    std::vector<bool> used(boxes.size(), false);
    std::vector<Box> output;
    bool mergedAny = false;
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (used[i]) continue;
        used[i] = true;
        Box group = boxes[i];
        for (;;) {
            const Box reach = grown(group, gap);
            found.clear();
            index.forBuckets(reach, [&](std::vector<std::size_t>& bucket) {
                for (std::size_t j : bucket) {
                    // The used flag also filters a box met again through a second bucket.
                    if (used[j] || !intersects(reach, boxes[j])) continue;
                    used[j] = true;
                    found.push_back(j);
                }
            });
            if (found.empty()) break;
            // The group grows after the scan, so one round tests against a fixed reach; the next
            // round searches again with the larger box.
            for (std::size_t j : found) group = unite(group, boxes[j]);
            mergedAny = true;
        }
        output.push_back(group);
    }
    boxes = std::move(output);
    return mergedAny;
}

Rect toRect(const Box& b) { return Rect {Point {double(b.x), double(b.y)}, Size {double(b.w), double(b.h)}}; }

} // namespace

void sortInReadingOrder(std::vector<Rect>& boxes)
{
    const auto centreY = [](const Rect& r) { return r.origin.y + r.size.height / 2; };
    const auto key = [&](const Rect& r) {
        return std::make_tuple(centreY(r), r.origin.x, r.origin.y, r.size.width, r.size.height);
    };
    // Ties on the centre are broken by every other field, so only identical boxes compare equal
    // and the input order cannot show through.
    std::sort(boxes.begin(), boxes.end(), [&](const Rect& a, const Rect& b) { return key(a) < key(b); });
    // Rows from the top: a box joins the current row when its centre lies
    // within half the smaller height of the row's first box.
    std::vector<std::size_t> rowOf(boxes.size(), 0);
    std::size_t row = 0;
    std::size_t anchor = 0;
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        // Measured against the row's first box, not the previous one, so a slowly descending line
        // of boxes cannot drift into one row. With heights 10 and 6 the limit is 3: centres 3
        // apart share a row, 4 apart do not.
        const double limit = std::min(boxes[i].size.height, boxes[anchor].size.height) / 2;
        if (std::abs(centreY(boxes[i]) - centreY(boxes[anchor])) > limit) {
            ++row;
            anchor = i;
        }
        rowOf[i] = row;
    }
    std::vector<std::pair<std::size_t, Rect>> keyed;
    keyed.reserve(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) keyed.emplace_back(rowOf[i], boxes[i]);
    // The row number leads the key, then the left edge; the other fields only settle ties.
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        const auto ka = std::make_tuple(a.first, a.second.origin.x, centreY(a.second), a.second.origin.y,
            a.second.size.width, a.second.size.height);
        const auto kb = std::make_tuple(b.first, b.second.origin.x, centreY(b.second), b.second.origin.y,
            b.second.size.width, b.second.size.height);
        return ka < kb;
    });
    for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = keyed[i].second;
}

std::vector<Rect> autoSliceRects(std::span<const std::uint8_t> rgba, std::int64_t width, std::int64_t height,
    std::int64_t gap, double minAreaFraction)
{
    if (!sizesFit(width, height, rgba.size())) return {};
    std::vector<Box> boxes = findIslands(rgba, width, height);
    if (boxes.empty()) return {};
    // A gap wider than the picture merges no more than one as wide would.
    gap = std::clamp<std::int64_t>(gap, -std::max(width, height), std::max(width, height));
    // One pass may not be enough: a later group can grow until it reaches a group already finished
    // in that pass. A pass that merges shortens the list, so the loop ends.
    while (boxes.size() >= 2 && mergePass(boxes, gap, width, height)) {
    }
    std::vector<std::int64_t> areas;
    areas.reserve(boxes.size());
    for (const Box& b : boxes) areas.push_back(b.w * b.h);
    std::sort(areas.begin(), areas.end());
    // Close to the largest area without letting one huge box decide in a long list: 20 areas give
    // index 18, the second largest, while 10 give index 9, the largest. With a reference of 400
    // and a fraction of 0.05, boxes under 20 go.
    const double reference = double(areas[std::min(areas.size() * 9 / 10, areas.size() - 1)]);
    std::vector<Rect> kept;
    for (const Box& b : boxes)
        if (double(b.w * b.h) >= reference * minAreaFraction) kept.push_back(toRect(b));
    sortInReadingOrder(kept);
    return kept;
}

std::vector<RowBand> autoSliceRowBands(
    std::span<const std::uint8_t> rgba, std::int64_t width, std::int64_t height, std::int64_t minGap)
{
    if (!sizesFit(width, height, rgba.size())) return {};
    // Gap 0 joins only overlapping boxes, and fraction 0.0 drops none for its area, so small
    // sprites also mark their rows.
    const std::vector<Rect> boxes = autoSliceRects(rgba, width, height, 0, 0.0);
    std::vector<bool> occupied(static_cast<std::size_t>(height), false);
    for (const Rect& r : boxes) {
        // The row just below each box counts too.
        const auto first = std::max<std::int64_t>(static_cast<std::int64_t>(std::trunc(r.origin.y)), 0);
        const auto last = std::min<std::int64_t>(height - 1, static_cast<std::int64_t>(std::trunc(r.origin.y + r.size.height)));
        for (std::int64_t y = first; y <= last; ++y) occupied[static_cast<std::size_t>(y)] = true;
    }
    // A minGap of zero or less acts as 1, so one empty row ends a band.
    const std::int64_t gapRows = std::max<std::int64_t>(minGap, 1);
    std::vector<RowBand> bands;
    bool inBand = false;
    std::int64_t start = 0;
    std::int64_t emptyRows = 0;
    for (std::int64_t y = 0; y < height; ++y) {
        if (!inBand) {
            if (occupied[static_cast<std::size_t>(y)]) {
                inBand = true;
                start = y;
                emptyRows = 0;
            }
            continue;
        }
        if (occupied[static_cast<std::size_t>(y)]) {
            emptyRows = 0;
        } else if (++emptyRows >= gapRows) {
            // The end is the first of the empty rows. With two gap rows and row 8 the last
            // occupied, the band closes at y 10 with end 10 - 2 + 1 = 9.
            bands.push_back({start, y - emptyRows + 1});
            inBand = false;
        }
    }
    // A band still open here runs to the bottom, including trailing empty rows too few to close
    // it.
    if (inBand) bands.push_back({start, height});
    std::erase_if(bands, [](const RowBand& b) { return b.end - b.start < minBandRows; });
    return bands;
}

} // namespace ferno
