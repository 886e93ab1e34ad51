/*
 * Outlines, box blurs and drop shadows are computed here from the pixels around each pixel. The
 * outline marks target pixels in a mask, lets directionalReach measure how far each pixel is from
 * one, and paints those near enough. The shadow gathers shifted alpha in a mask, colours it,
 * softens it with boxBlurBytes and lays the layer on top; boxBlur runs the same blur on a whole
 * picture. The input is only read, and a picture without pixels comes back as it is.
 */
#include "effects/NeighbourhoodKernels.h"

#include "effects/BlendFormulas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace ferno {

namespace {

// y grows downwards, so north is -1.
struct Direction {
    const char* name;
    int dx, dy;
};
// The names are matched exactly against the caller's set; a name not listed here has no effect.
constexpr std::array<Direction, 8> directionTable {{
    {"N", 0, -1},
    {"S", 0, 1},
    {"E", 1, 0},
    {"W", -1, 0},
    {"NE", 1, -1},
    {"NW", -1, -1},
    {"SE", 1, 1},
    {"SW", -1, 1},
}};

// Byte offset of a pixel with four bytes each, widened before multiplying so that large pictures
// do not overflow int.
std::size_t at(int x, int y, int w) { return (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4; }

} // namespace

// With outsideOnly the solid pixels are the targets and the empty ones around them get painted;
// otherwise the empty pixels are the targets and the solid ones next to them get painted. Without
// any known direction the picture is returned unchanged.
PixelBuffer applyOutline(const PixelBuffer& image, std::int64_t thickness, PixelColor color, bool outsideOnly,
    const std::set<std::string>& directions, BlendMode blendMode, const KernelSelection& selection, double tolerance)
{
    const int w = image.width();
    const int h = image.height();
    if (w < 1 || h < 1 || thickness < 1) return image;
    std::vector<std::pair<int, int>> steps;
    for (const auto& d : directionTable)
        if (directions.count(d.name)) steps.emplace_back(d.dx, d.dy);
    if (steps.empty()) return image;

    // Only alpha above this counts as solid, so a tolerance of 0 takes in every pixel that is not
    // fully transparent.
    const std::uint8_t threshold = saturatingByte(tolerance * 255.0);
    const PixelRect bounds = alphaBounds(image, threshold);
    if (bounds.isEmpty()) return image;
    // Beyond the picture's size a thicker outline reaches nothing more.
    const int t = int(std::min<std::int64_t>(thickness, std::int64_t(std::max(w, h)) + 1));

    const auto src = image.pixels();
    // An outer outline can reach t pixels past the shape, while an inner one never leaves its
    // bounds.
    const PixelRect region = outsideOnly ? expandRect(bounds, t, w, h) : bounds;
    const int rw = region.width();
    const int rh = region.height();
    std::vector<std::uint8_t> target(std::size_t(rw) * std::size_t(rh));
    for (int y = region.minY; y <= region.maxY; ++y)
        for (int x = region.minX; x <= region.maxX; ++x) {
            const bool solid = src[at(x, y, w) + 3] > threshold;
            target[std::size_t(y - region.minY) * std::size_t(rw) + std::size_t(x - region.minX)] = outsideOnly ? solid : !solid;
        }

    // A pixel is outlined when a target lies within t in one of the named
    // directions: outside, a solid pixel it is seen from; inside, an empty
    // pixel (or the picture's edge) it looks towards.
    std::vector<std::uint8_t> outlined(target.size(), 0);
    std::vector<std::int32_t> reach;
    for (auto [dx, dy] : steps) {
        // Outside, the search runs against the named direction. For "E" with a solid pixel at x =
        // 5 and t = 2, pixels 6 and 7 are outlined, and each finds the solid one by looking west.
        const int sx = outsideOnly ? -dx : dx;
        const int sy = outsideOnly ? -dy : dy;
        // The limit is t + 1 so that a pixel with no target within t can be told apart from one at
        // exactly t. The results of all directions are joined in outlined.
        directionalReach(target, region, w, h, sx, sy, ReachMetric::chebyshev, !outsideOnly, !outsideOnly, t + 1, reach);
        for (std::size_t i = 0; i < reach.size(); ++i)
            if (reach[i] <= t) outlined[i] = 1;
    }

    PixelBuffer out = image;
    std::uint8_t* dst = out.mutablePixels().data();
    PixelRect written;
    const BlendRGB top = blendRGBOf(color);
    const int a = color.a;
    for (int y = region.minY; y <= region.maxY; ++y) {
        for (int x = region.minX; x <= region.maxX; ++x) {
            const std::size_t i = std::size_t(y - region.minY) * std::size_t(rw) + std::size_t(x - region.minX);
            // Targets are never painted: outside this protects the shape itself, inside the empty
            // pixels.
            if (!outlined[i] || target[i] || !selection.passes(x, y)) continue;
            std::uint8_t* p = dst + at(x, y, w);
            // Outside, the colour replaces the pixel together with its alpha. Neither the blend
            // mode nor a faint pixel at or below the threshold has any influence.
            if (outsideOnly) {
                p[0] = color.r;
                p[1] = color.g;
                p[2] = color.b;
                p[3] = color.a;
                written.include(x, y);
                continue;
            }
            // Inside, the blend mode mixes the colour with the pixel first, then the result is
            // drawn over it by alpha.
            const BlendRGB base {double(p[0]), double(p[1]), double(p[2])};
            const BlendRGB c = blendMode == BlendMode::normal ? top : blendColor(blendMode, top, base);
            const int cr = roundedClampedByte(c.r), cg = roundedClampedByte(c.g), cb = roundedClampedByte(c.b);
            if (a == 255) {
                p[0] = std::uint8_t(cr);
                p[1] = std::uint8_t(cg);
                p[2] = std::uint8_t(cb);
                p[3] = 255;
                written.include(x, y);
                continue;
            }
            const int pa = p[3];
            // Source-over in whole numbers, with divisions cutting off fractions. With a = 128 on
            // an opaque pixel outA is 255, and 200 over 100 gives (25600 + 12700) / 255 = 150.
            const int outA = a + (255 - a) * pa / 255;
            if (outA == 0) continue;
            auto channel = [&](int cc, int pc) {
                return std::uint8_t(std::clamp((cc * a + (255 - a) * pa * pc / 255) / outA, 0, 255));
            };
            p[0] = channel(cr, p[0]);
            p[1] = channel(cg, p[1]);
            p[2] = channel(cb, p[2]);
            p[3] = std::uint8_t(std::min(outA, 255));
            written.include(x, y);
        }
    }
    markRectDirty(out, written);
    return out;
}

// Averages a square of 2r + 1 pixels a side, each channel on its own, with sliding sums, so the
// cost per pixel hardly depends on the radius. src and dst must not overlap, because rows are
// still read after their neighbours have been written.
void boxBlurBytes(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int radius)
{
    if (width < 1 || height < 1) return;
    const int r = std::clamp(radius, 0, std::max(width, height));
    // 64 bits, like the column sums that are divided by it.
    const std::uint64_t area = std::uint64_t(2 * r + 1) * std::uint64_t(2 * r + 1);
    const std::size_t rowValues = std::size_t(width) * 4;
    parallelRows(height, rowValues * 4, [&](int y0, int y1) {
        // Horizontal window sums of a row (edges extended), and their running
        // sum over the rows of the vertical window.
        std::vector<std::uint32_t> rowSum(rowValues);
        std::vector<std::uint64_t> column(rowValues, 0);
        // Fills rowSum, which the next call overwrites, so its values have to be added to or taken
        // from column before that.
        auto horizontal = [&](int y) {
            const std::uint8_t* row = src + std::size_t(std::clamp(y, 0, height - 1)) * rowValues;
            for (int c = 0; c < 4; ++c) {
                std::uint32_t s = 0;
                for (int k = -r; k <= r; ++k) s += row[std::size_t(std::clamp(k, 0, width - 1)) * 4 + c];
                for (int x = 0; x < width; ++x) {
                    rowSum[std::size_t(x) * 4 + c] = s;
                    // The entering and leaving positions are clamped just like those of the first
                    // window, so exactly what was added is later removed.
                    s += row[std::size_t(std::min(x + r + 1, width - 1)) * 4 + c];
                    s -= row[std::size_t(std::max(x - r, 0)) * 4 + c];
                }
            }
        };
        // Each band of rows builds its first window from scratch and so depends on no other band.
        for (int k = y0 - r; k <= y0 + r; ++k) {
            horizontal(k);
            for (std::size_t i = 0; i < rowValues; ++i) column[i] += rowSum[i];
        }
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* out = dst + std::size_t(y) * rowValues;
            // Adding half the area rounds to nearest: at radius 1 a sum of 1004 gives 1008 / 9 =
            // 112.
            for (std::size_t i = 0; i < rowValues; ++i) out[i] = std::uint8_t((column[i] + area / 2) / area);
            // The window for the row after the band is not needed.
            if (y + 1 == y1) break;
            horizontal(y + r + 1);
            for (std::size_t i = 0; i < rowValues; ++i) column[i] += rowSum[i];
            horizontal(y - r);
            for (std::size_t i = 0; i < rowValues; ++i) column[i] -= rowSum[i];
        }
    });
}

