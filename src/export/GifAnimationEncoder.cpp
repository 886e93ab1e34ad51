/*
 * Writes each frame one step late, because a GIF frame says how it is to be disposed of and that
 * depends on the frame after it. addFrame turns pixels into keys, uses the newcomer to settle the
 * pending frame's rectangle and disposal, has emitPending code it, then moves the canvas copy on
 * to what the viewer is left with. emitPending tries the possible palettes and keeps the cheapest,
 * adding new colours to a global table that grows across frames. finish writes the last held frame
 * and hands over that table, so it comes after the last addFrame.
 */
#include "export/GifAnimationEncoder.h"

#include "export/AnimationExport.h"
#include "export/FrameChanges.h"
#include "platform/image/ImageCodingError.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace ferno {

namespace {

constexpr std::uint32_t opaqueBit = 0xff000000u;

// The top byte keeps opaque black (0xff000000) apart from transparent (0). Red 10, green 20, blue
// 30 gives 0xff0a141e at alpha 200 and 0 at alpha 127.
std::uint32_t keyOf(const std::uint8_t* p)
{
    return p[3] < 128 ? 0 : opaqueBit | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

GifColor colourOf(std::uint32_t key) { return {std::uint8_t(key >> 16), std::uint8_t(key >> 8), std::uint8_t(key)}; }

// The frame as the viewer will show it: exact colours when they fit beside
// transparency, else the reduced ones.
void shownPixels(std::span<const std::uint8_t> rgba, int width, int height, std::vector<std::uint32_t>& out,
    const std::function<bool()>& cancelled)
{
    const std::size_t count = std::size_t(width) * std::size_t(height);
    out.resize(count);
    std::unordered_set<std::uint32_t> colours;
    std::uint32_t last = 1; // no key is 1
    bool fits = true;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t k = keyOf(rgba.data() + i * 4);
        out[i] = k;
        // Runs of one colour skip the set lookup. The key has already been stored, so out is
        // complete whenever the colours fit.
        if (k == last || !fits || k == 0) continue;
        last = k;
        // 255 colours and transparency fill the 256 entries of a GIF palette; the 256th distinct
        // colour sends the frame to reduction.
        if (colours.insert(k).second && colours.size() > 255) fits = false;
    }
    if (fits) return;
    const IndexedFrame indexed = indexFrameForGif(rgba, width, height, cancelled);
    // Reduced colours go back to keys, so that reduced and exact frames can be compared pixel by
    // pixel.
    std::vector<std::uint32_t> byIndex(indexed.palette.size());
    for (std::size_t c = 0; c < byIndex.size(); ++c) {
        const auto& p = indexed.palette[c];
        byIndex[c] = indexed.transparentIndex == int(c)
            ? 0
            : opaqueBit | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
    for (std::size_t i = 0; i < count; ++i) out[i] = byIndex[indexed.indices[i]];
}

} // namespace

GifAnimationEncoder::GifAnimationEncoder(int width, int height, std::optional<int> loopCount, Coding coding)
    : width_(width)
    , height_(height)
    , coding_(coding)
    , writer_(width, height, loopCount)
{
    shown_.assign(std::size_t(width) * std::size_t(height), 0);
    // A placeholder for transparency: the first real colour gets index 1, and 255 can follow in
    // all.
    global_.push_back({0, 0, 0});
}

GifAnimationEncoder::Rect GifAnimationEncoder::differingFrom(const std::vector<std::uint32_t>& shown) const
{
    int minX = width_, maxX = -1, minY = -1, maxY = -1;
    const std::size_t rowBytes = std::size_t(width_) * 4;
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* a = pending_.data() + std::size_t(y) * std::size_t(width_);
        const std::uint32_t* b = shown.data() + std::size_t(y) * std::size_t(width_);
        if (std::memcmp(a, b, rowBytes) == 0) continue;
        widenByDifference(a, b, 0, width_, minX, maxX);
        if (minY < 0) minY = y;
        maxY = y;
    }
    // No differing row gives the empty rectangle, which callers test with empty().
    if (minY < 0) return {};
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

void GifAnimationEncoder::addFrame(std::span<const std::uint8_t> rgba, int delayCentiseconds)
{
    const std::size_t count = std::size_t(width_) * std::size_t(height_);
    if (rgba.size() < count * 4)
        throw ImageCodingError(ImageCodingError::Kind::invalidInput, "Not enough pixels for a GIF frame");
    stopIfCancelled(cancelled_);
    // The first frame is only held; nothing is written until a second one or finish() arrives.
    if (!hasPending_) {
        shownPixels(rgba, width_, height_, pending_, cancelled_);
        pendingDelay_ = delayCentiseconds;
        hasPending_ = true;
        return;
    }
    shownPixels(rgba, width_, height_, next_, cancelled_);
    stopIfCancelled(cancelled_);
    // This is what the pending frame itself changes. The new frame in next_ affects only the
    // disposal and any widening below.
    const Rect changed = coding_ == Coding::wholeFrames ? Rect {0, 0, width_, height_} : differingFrom(shown_);

    // Pixels the next frame must clear: GIF can only clear by disposing a
    // rectangle to the background, so the pending frame's rectangle must
    // cover them.
    int clearMinX = width_, clearMaxX = -1, clearMinY = -1, clearMaxY = -1;
    for (int y = 0; y < height_; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(width_);
        int lo = width_, hi = -1;
        // Looks for pixels opaque in the pending frame and transparent in the next, which drawing
        // cannot produce because a transparent GIF pixel leaves what is below.
        for (int x = 0; x < width_; ++x)
            if (next_[row + std::size_t(x)] == 0 && pending_[row + std::size_t(x)] != 0) {
                lo = std::min(lo, x);
                hi = x;
            }
        if (hi < 0) continue;
        clearMinX = std::min(clearMinX, lo);
        clearMaxX = std::max(clearMaxX, hi);
        if (clearMinY < 0) clearMinY = y;
        clearMaxY = y;
    }

    Rect rect = changed;
    GifDisposal disposal = GifDisposal::leave;
    if (coding_ == Coding::wholeFrames) {
        disposal = GifDisposal::background;
    } else if (clearMinY >= 0) {
        disposal = GifDisposal::background;
        // The pending frame may change nothing and still have to clear something for the next, so
        // the cleared area alone becomes its rectangle.
        if (rect.empty()) {
            rect = {clearMinX, clearMinY, clearMaxX - clearMinX + 1, clearMaxY - clearMinY + 1};
        } else {
            // The union may also wipe pixels the next frame keeps. They are cleared from shown_
            // too, so they show up as differences when that frame is coded.
            const int x0 = std::min(rect.x, clearMinX), y0 = std::min(rect.y, clearMinY);
            const int x1 = std::max(rect.x + rect.width - 1, clearMaxX), y1 = std::max(rect.y + rect.height - 1, clearMaxY);
            rect = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        }
    } else if (!rect.empty()) {
        // Both disposals can show the next frame: take the one that leaves
        // it the smaller rectangle to code.
        int leaveLo = width_, leaveHi = -1, leaveTop = -1, leaveBottom = -1;
        // These bound what the next frame would have to draw after a clear, the others what it
        // would draw if the pending frame stays. Rows outside the pending rectangle count alike in
        // both.
        int clearLo = width_, clearHi = -1, clearTop = -1, clearBottom = -1;
        for (int y = 0; y < height_; ++y) {
            const std::size_t row = std::size_t(y) * std::size_t(width_);
            const std::uint32_t* n = next_.data() + row;
            const std::uint32_t* p = pending_.data() + row;
            int lo = width_, hi = -1;
            widenByDifference(n, p, 0, width_, lo, hi);
            if (hi >= 0) {
                leaveLo = std::min(leaveLo, lo);
                leaveHi = std::max(leaveHi, hi);
                if (leaveTop < 0) leaveTop = y;
                leaveBottom = y;
            }
            // After a clear: transparent inside the pending rectangle.
            if (y >= rect.y && y < rect.y + rect.height) {
                int l = width_, h = -1;
                // Columns beside the rectangle survive the clear and are compared as usual; inside
                // it every opaque pixel must be drawn again.
                widenByDifference(n, p, 0, rect.x, l, h);
                widenByDifference(n, p, rect.x + rect.width, width_, l, h);
                widenByNonZero(n, rect.x, rect.x + rect.width, l, h);
                lo = l;
                hi = h;
            }
            if (hi >= 0) {
                clearLo = std::min(clearLo, lo);
                clearHi = std::max(clearHi, hi);
                if (clearTop < 0) clearTop = y;
                clearBottom = y;
            }
        }
        const std::int64_t leaveArea
            = leaveTop < 0 ? 0 : std::int64_t(leaveHi - leaveLo + 1) * (leaveBottom - leaveTop + 1);
        const std::int64_t clearArea
            = clearTop < 0 ? 0 : std::int64_t(clearHi - clearLo + 1) * (clearBottom - clearTop + 1);
        // Equal areas keep the frame in place. If the next frame matches the pending one, leaving
        // costs 0 and a clear cannot win.
        if (clearArea < leaveArea) disposal = GifDisposal::background;
    }
    stopIfCancelled(cancelled_);
    // Must run before the buffers move: it reads pending_, the canvas below it in shown_, and
    // pendingDelay_.
    emitPending(rect, disposal);

    // What the viewer shows once the pending frame is drawn and disposed.
    if (rect.empty() || disposal == GifDisposal::leave) {
        shown_.swap(pending_);
    } else {
        shown_.swap(pending_);
        // Clears exactly the rectangle the disposal clears in the viewer; otherwise later
        // differences would be measured from a canvas nobody sees.
        for (int y = rect.y; y < rect.y + rect.height; ++y)
            std::fill_n(shown_.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(width_) + std::size_t(rect.x)),
                rect.width, 0u);
    }
    // After the swap above, pending_ holds the old canvas. This one makes the new frame pending
    // and leaves that buffer as scratch for the next call, so the three rotate without copying.
    pending_.swap(next_);
    pendingDelay_ = delayCentiseconds;
}

