/*
 * Works out frame by frame what must be redrawn, by comparing each new frame with a running copy
 * of the viewer's canvas. A frame is measured twice, against the canvas as it stands and against
 * the canvas with the last rectangle cleared, and the smaller result wins. The chosen rectangle
 * and the new canvas are then stored as the starting point for the next call, so frames must
 * arrive in playing order. The row helpers at the top also serve the GIF encoder.
 */
#include "export/FrameChanges.h"

#include "platform/image/ImageCodingError.h"

#include <algorithm>
#include <cstring>

namespace ferno {

namespace {

std::uint8_t alphaOf(std::uint32_t v)
{
    // Copying the bytes out finds alpha at the fourth byte in memory whatever the machine's byte
    // order; a shift would not.
    std::uint8_t bytes[4];
    std::memcpy(bytes, &v, 4);
    return bytes[3];
}

// Starts inside out (minX at the width, maxX at -1), so the first row with a change sets every
// edge.
struct Bounds {
    int minX, maxX, minY = -1, maxY = -1;
    explicit Bounds(int width)
        : minX(width)
        , maxX(-1)
    {
    }
    void addRow(int y, int lo, int hi)
    {
        if (hi < 0) return;
        minX = std::min(minX, lo);
        maxX = std::max(maxX, hi);
        if (minY < 0) minY = y;
        maxY = y;
    }
    bool empty() const { return minY < 0; }
    int left(int alignment) const { return minX - minX % alignment; }
    int top(int alignment) const { return minY - minY % alignment; }
    // Counts the columns and rows that alignment adds at the left and top. Columns 7 to 9 on row 3
    // with alignment 2 start at 6 and 2, giving 4 x 2 = 8.
    std::int64_t area(int alignment) const
    {
        return empty() ? 0 : std::int64_t(maxX - left(alignment) + 1) * (maxY - top(alignment) + 1);
    }
};

} // namespace

void widenByDifference(const std::uint32_t* a, const std::uint32_t* b, int from, int to, int& lo, int& hi)
{
    int x = from;
    while (x < to && a[x] == b[x]) ++x;
    if (x == to) return;
    // Needs no lower bound: the pixel at x is known to differ, so the walk back stops there at the
    // latest.
    int last = to - 1;
    while (a[last] == b[last]) --last;
    lo = std::min(lo, x);
    hi = std::max(hi, last);
}

void widenByNonZero(const std::uint32_t* a, int from, int to, int& lo, int& hi)
{
    int x = from;
    while (x < to && a[x] == 0) ++x;
    if (x == to) return;
    int last = to - 1;
    while (a[last] == 0) --last;
    lo = std::min(lo, x);
    hi = std::max(hi, last);
}

FrameChanges::FrameChanges(int width, int height, Rules rules)
    : width_(width)
    , height_(height)
    , rules_(rules)
{
    // The alignment is a divisor in Bounds, so it must not be zero.
    rules_.alignment = std::max(rules_.alignment, 1);
}

FrameChange& FrameChanges::add(std::span<const std::uint8_t> rgba)
{
    const std::size_t count = std::size_t(width_) * std::size_t(height_);
    if (rgba.size() < count * 4)
        throw ImageCodingError(ImageCodingError::Kind::invalidInput, "Not enough pixels for an animation frame");
    next_.resize(count);
    std::memcpy(next_.data(), rgba.data(), count * 4);
    // Colour hidden under zero alpha would otherwise count as a change, and widenByNonZero relies
    // on 0 being the one transparent value.
    for (std::uint32_t& v : next_)
        if (alphaOf(v) == 0) v = 0;

    FrameChange& c = change_;
    c.clearBefore = false;
    c.unchanged = false;
    // From here the first frame takes the ordinary path. The last rectangle is still empty, so
    // both measurements agree and no clear is chosen.
    if (!started_ && rules_.firstFromClear) {
        shown_.assign(count, 0);
        started_ = true;
    }
    if (!started_) {
        c.x = c.y = 0;
        c.width = width_;
        c.height = height_;
        c.blendOver = false;
        c.pixels = next_;
        shown_.swap(next_);
        lastWidth_ = width_;
        lastHeight_ = height_;
        started_ = true;
        return c;
    }

    // Leave the last frame, or clear its rectangle: whichever leaves the
    // smaller rectangle of change.
    const std::size_t w = std::size_t(width_);
    const int a = rules_.alignment;
    Bounds kept(width_), cleared(width_);
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* n = next_.data() + std::size_t(y) * w;
        const std::uint32_t* s = shown_.data() + std::size_t(y) * w;
        const bool inLast = y >= lastY_ && y < lastY_ + lastHeight_;
        int lo = width_, hi = -1;
        if (std::memcmp(n, s, w * 4) != 0) widenByDifference(n, s, 0, width_, lo, hi);
        kept.addRow(y, lo, hi);
        // Clearing touches the last rectangle alone, so rows outside it keep the bounds just
        // found. Inside it the canvas would be transparent, and whatever is not 0 counts as
        // change.
        if (inLast) {
            lo = width_, hi = -1;
            widenByDifference(n, s, 0, lastX_, lo, hi);
            widenByNonZero(n, lastX_, lastX_ + lastWidth_, lo, hi);
            widenByDifference(n, s, lastX_ + lastWidth_, width_, lo, hi);
        }
        cleared.addRow(y, lo, hi);
    }
    if (kept.empty()) {
        c.unchanged = true;
        // One pixel drawn over, changing nothing.
        c.x = c.y = 0;
        c.width = c.height = 1;
        c.blendOver = rules_.blending;
        c.pixels.assign(1, c.blendOver ? 0u : next_[0]);
        // A drawn pixel becomes the rectangle a later clear would wipe. If the frame is left out,
        // the one drawn before it keeps that role.
        if (rules_.drawUnchanged) {
            lastX_ = lastY_ = 0;
            lastWidth_ = lastHeight_ = 1;
        }
        return c;
    }
    // A tie leaves the canvas alone. A 10 x 10 sprite jumping from column 0 to column 20 of an
    // empty canvas costs 30 x 10 = 300 when kept and 100 when cleared, so it is cleared.
    const bool clear = cleared.area(a) < kept.area(a);
    // The copy must be cleared before the blend test and the pixel loop, which both compare with
    // what the viewer will then have.
    if (clear) {
        for (int y = lastY_; y < lastY_ + lastHeight_; ++y)
            std::fill_n(shown_.begin() + std::ptrdiff_t(std::size_t(y) * w + std::size_t(lastX_)), lastWidth_, 0u);
    }
    const Bounds& change = clear ? cleared : kept;
    if (change.empty()) {
        // Clearing alone shows the frame: one pixel that changes nothing.
        c.x = c.y = 0;
        c.width = c.height = 1;
    } else {
        c.x = change.left(a);
        c.y = change.top(a);
        c.width = change.maxX - c.x + 1;
        c.height = change.maxY - c.y + 1;
    }
    c.clearBefore = clear;

