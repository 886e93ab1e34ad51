#pragma once

// Small pieces every effect kernel and pixel filter shares: the selection
// test in canvas coordinates, rectangle helpers, the end-of-kernel dirty
// marking, rounding, and the split of large pictures over several threads.

#include "base/Geometry.h"
#include "model/PixelBuffer.h"
#include "model/Selection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace ferno {

// A selection (canvas coordinates) as a kernel working on a cel's buffer
// sees it: buffer pixel (x, y) lies at canvas (x + celX, y + celY).
struct KernelSelection {
    const Selection* selection = nullptr;
    std::int64_t celX = 0;
    std::int64_t celY = 0;

    KernelSelection() = default;
    KernelSelection(const Selection* s, std::int64_t x = 0, std::int64_t y = 0)
        : selection(s)
        , celX(x)
        , celY(y)
    {
    }

    bool passes(int x, int y) const { return !selection || selection->contains(x + celX, y + celY); }
};

// Half away from zero.
inline double roundHalfAway(double v) { return std::round(v); }
// Half away from zero, then clamped to a byte (NaN gives 0).
inline std::uint8_t roundedClampedByte(double v) { return saturatingByte(std::round(v)); }

// Whole number from a double, clamped to [lo, hi]; NaN gives lo.
inline std::int64_t clampedInteger(double v, std::int64_t lo, std::int64_t hi)
{
    if (!(v >= double(lo))) return lo;
    if (v >= double(hi)) return hi;
    return std::int64_t(v);
}

inline int clampToInt(std::int64_t v, int lo, int hi) { return int(std::clamp<std::int64_t>(v, lo, hi)); }

// The inclusive rectangle grown by margin on every side and clipped to the
// picture; empty when the input is, when the picture is, or when nothing is left.
PixelRect expandRect(int minX, int minY, int maxX, int maxY, std::int64_t margin, int width, int height);
inline PixelRect expandRect(const PixelRect& r, std::int64_t margin, int width, int height)
{
    return expandRect(r.minX, r.minY, r.maxX, r.maxY, margin, width, height);
}

// Bounds of the pixels whose alpha exceeds threshold, from the tile mirror.
PixelRect alphaBounds(const PixelBuffer& image, std::uint8_t threshold);

// After a kernel wrote flat pixels: tiles over the rectangle re-copied, the
// dirty (and, while tracked, mutation) rectangle grown, generation + 1.
// An empty rectangle does nothing.
void markRectDirty(PixelBuffer& buffer, PixelRect rect);

// Runs body(firstRow, endRow) over [0, rows) in bands, on several threads
// when the work (rows × workPerRow) is large enough to pay for them.
// Bands never overlap, so a body that writes only its own rows needs no locks.
template <class Body> void parallelRows(int rows, std::size_t workPerRow, Body&& body)
{
    if (rows <= 0) return;
    constexpr std::size_t minWorkForThreads = std::size_t(1) << 17;
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    threads = std::min<unsigned>(threads, unsigned(std::max(1, rows / 8)));
    if (threads <= 1 || std::size_t(rows) * workPerRow < minWorkForThreads) {
        body(0, rows);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    const int band = (rows + int(threads) - 1) / int(threads);
    int start = band;
    try {
        for (unsigned t = 1; t < threads && start < rows; ++t, start += band) {
            const int end = std::min(rows, start + band);
            pool.emplace_back([&body, start, end] { body(start, end); });
        }
    } catch (...) {
        // No thread to be had: what was not handed out runs here.
        body(start, rows);
        start = rows;
    }
    body(0, std::min(rows, band));
    for (auto& t : pool) t.join();
}

// Runs f(px, x, y) over every pixel of a copy with alpha above 0 that passes
// the selection, rows in bands on several threads; f returns true when it
// wrote the pixel. The written rectangle is marked dirty at the end.
template <class PerPixel>
PixelBuffer mapVisiblePixels(
    const PixelBuffer& image, const KernelSelection& selection, std::size_t costPerPixel, PerPixel&& f)
{
    PixelBuffer out = image;
    const int w = image.width();
    const int h = image.height();
    if (w < 1 || h < 1 || image.nonEmptyTileCount() == 0) return out;
    std::uint8_t* px = out.mutablePixels().data();
    std::mutex lock;
    PixelRect written;
    parallelRows(h, std::size_t(w) * costPerPixel, [&](int y0, int y1) {
        PixelRect mine;
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* row = px + std::size_t(y) * std::size_t(w) * 4;
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = row + std::size_t(x) * 4;
                if (p[3] == 0 || !selection.passes(x, y)) continue;
                if (f(p, x, y)) mine.include(x, y);
            }
        }
        std::lock_guard<std::mutex> guard(lock);
        written.unite(mine);
    });
    markRectDirty(out, written);
    return out;
}

// Reach of a target set along one of the eight directions.
enum class ReachMetric {
    chebyshev, // max(|dx|, |dy|): square neighbourhoods
    manhattan, // |dx| + |dy|: diamonds
};

// For every pixel P of `region` (a rectangle of a width × height picture):
// the smallest distance from P to a target pixel Q = P + (dx, dy) whose
// offset has the sign pattern (sx, sy) (each −1, 0 or 1, not both 0; a 0
// component means that coordinate is equal). `isTarget` is region-sized,
// row-major. Pixels beyond the region count as targets when they lie inside
// the picture and insideIsTarget is set, or outside it and outsideIsTarget
// is set. Distances are capped at cap (meaning "none within cap - 1").
void directionalReach(const std::vector<std::uint8_t>& isTarget, const PixelRect& region, int width, int height,
    int sx, int sy, ReachMetric metric, bool insideIsTarget, bool outsideIsTarget, std::int32_t cap,
    std::vector<std::int32_t>& out);

} // namespace ferno
