/*
 * Derives two new pictures from a cel's pixels and leaves the source untouched. The normal map
 * turns brightness differences into colour over parallel rows, while the anti-aliasing pass starts
 * from a copy and adds faint pixels where an edge steps. Both take their decisions from the source
 * alone, so a result never depends on pixels already written.
 */
#include "effects/PixelFilters.h"

#include <algorithm>
#include <cmath>

namespace ferno {

PixelBuffer makeNormalMap(const PixelBuffer& pixels, const KernelSelection& selection, double strength)
{
    const int W = pixels.width(), H = pixels.height();
    PixelBuffer out(W, H);
    if (W < 1 || H < 1) return out;
    const auto src = pixels.pixels();
    auto lum = [&](int x, int y) {
        const std::uint8_t* p = src.data() + (std::size_t(y) * std::size_t(W) + std::size_t(x)) * 4;
        return (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
    };
    std::uint8_t* dst = out.mutablePixels().data();
    parallelRows(H, std::size_t(W) * 8, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < W; ++x) {
                if (!selection.passes(x, y)) continue;
                // At the border the clamped neighbour is the pixel itself, so the difference there
                // spans one pixel instead of two.
                const double dx = (lum(std::min(x + 1, W - 1), y) - lum(std::max(x - 1, 0), y)) * strength;
                const double dy = (lum(x, std::min(y + 1, H - 1)) - lum(x, std::max(y - 1, 0))) * strength;
                // The normal is (-dx, -dy, 1) / len, with each part moved from -1...1 to 0...255.
                // Flat areas give 127.5, 127.5, 255 before conversion; dx = 1, dy = 0 gives about
                // 37, 127.5, 218.
                const double len = std::sqrt(dx * dx + dy * dy + 1.0);
                std::uint8_t* p = dst + (std::size_t(y) * std::size_t(W) + std::size_t(x)) * 4;
                p[0] = saturatingByte((1.0 - dx / len) * 0.5 * 255.0);
                p[1] = saturatingByte((1.0 - dy / len) * 0.5 * 255.0);
                p[2] = saturatingByte((1.0 / len + 1.0) * 0.5 * 255.0);
                p[3] = 255;
            }
    });
    markRectDirty(out, {0, 0, W - 1, H - 1});
    return out;
}

PixelBuffer selectiveAntiAlias(const PixelBuffer& pixels, const KernelSelection& selection, double strength)
{
    const int W = pixels.width(), H = pixels.height();
    // The negated test also turns away a NaN strength. Below 3 pixels a side there is no interior
    // pixel to fill.
    if (!(strength > 0) || W < 3 || H < 3) return pixels;
    // Strength 1 gives 0.2, so a source alpha of 255 adds a pixel of alpha 51.
    const double factor = 1.0 - (0.5 * strength + 0.3);
    const auto src = pixels.pixels();
    auto alpha = [&](int x, int y) { return src[(std::size_t(y) * std::size_t(W) + std::size_t(x)) * 4 + 3]; };
    PixelBuffer out = pixels;
    std::uint8_t* dst = out.mutablePixels().data();
    std::vector<std::uint8_t> claimed(std::size_t(W) * std::size_t(H), 0);
    PixelRect written;
    constexpr int diagonals[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    pixels.forEachOpaquePixel([&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        // Strengths above 1.4 would give a negative alpha: nothing is added then.
        const std::uint8_t newAlpha = saturatingByte(factor * a);
        if (newAlpha == 0) return true;
        for (const auto& d : diagonals) {
            const int tx = x + d[0], ty = y + d[1];
            if (tx < 1 || ty < 1 || tx >= W - 1 || ty >= H - 1) continue;
            if (!selection.passes(tx, ty) || alpha(tx, ty) != 0) continue;
            std::uint8_t& c = claimed[std::size_t(ty) * std::size_t(W) + std::size_t(tx)];
            // The first pixel in walk order to reach a notch decides its colour.
            if (c) continue;
            // Exactly one of the two pixels between source and target must be visible. With
            // neither, the target only touches a corner; with both, it sits in an inner corner.
            if ((alpha(x, ty) != 0) == (alpha(tx, y) != 0)) continue;
            c = 1;
            std::uint8_t* p = dst + (std::size_t(ty) * std::size_t(W) + std::size_t(tx)) * 4;
            p[0] = r, p[1] = g, p[2] = b, p[3] = newAlpha;
            written.include(tx, ty);
        }
        return true;
    });
    markRectDirty(out, written);
    return out;
}

} // namespace ferno