    // Drawing over is exact where the new pixel is opaque, or (where the
    // rule allows) lands on a transparent one; elsewhere the rectangle
    // replaces what lies below.
    c.blendOver = rules_.blending;
    for (int y = c.y; y < c.y + c.height && c.blendOver; ++y)
        for (int x = c.x; x < c.x + c.width; ++x) {
            const std::size_t i = std::size_t(y) * w + std::size_t(x);
            // A pixel that turns transparent fails this test, since drawing over cannot erase.
            // Unchanged pixels pass because they are written as 0 below.
            if (next_[i] != shown_[i] && alphaOf(next_[i]) != 255
                && !(rules_.translucentOverClearIsExact && alphaOf(shown_[i]) == 0)) {
                c.blendOver = false;
                break;
            }
        }
    c.pixels.resize(std::size_t(c.width) * std::size_t(c.height));
    std::size_t at = 0;
    for (int y = c.y; y < c.y + c.height; ++y) {
        const std::size_t row = std::size_t(y) * w;
        for (int x = c.x; x < c.x + c.width; ++x) {
            const std::size_t i = row + std::size_t(x);
            c.pixels[at++] = c.blendOver && next_[i] == shown_[i] ? 0 : next_[i];
        }
    }
    shown_.swap(next_);
    lastX_ = c.x;
    lastY_ = c.y;
    lastWidth_ = c.width;
    lastHeight_ = c.height;
    return c;
}

} // namespace ferno
