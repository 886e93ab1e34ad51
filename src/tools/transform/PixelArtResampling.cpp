/*
 * Enlarges and turns pixel art without blending, so a visible color in a result is one that was
 * already in the source. The transform doubles the picture three times with the neighbor rule of
 * scale2xInto, samples that eightfold picture through the inverse turn and scale, then lets each 8
 * by 8 block of samples vote for one output pixel. Colors travel as whole 32-bit values, compared
 * for equality with alpha included. Input that fails the checks gives a default-constructed, empty
 * image.
 */
#include "tools/transform/PixelArtResampling.h"

#include "render/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ferno {

namespace {

// Copies the bytes instead of casting the pointer, so the pixel data needs no 4-byte alignment.
std::uint32_t load(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Goes back to the bytes in memory order, so alpha is the fourth byte whatever the machine's
// endianness.
std::uint8_t alphaOf(std::uint32_t v)
{
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    return b[3];
}

bool holds(std::span<const std::uint8_t> pixels, int width, int height)
{
    return width > 0 && height > 0 && pixels.size() >= std::size_t(width) * std::size_t(height) * 4;
}

// The caller provides out with room for 2w by 2h pixels. A source row y writes only output rows 2y
// and 2y + 1, so bands of rows never write to the same place.
void scale2xInto(const std::uint8_t* src, int w, int h, std::uint8_t* out)
{
    const std::size_t ow = std::size_t(w) * 2;
    parallelRows(h, 16, [&](int begin, int end) {
        const auto at = [&](int x, int y) {
            // Past an edge the nearest border pixel stands in, so a corner pixel sees itself as
            // two of its neighbors.
            x = std::clamp(x, 0, w - 1);
            y = std::clamp(y, 0, h - 1);
            return load(src + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4);
        };
        for (int y = begin; y < end; ++y) {
            std::uint8_t* top = out + std::size_t(2 * y) * ow * 4;
            std::uint8_t* bottom = top + ow * 4;
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = at(x, y);
                const std::uint32_t a = at(x, y - 1);
                const std::uint32_t b = at(x + 1, y);
                const std::uint32_t c = at(x - 1, y);
                const std::uint32_t d = at(x, y + 1);
                const std::size_t o = std::size_t(2 * x) * 4;
                // Each quarter takes the color of its two adjoining sides when they match and
                // neither continues to the side beyond. With left and above red, right and below
                // blue, the top left quarter turns red and the bottom right one blue; the other
                // two keep p.
                store(top + o, (c == a && c != d && a != b) ? a : p);
                store(top + o + 4, (a == b && a != c && b != d) ? b : p);
                store(bottom + o, (d == c && d != b && c != a) ? c : p);
                store(bottom + o + 4, (b == d && b != a && d != c) ? d : p);
            }
        }
    });
}

} // namespace

RgbaImage scale2xImage(std::span<const std::uint8_t> pixels, int width, int height)
{
    if (!holds(pixels, width, height)) return {};
    RgbaImage out;
    out.width = width * 2;
    out.height = height * 2;
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height) * 4, 0);
    scale2xInto(pixels.data(), width, height, out.pixels.data());
    return out;
}

// Transparent samples have no vote, so 60 clear and 4 red ones give red; 0, which is fully
// transparent, comes back only when nothing visible was there.
std::uint32_t majorityColor(std::span<const std::uint32_t> block)
{
    std::uint32_t colors[64];
    int counts[64];
    int distinct = 0;
    int best = 0;
    std::uint32_t winner = 0;
    for (const std::uint32_t v : block) {
        if (alphaOf(v) == 0) continue;
        int i = 0;
        while (i < distinct && colors[i] != v) ++i;
        if (i == distinct) {
            // The table is full: further new colors are ignored, while known ones still count. A
            // block of 64 samples cannot get here.
            if (distinct == 64) continue;
            colors[distinct] = v;
            counts[distinct] = 0;
            ++distinct;
        }
        // Strictly greater, so in a tie the color that reached the top count first stays: A, B, B,
        // A gives B.
        if (++counts[i] > best) {
            best = counts[i];
            winner = v;
        }
    }
    return winner;
}

