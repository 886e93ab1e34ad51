/*
 * Gradients and mirrored copies are drawn with source-over compositing into a result of the
 * input's size. Both gradient fills hand mapVisiblePixels a callback that works out a position t,
 * turns it into a colour, draws it with drawOver and returns whether it drew. The fill by points
 * may first quantise t and then goes through sampleGradient; the fill by angle interpolates by
 * itself because it truncates the channels. The mirror does not use drawOver: it reads from the
 * input, writes to a copy and rounds its own blend.
 */
#include "effects/GradientMirror.h"

#include "effects/BlendFormulas.h"
#include "effects/EffectSupport.h"
#include "effects/OrderedDither.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ferno {

namespace {

// Source-over of an unrounded colour onto a pixel, as the gradients draw.
void drawOver(std::uint8_t* p, double r, double g, double b, double a)
{
    // Written as a negated test so that a NaN alpha is dropped as well as zero and negative ones.
    if (!(a > 0)) return;
    if (a >= 255.0) {
        p[0] = saturatingByte(r);
        p[1] = saturatingByte(g);
        p[2] = saturatingByte(b);
        p[3] = saturatingByte(a);
        return;
    }
    // Colours are not premultiplied, so the mix is divided by the resulting alpha. Alpha 127.5
    // with red 200 over an opaque red of 100 gives sa 0.5, oa 1 and red 150.
    const double sa = a / 255.0;
    const double da = p[3] / 255.0;
    const double oa = sa + (1.0 - sa) * da;
    if (!(oa > 0)) return;
    p[0] = saturatingByte((sa * r + (1.0 - sa) * da * p[0]) / oa);
    p[1] = saturatingByte((sa * g + (1.0 - sa) * da * p[1]) / oa);
    p[2] = saturatingByte((sa * b + (1.0 - sa) * da * p[2]) / oa);
    p[3] = saturatingByte(std::min(oa * 255.0, 255.0));
}

} // namespace

// An empty list gives a transparent sample, and a single colour is returned for every t.
GradientSample sampleGradient(const std::vector<PixelColor>& colors, double t)
{
    if (colors.empty()) return {};
    if (colors.size() == 1) return {double(colors[0].r), double(colors[0].g), double(colors[0].b), double(colors[0].a)};
    const std::size_t n = colors.size();
    const double p = double(n - 1) * unitClamped(t);
    // Capping at n - 2 keeps i + 1 inside the list. With three colours, t = 1 gives p = 2, i = 1
    // and f = 1, which is exactly the last colour.
    const std::size_t i = std::min(n - 2, std::size_t(std::floor(p)));
    const double f = p - double(i);
    const PixelColor a = colors[i], b = colors[i + 1];
    return {(1 - f) * a.r + f * b.r, (1 - f) * a.g + f * b.g, (1 - f) * a.b + f * b.b, (1 - f) * a.a + f * b.a};
}

// The position is taken relative to width and height, so the slope follows the picture's
// proportions. At angle 0 a picture 4 wide gets t = 0, 0.25, 0.5 and 0.75 from left to right.
PixelBuffer applyGradientByAngle(const PixelBuffer& image, const std::vector<PixelColor>& colors, double angle)
{
    if (colors.empty()) return image;
    const double radians = angle * std::numbers::pi / 180.0;
    const double s = std::sin(radians), c = std::cos(radians);
    const double w = image.width(), h = image.height();
    const std::size_t n = colors.size();
    return mapVisiblePixels(image, {}, 4, [&](std::uint8_t* p, int x, int y) {
        const double t = unitClamped(x / w * c + y / h * s);
        const double pos = t * double(n - 1);
        const std::size_t i = std::min(n - 1, std::size_t(std::floor(pos)));
        // At the last colour, and with a list of one, j falls back to i, so nothing is read past
        // the end.
        const std::size_t j = std::min(n - 1, i + 1);
        const double f = pos - double(i);
        const PixelColor a = colors[i], b = colors[j];
        // Truncated to whole channel values first, then drawn.
        const double cr = std::trunc((1 - f) * a.r + f * b.r), cg = std::trunc((1 - f) * a.g + f * b.g);
        const double cb = std::trunc((1 - f) * a.b + f * b.b), ca = std::trunc((1 - f) * a.a + f * b.a);
        // Tested after truncation: an interpolated alpha of 0.9 has become 0 and leaves the pixel
        // alone.
        if (ca <= 0) return false;
        drawOver(p, cr, cg, cb, ca);
        return true;
    });
}

double gradientNoiseValue(int x, int y)
{
    // Unsigned arithmetic wraps, so negative coordinates and large products are well defined.
    std::uint32_t k = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u;
    k ^= k >> 13;
    k *= 1274126177u;
    // Both halves are 16 bits wide, so their XOR is at most 65535 and the quotient stays below 1.
    return double((k & 0xFFFFu) ^ (k >> 16)) / 65536.0;
}