PixelBuffer boxBlur(const PixelBuffer& image, std::int64_t radius)
{
    const int w = image.width();
    const int h = image.height();
    if (w < 1 || h < 1 || radius < 1) return image;
    const int r = int(std::min<std::int64_t>(radius, std::max(w, h)));
    PixelBuffer out = image;
    boxBlurBytes(image.pixels().data(), out.mutablePixels().data(), w, h, r);
    markRectDirty(out, {0, 0, w - 1, h - 1});
    return out;
}

// The selection limits which pixels cast a shadow, not where it may fall. With cast the shadow is
// a trail of copies from the layer to the offset, otherwise a single copy.
PixelBuffer applyDropShadow(const PixelBuffer& image, std::int64_t offsetX, std::int64_t offsetY, PixelColor color,
    std::int64_t blur, bool cast, BlendMode blendMode, const KernelSelection& selection)
{
    const int w = image.width();
    const int h = image.height();
    if (w < 1 || h < 1) return image;
    const PixelRect layerBounds = alphaBounds(image, 0);
    const auto src = image.pixels();

    // Strongest alpha any shifted copy puts on each pixel.
    std::vector<std::uint8_t> mask(std::size_t(w) * std::size_t(h), 0);
    PixelRect shadowBounds;
    auto stamp = [&](std::int64_t sx, std::int64_t sy) {
        // Such shifts leave no overlap with the picture; rejecting them here also makes the
        // narrowing to int below lossless.
        if (layerBounds.isEmpty() || std::llabs(sx) >= w || std::llabs(sy) >= h) return;
        const int dx = int(sx), dy = int(sy);
        // Keeps both the source and the shifted pixel in the picture: at width 10, a dx of 3 stops
        // at x = 6 and a dx of -3 starts at x = 3.
        const int yFrom = std::max(layerBounds.minY, -dy), yTo = std::min(layerBounds.maxY, h - 1 - dy);
        const int xFrom = std::max(layerBounds.minX, -dx), xTo = std::min(layerBounds.maxX, w - 1 - dx);
        for (int y = yFrom; y <= yTo; ++y)
            for (int x = xFrom; x <= xTo; ++x) {
                const std::uint8_t a = src[at(x, y, w) + 3];
                if (a == 0 || !selection.passes(x, y)) continue;
                std::uint8_t& m = mask[std::size_t(y + dy) * std::size_t(w) + std::size_t(x + dx)];
                // Taking the maximum keeps overlapping copies of a trail from adding up to a
                // darker shadow.
                m = std::max(m, a);
                shadowBounds.include(x + dx, y + dy);
            }
    };
    // Offsets beyond the picture only ever stamp outside it.
    constexpr std::int64_t far = std::int64_t(1) << 40;
    // Clamping before llabs matters, since the smallest 64-bit value has no positive counterpart.
    const std::int64_t ox = std::clamp(offsetX, -far, far);
    const std::int64_t oy = std::clamp(offsetY, -far, far);
    if (!cast) {
        stamp(ox, oy);
    } else {
        const std::int64_t n = std::max(std::llabs(ox), std::llabs(oy));
        // Step i moves the longer axis by exactly i, so every step is a new
        // shift and the steps past the picture's size stamp nothing.
        const std::int64_t last = std::min<std::int64_t>(n, std::max(w, h));
        // Offset (4, 2) stamps (1, 1), (2, 1), (3, 2) and (4, 2). A zero offset makes last 0, so
        // the loop and its division by n are skipped and no shadow is cast.
        for (std::int64_t i = 1; i <= last; ++i)
            stamp(std::int64_t(std::round(double(ox) * double(i) / double(n))),
                std::int64_t(std::round(double(oy) * double(i) / double(n))));
    }

    std::vector<std::uint8_t> shadow(std::size_t(w) * std::size_t(h) * 4, 0);
    for (int y = shadowBounds.minY; y <= shadowBounds.maxY; ++y)
        for (int x = shadowBounds.minX; x <= shadowBounds.maxX; ++x) {
            const std::uint8_t m = mask[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            if (m == 0) continue;
            std::uint8_t* p = shadow.data() + at(x, y, w);
            p[0] = color.r;
            p[1] = color.g;
            p[2] = color.b;
            p[3] = roundedClampedByte(color.a / 255.0 * m / 255.0 * 255.0);
        }
    if (blur >= 1 && !shadowBounds.isEmpty()) {
        // At most half the shorter side: a 9 x 40 picture with blur 20 uses 4, and one only a
        // pixel wide is not blurred.
        const int radius = int(std::min<std::int64_t>(std::min(w, h) / 2, blur));
        if (radius >= 1) {
            // A second buffer, because the blur cannot work in place.
            std::vector<std::uint8_t> blurred(shadow.size());
            boxBlurBytes(shadow.data(), blurred.data(), w, h, radius);
            shadow.swap(blurred);
        }
        // Grown by the full blur, which is never less than the radius used, so the softened rim is
        // composited too.
        shadowBounds = expandRect(shadowBounds, blur, w, h);
    }

    // The layer over its shadow, in a fresh transparent picture.
    PixelBuffer out(w, h);
    std::uint8_t* dst = out.mutablePixels().data();
    PixelRect area = layerBounds;
    area.unite(shadowBounds);
    for (int y = area.minY; y <= area.maxY; ++y)
        for (int x = area.minX; x <= area.maxX; ++x) {
            const std::size_t i = at(x, y, w);
            const std::uint8_t* sp = shadow.data() + i;
            const std::uint8_t* lp = src.data() + i;
            const double sa = sp[3] / 255.0;
            const double la = lp[3] / 255.0;
            BlendRGB s {double(sp[0]), double(sp[1]), double(sp[2])};
            const BlendRGB l {double(lp[0]), double(lp[1]), double(lp[2])};
            // The shadow's colour is mixed only where the layer has pixels. Its weight below is sa
            // * (1 - la), so the mode shows through translucent layer pixels and not under opaque
            // ones.
            if (sa > 0 && blendMode != BlendMode::normal && la > 0) s = blendColor(blendMode, s, l);
            const double oa = la + sa * (1.0 - la);
            // Pixels without layer or shadow stay as the new picture made them, so colour values
            // kept under zero alpha are not carried over.
            if (!(oa > 0)) continue;
            std::uint8_t* p = dst + i;
            p[0] = saturatingByte((sa * (1.0 - la) * s.r + la * l.r) / oa);
            p[1] = saturatingByte((sa * (1.0 - la) * s.g + la * l.g) / oa);
            p[2] = saturatingByte((sa * (1.0 - la) * s.b + la * l.b) / oa);
            p[3] = saturatingByte(std::min(oa * 255.0, 255.0));
        }
    markRectDirty(out, area);
    return out;
}

} // namespace ferno