RgbaImage rotSpriteTransform(
    std::span<const std::uint8_t> pixels, int width, int height, double angle, double scaleX, double scaleY)
{
    if (!holds(pixels, width, height) || !rotSpriteFits(width, height)) return {};
    if (!std::isfinite(angle) || !std::isfinite(scaleX) || !std::isfinite(scaleY)) return {};

    // No turn and unit scales: the picture itself (mirrored), exactly. The
    // eightfold route would round thin lines away.
    if (angle == 0 && std::fabs(scaleX) == 1 && std::fabs(scaleY) == 1) {
        // A negative scale reads the row or column from the far end: at width 5, x = 0 takes
        // source column 4.
        RgbaImage out;
        out.width = width;
        out.height = height;
        out.pixels.resize(std::size_t(width) * std::size_t(height) * 4);
        for (int y = 0; y < height; ++y) {
            const int sy = scaleY < 0 ? height - 1 - y : y;
            for (int x = 0; x < width; ++x) {
                const int sx = scaleX < 0 ? width - 1 - x : x;
                std::memcpy(out.pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4,
                    pixels.data() + (std::size_t(sy) * std::size_t(width) + std::size_t(sx)) * 4, 4);
            }
        }
        return out;
    }
    // Three doublings; the two smaller levels are dropped as soon as used.
    std::vector<std::uint8_t> big;
    {
        RgbaImage x2 = scale2xImage(pixels, width, height);
        RgbaImage x4 = scale2xImage(x2.pixels, x2.width, x2.height);
        x2 = {};
        // Holds 64 times the source's pixels; the factors are multiplied as size_t to keep the
        // product out of int.
        big.assign(std::size_t(x4.width) * 2 * std::size_t(x4.height) * 2 * 4, 0);
        scale2xInto(x4.pixels.data(), x4.width, x4.height, big.data());
    }
    const int S = width * 8;
    const int T = height * 8;

    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double w8 = std::ceil(std::fabs(c) * std::fabs(8 * scaleX) * width + std::fabs(s) * std::fabs(8 * scaleY) * height);
    const double h8 = std::ceil(std::fabs(s) * std::fabs(8 * scaleX) * width + std::fabs(c) * std::fabs(8 * scaleY) * height);
    // A result side beyond the document limit would not fit any layer.
    if (!(w8 >= 1) || !(h8 >= 1) || w8 > 8.0 * 65536 || h8 > 8.0 * 65536) return {};
    // The negated tests above also turn away NaN, which an overflowing scale times a zero sine can
    // give, so both conversions stay in int range.
    const int W8 = int(w8);
    const int H8 = int(h8);
    // A zero scale has no inverse; with 0 every sample reads the source's middle line on that
    // axis.
    const double invX = scaleX == 0 ? 0 : 1 / scaleX;
    const double invY = scaleY == 0 ? 0 : 1 / scaleY;

    RgbaImage out;
    // Rounds down, but to no less than one pixel: W8 = 20 gives 2 and leaves the last 4 columns
    // unsampled.
    out.width = W8 < 8 ? 1 : W8 / 8;
    out.height = H8 < 8 ? 1 : H8 / 8;
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height) * 4, 0);

    const std::uint8_t* src = big.data();
    // One sample of the turned eightfold image: transparent outside it.
    const auto sample = [&](int x, int y) -> std::uint32_t {
        // Measured from pixel centers, so the turn is about the exact middle: with W8 = 16, dx
        // runs from -7.5 to 7.5.
        const double dx = x + 0.5 - W8 / 2.0;
        const double dy = y + 0.5 - H8 / 2.0;
        const double u = std::floor(S / 2.0 + invX * (c * dx - s * dy));
        const double v = std::floor(T / 2.0 + invY * (s * dx + c * dy));
        // Tested while still double, since converting a negative or NaN value to size_t is
        // undefined.
        if (!(u >= 0 && u < S && v >= 0 && v < T)) return 0;
        return load(src + (std::size_t(v) * std::size_t(S) + std::size_t(u)) * 4);
    };
    parallelRows(out.height, 4, [&](int begin, int end) {
        std::uint32_t block[64];
        for (int by = begin; by < end; ++by) {
            const int r0 = by * 8;
            const int r1 = std::min(r0 + 8, H8);
            for (int bx = 0; bx < out.width; ++bx) {
                const int c0 = bx * 8;
                // Cuts the block short only when the whole side is under 8 samples; n then counts
                // the samples really taken.
                const int c1 = std::min(c0 + 8, W8);
                std::size_t n = 0;
                for (int r = r0; r < r1; ++r)
                    for (int col = c0; col < c1; ++col) block[n++] = sample(col, r);
                const std::uint32_t winner = majorityColor({block, n});
                store(out.pixels.data() + (std::size_t(by) * std::size_t(out.width) + std::size_t(bx)) * 4, winner);
            }
        }
    });
    return out;
}

} // namespace ferno