// t is the pixel's offset from the start projected on the direction, divided by the length. With
// start x 10, direction (1, 0) and length 20, x = 15 gives t = 0.25. Pixels before the start take
// the first colour and those past the end the last.
PixelBuffer applyGradientByPoints(const PixelBuffer& image, int startX, int startY, bool useDithering,
    const std::string& pattern, std::int64_t noiseIntensity, std::int64_t smoothStops,
    const std::vector<PixelColor>& colors, double directionX, double directionY, double length)
{
    if (colors.empty() || !(length > 0)) return image;
    // At least one step: zero or fewer levels would divide by zero.
    const double smoothLevels = double(std::clamp<std::int64_t>(smoothStops, 0, 1 << 20) + 1);
    // The intensity counts in tenths: 10 spreads the threshold over 0 to 1, while 0 keeps it at
    // 0.5 for every pixel.
    const double noise = double(std::clamp<std::int64_t>(noiseIntensity, -(1 << 20), 1 << 20)) / 10.0;
    return mapVisiblePixels(image, {}, 4, [&](std::uint8_t* p, int x, int y) {
        double t = (double(x - startX) * directionX + double(y - startY) * directionY) / length;
        // The comparisons also turn a NaN position into 0.
        t = t >= 1 ? 1.0 : (t > 0 ? t : 0.0);
        if (useDithering) {
            double threshold, levels;
            // The escape takes exactly four hex digits, so the final 8 is a character of its own
            // and the name reads "Bayer 8×8".
            if (pattern == "Bayer 8\u00d78") {
                threshold = orderedThreshold(8, x, y), levels = 16;
            } else if (pattern == "Noise") {
                threshold = noise * (gradientNoiseValue(x, y) - 0.5) + 0.5, levels = 8;
            } else if (pattern == "Smooth") {
                threshold = 0.5, levels = smoothLevels;
            } else {
                // Any other pattern name ends up here.
                threshold = orderedThreshold(4, x, y), levels = 8;
            }
            // The fraction of a level left over decides whether to go one level up. With t = 0.3
            // and 8 levels, q is 2.4: a threshold of 0.5 keeps 2/8 = 0.25, one of 0.3 raises it to
            // 0.375.
            const double q = levels * t;
            const double whole = std::floor(q);
            double stepped = whole / levels;
            // Strong noise can push the threshold below 0, which steps up even at t = 1, hence the
            // cap.
            if (threshold < q - whole) stepped = std::min(stepped + 1.0 / levels, 1.0);
            t = stepped;
        }
        const GradientSample c = sampleGradient(colors, t);
        if (!(c.a > 0)) return false;
        drawOver(p, c.r, c.g, c.b, c.a);
        return true;
    });
}

// Each visible pixel inside the box is reflected to the other side of the chosen edge. Targets
// always lie outside the box and no two pixels share one, so the loop order does not matter.
PixelBuffer applyMirror(const PixelBuffer& image, int minX, int minY, int maxX, int maxY, const std::string& axis,
    const std::string& fadeCurve, double fadeLength, double opacity, int extent, bool palettize,
    const std::vector<PixelColor>* palette)
{
    const int w = image.width(), h = image.height();
    if (w < 1 || h < 1 || maxX < minX || maxY < minY) return image;
    const auto src = image.pixels();
    PixelBuffer out = image;
    std::uint8_t* dst = out.mutablePixels().data();
    PixelRect written;
    // Any other curve name, or a fade length of zero or less, gives a reflection of even strength.
    const bool linear = fadeCurve == "linear" && fadeLength > 0;
    const bool snap = palettize && palette && !palette->empty();
    for (int y = std::max(minY, 0); y <= std::min(maxY, h - 1); ++y)
        for (int x = std::max(minX, 0); x <= std::min(maxX, w - 1); ++x) {
            const std::uint8_t* s = src.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
            if (s[3] == 0) continue;
            std::int64_t tx = x, ty = y, d;
            // The mirror line runs between pixels, so the edge pixel lands right beside itself:
            // with minX = 4, x = 4 goes to 3 and x = 6 to 1. d counts from 0 at the edge, and
            // 64-bit values keep the doubled bounds from overflowing.
            if (axis == "-x") tx = 2 * std::int64_t(minX) - 1 - x, d = x - minX;
            else if (axis == "+x") tx = 2 * std::int64_t(maxX) + 1 - x, d = maxX - x;
            else if (axis == "-y") ty = 2 * std::int64_t(minY) - 1 - y, d = y - minY;
            else ty = 2 * std::int64_t(maxY) + 1 - y, d = maxY - y;
            if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
            // With extent 11 and fadeLength 0.5, d = 2 gives 1 - 0.2 / 0.5 = 0.6, and from d = 5
            // on nothing is left. The lower limit of 1 avoids dividing by zero for an extent of 1.
            const double fade = linear ? std::max(0.0, 1.0 - double(d) / std::max(extent - 1, 1) / fadeLength) : 1.0;
            const double wgt = fade * (s[3] / 255.0) * opacity;
            if (!(wgt > 0)) continue;
            // The source alpha is already part of wgt, so only the colour is carried on.
            PixelColor c {s[0], s[1], s[2], 255};
            if (snap) {
                std::int64_t best = std::numeric_limits<std::int64_t>::max();
                // Stays in use when all palette entries are transparent, since the loop then picks
                // none.
                PixelColor chosen = palette->front();
                for (const PixelColor& pc : *palette) {
                    if (pc.a == 0) continue;
                    const std::int64_t dr = int(c.r) - pc.r, dg = int(c.g) - pc.g, db = int(c.b) - pc.b;
                    const std::int64_t dist = dr * dr + dg * dg + db * db;
                    if (dist < best) best = dist, chosen = pc;
                }
                c = chosen;
            }
            std::uint8_t* p = dst + (std::size_t(ty) * std::size_t(w) + std::size_t(tx)) * 4;
            const double da = p[3] / 255.0;
            const double oa = wgt + (1.0 - wgt) * da;
            if (!(oa > 0)) continue;
            p[0] = roundedClampedByte((wgt * c.r + (1.0 - wgt) * da * p[0]) / oa);
            p[1] = roundedClampedByte((wgt * c.g + (1.0 - wgt) * da * p[1]) / oa);
            p[2] = roundedClampedByte((wgt * c.b + (1.0 - wgt) * da * p[2]) / oa);
            p[3] = roundedClampedByte(oa * 255.0);
            written.include(int(tx), int(ty));
        }
    markRectDirty(out, written);
    return out;
}

} // namespace ferno