std::vector<std::uint8_t> GifAnimationEncoder::finish()
{
    if (hasPending_) {
        // No frame follows to ask for a clear, so in changes mode the last one is left on screen.
        const Rect rect = coding_ == Coding::wholeFrames ? Rect {0, 0, width_, height_} : differingFrom(shown_);
        emitPending(rect, coding_ == Coding::wholeFrames ? GifDisposal::background : GifDisposal::leave);
        hasPending_ = false;
    }
    // Frames refer to the global table by index while it is still growing, so it can be handed
    // over only now.
    return writer_.finish(global_);
}

void GifAnimationEncoder::emitPending(const Rect& changedRect, GifDisposal disposal)
{
    // A frame that changes nothing still needs one pixel to carry its delay;
    // a transparent one changes nothing, and is never cleared.
    Rect rect = changedRect;
    if (rect.empty()) {
        rect = {0, 0, 1, 1};
        disposal = GifDisposal::leave;
    }
    const bool whole = coding_ == Coding::wholeFrames;
    const std::size_t count = std::size_t(rect.width) * std::size_t(rect.height);

    // The colours each way of coding needs: only the changed pixels when the
    // unchanged ones are left transparent, every opaque one when they are
    // coded as they are.
    stopIfCancelled(cancelled_);
    std::vector<std::uint32_t> changedColours, allColours;
    {
        std::unordered_set<std::uint32_t> changed, all;
        std::uint32_t lastChanged = 1, lastAll = 1;
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            const std::size_t row = std::size_t(y) * std::size_t(width_);
            for (int x = rect.x; x < rect.x + rect.width; ++x) {
                const std::uint32_t k = pending_[row + std::size_t(x)];
                if (k == 0) continue;
                // Keys repeat along rows, so remembering the last one saves most set insertions in
                // flat areas; 1 is never a key.
                if (k != lastAll) {
                    all.insert(k);
                    lastAll = k;
                }
                if (k != shown_[row + std::size_t(x)] && k != lastChanged) {
                    changed.insert(k);
                    lastChanged = k;
                }
            }
        }
        changedColours.assign(changed.begin(), changed.end());
        allColours.assign(all.begin(), all.end());
        // The sets have no fixed order. Sorting makes the palette repeatable and gives indexOf the
        // order its binary search needs.
        std::sort(changedColours.begin(), changedColours.end());
        std::sort(allColours.begin(), allColours.end());
    }

    struct Choice {
        GifFrame frame;
        // The largest value marks a choice that could not be coded, so any real one beats it.
        std::size_t cost = SIZE_MAX;
        std::vector<std::uint32_t> added; // colours this choice adds to the global table
    };
    // Tries one way of coding without touching the global table. New colours are only listed in
    // the result, so a losing attempt leaves no trace.
    const auto code = [&](bool keepUnchanged, const std::vector<std::uint32_t>& colours) {
        Choice c;
        std::vector<std::uint32_t> fresh;
        if (!whole) {
            for (std::uint32_t k : colours)
                if (!globalIndex_.contains(k)) fresh.push_back(k);
        }
        // All colours go global or all go local. With 250 entries in the table, 6 new colours
        // still fit, while 7 give the frame its own palette.
        const bool useGlobal = !whole && global_.size() + fresh.size() <= 256;
        bool anyClear = false;
        std::vector<std::uint8_t> indices(count);
        std::unordered_map<std::uint32_t, std::uint8_t> local;
        const auto indexOf = [&](std::uint32_t k) -> std::uint8_t {
            if (useGlobal) {
                if (auto it = globalIndex_.find(k); it != globalIndex_.end()) return it->second;
                // Predicts the index a new colour will get once appended: with 5 entries in the
                // table, the third new colour becomes 7.
                return std::uint8_t(global_.size() + std::size_t(std::lower_bound(fresh.begin(), fresh.end(), k) - fresh.begin()));
            }
            return local.at(k);
        };
        // A local table puts transparency first when it is used at all.
        if (!useGlobal) {
            for (int y = rect.y; y < rect.y + rect.height && !anyClear; ++y) {
                const std::size_t row = std::size_t(y) * std::size_t(width_);
                for (int x = rect.x; x < rect.x + rect.width; ++x) {
                    const std::uint32_t k = pending_[row + std::size_t(x)];
                    // Must be the same test as in the index loop below. If that wrote 0 for a
                    // transparent pixel with no entry reserved here, the pixel would show the
                    // first colour.
                    if (k == 0 || (!keepUnchanged && k == shown_[row + std::size_t(x)])) {
                        anyClear = true;
                        break;
                    }
                }
            }
            if (colours.size() + (anyClear ? 1 : 0) > 256) return c; // cannot be coded this way
            if (anyClear) c.frame.localPalette.push_back({0, 0, 0});
            for (std::uint32_t k : colours) {
                // The size before the push is the colour's index, so colours start at 1 when
                // transparency holds entry 0, else at 0.
                local.emplace(k, std::uint8_t(c.frame.localPalette.size()));
                c.frame.localPalette.push_back(colourOf(k));
            }
            if (anyClear) c.frame.transparentIndex = 0;
        } else {
            // Entry 0 of the global table is reserved from the start, so it is declared
            // transparent even if no pixel uses it.
            c.frame.transparentIndex = 0;
            c.added = fresh;
        }
        std::size_t at = 0;
        std::uint32_t lastKey = 1;
        std::uint8_t lastIndex = 0;
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            stopIfCancelled(cancelled_);
            const std::size_t row = std::size_t(y) * std::size_t(width_);
            for (int x = rect.x; x < rect.x + rect.width; ++x) {
                const std::uint32_t k = pending_[row + std::size_t(x)];
                if (k == 0 || (!keepUnchanged && k == shown_[row + std::size_t(x)])) {
                    indices[at++] = 0;
                    continue;
                }
                if (k != lastKey) {
                    lastKey = k;
                    lastIndex = indexOf(k);
                }
                indices[at++] = lastIndex;
            }
        }
        stopIfCancelled(cancelled_);
        c.frame.codes = compressGifIndices(indices);
        // A local palette is charged 3 bytes a colour: 900 bytes of codes with 20 colours cost
        // 960. Additions to the global table are not charged.
        c.cost = c.frame.codes.bytes.size() + c.frame.localPalette.size() * 3;
        return c;
    };

    Choice best = code(true, allColours);
    if (!whole) {
        Choice clearUnchanged = code(false, changedColours);
        // On equal cost the version with unchanged pixels left transparent wins. Whole frames
        // never get this far, as each must hold all its own pixels.
        if (clearUnchanged.cost <= best.cost) best = std::move(clearUnchanged);
    }
    if (best.cost == SIZE_MAX)
        throw ImageCodingError(ImageCodingError::Kind::invalidInput, "A GIF frame has too many colours");
    // The order of added must be kept, because the winning codes already contain the indices
    // predicted for it.
    for (std::uint32_t k : best.added) {
        globalIndex_.emplace(k, std::uint8_t(global_.size()));
        global_.push_back(colourOf(k));
    }
    best.frame.x = rect.x;
    best.frame.y = rect.y;
    best.frame.width = rect.width;
    best.frame.height = rect.height;
    best.frame.disposal = disposal;
    best.frame.delayCentiseconds = pendingDelay_;
    writer_.addFrame(best.frame);
}

} // namespace ferno
