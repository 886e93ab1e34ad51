/*
 * Lights a copy of a picture in three passes: shadows cast onto transparent pixels, banded shading
 * that recolours the shape, and diffuse glows mixed over the result. render turns each effect into
 * a light in picture coordinates with resolve and builds a mask of the pixels with any alpha, from
 * which castShadowSteps and chamferDistance work. The order of the passes matters, because a glow
 * reads the colours the shading has just written. Work split over rows meets in shared results,
 * which are guarded by atomics in the shadow march and by a mutex in the shading.
 */
#include "effects/DynamicLight.h"

#include "effects/BlendFormulas.h"
#include "effects/EffectSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

namespace ferno::DynamicLight {

namespace {

// The result lies in 0.05...1, and NaN gives 0.05. The floor also keeps the division by the
// intensity in resolve away from zero.
double intensityOf(const LayerEffect& e)
{
    const double k = e.dlIntensity.value_or(0.6);
    if (k >= 1.0) return 1.0;
    return k > 0.05 ? k : 0.05;
}

// Every other mode string counts as directional.
bool isDiffuse(const LayerEffect& e) { return e.resolvedDlMode() == "diffuse"; }

std::int64_t squaredDistance(PixelColor a, PixelColor b)
{
    const std::int64_t dr = int(a.r) - int(b.r), dg = int(a.g) - int(b.g), db = int(a.b) - int(b.b);
    return dr * dr + dg * dg + db * db;
}

} // namespace

// Converts anchor and light from document to picture coordinates by subtracting the origin. The
// result keeps a pointer to the effect, which must outlive it.
ResolvedLight resolve(const LayerEffect& effect, int width, int height, double originX, double originY)
{
    // Default anchors sit on whole document pixels: with originX 10.5 and width 32 the anchor is
    // 10 + 16 = 26, which is 15.5 within the picture.
    const double tx = std::trunc(originX), ty = std::trunc(originY);
    const double anchorX = effect.dlAnchorX ? double(*effect.dlAnchorX) : tx + double(width / 2);
    const double anchorY = effect.dlAnchorY ? double(*effect.dlAnchorY) : ty + double(height / 2);
    const double localX = anchorX - originX;
    const double localY = anchorY - originY;
    const double k = intensityOf(effect);
    // A light without a position goes up and to the left of the anchor by 0.7 of the longer side,
    // so by 70 on both axes for a 100 x 40 picture.
    const double span = 0.7 * double(std::max(width, height));
    ResolvedLight light;
    light.ox = effect.dlOriginX ? double(*effect.dlOriginX) - originX : localX - span;
    light.oy = effect.dlOriginY ? double(*effect.dlOriginY) - originY : localY - span;
    // The reach is the distance from light to anchor, at least 4, divided by the intensity: a
    // weaker light reaches further. The default offset of 70 and 70 gives about 99, and at
    // intensity 0.6 about 165.
    light.reach = std::max(std::hypot(localX - light.ox, localY - light.oy), 4.0) / k;
    light.effect = &effect;
    return light;
}

Palette makeEffectPalette(const std::vector<PixelColor>& colors)
{
    // Colours past the palette's limit are dropped from the end; the order of the others stays.
    std::vector<PixelColor> kept(colors.begin(), colors.begin() + std::ptrdiff_t(std::min<std::size_t>(colors.size(), Palette::maxColors)));
    return Palette("fx", std::move(kept));
}

std::vector<PixelColor> shadingBands(const LayerEffect& effect, const std::vector<PixelColor>* palette)
{
    // Bands set on the effect are used as they stand, without matching them to the palette.
    if (effect.dlBands && !effect.dlBands->empty()) return *effect.dlBands;
    std::optional<Palette> fx;
    if (palette && !palette->empty()) fx = makeEffectPalette(*palette);
    // The ramp comes back by value, so the local palette only has to last for this call.
    return makeBandRamp(defaultBandColor, fx ? &*fx : nullptr, 5);
}

// Looks for a ready ramp in the palette first and computes shades only when there is none. Either
// way at least two colours come back, which render relies on when it picks a band by index.
std::vector<PixelColor> makeBandRamp(PixelColor color, const Palette* palette, int count)
{
    // An editor may ask for any count; more shades than a palette can hold make no sense.
    const int n = std::clamp(count, 2, int(Palette::maxColors));
    if (palette) {
        const auto& colors = palette->colors;
        // An exact match is needed, alpha included if PixelColor compares it.
        const auto found = std::find(colors.begin(), colors.end(), color);
        if (found != colors.end()) {
            const int index = int(found - colors.begin());
            for (const auto& ramp : palette->ramps) {
                if (std::find(ramp.indices.begin(), ramp.indices.end(), index) == ramp.indices.end()) continue;
                if (ramp.indices.size() >= 2) {
                    std::vector<PixelColor> out;
                    for (int i : ramp.indices)
                        if (i >= 0 && std::size_t(i) < colors.size()) out.push_back(colors[std::size_t(i)]);
                    // A ready ramp is returned whole, whatever count asked for. With fewer than
                    // two valid indices the code goes on to compute shades.
                    if (out.size() >= 2) return out;
                }
                // Only the first ramp that holds the colour is considered.
                break;
            }
        }
    }
    const HSB hsb = rgbToHSB(color.r, color.g, color.b);
    std::vector<PixelColor> out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        // n is at least 2, so the divisor is not zero and t runs from exactly 0 to 1.
        const double t = double(i) / double(n - 1);
        // Shades go from dark and more saturated to light and less saturated. A brightness of 0.5
        // becomes 0.175 at t = 0 and 0.65 at t = 1. render maps higher light values to later
        // bands, so this direction must stay.
        const double v = std::clamp(hsb.brightness * (0.35 + 0.95 * t), 0.0, 1.0);
        const double s = std::clamp(hsb.saturation * (1.15 - 0.3 * t), 0.0, 1.0);
        const RGBBytes rgb = hsbToRGB(hsb.hue, s, v);
        PixelColor shade {rgb.r, rgb.g, rgb.b, 255};
        if (palette && !palette->colors.empty()) {
            std::int64_t best = std::numeric_limits<std::int64_t>::max();
            PixelColor chosen = palette->colors.front();
            for (const PixelColor& c : palette->colors) {
                const std::int64_t d = squaredDistance(shade, c);
                // On a tie the earlier palette colour wins. Several shades may land on the same
                // colour; repeats stay in, so the ramp keeps its n entries.
                if (d < best) {
                    best = d;
                    chosen = c;
                    if (d == 0) break;
                }
            }
            shade = chosen;
        }
        out.push_back(shade);
    }
    return out;
}

namespace {

// Chessboard distance of every shape pixel to the nearest pixel outside the
// shape within the picture (the picture's border does not count); 0 outside
// the shape, `far` when the shape fills the picture.
constexpr std::uint32_t far = std::numeric_limits<std::uint32_t>::max() / 2;

// Two sweeps are enough: the first carries distances from the left and above, the second from the
// right and below. Together they cover all eight neighbours, with a diagonal step costing the same
// as a straight one.
std::vector<std::uint32_t> clearance(const std::vector<std::uint8_t>& mask, int width, int height)
{
    std::vector<std::uint32_t> d(mask.size());
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = mask[i] ? far : 0;
    auto at = [&](int x, int y) -> std::uint32_t {
        // Half the type's maximum, so adding 1 to it cannot overflow.
        if (x < 0 || y < 0 || x >= width || y >= height) return far;
        return d[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t& v = d[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            if (v == 0) continue;
            v = std::min(v, std::min({at(x - 1, y), at(x, y - 1), at(x - 1, y - 1), at(x + 1, y - 1)}) + 1);
        }
    for (int y = height - 1; y >= 0; --y)
        for (int x = width - 1; x >= 0; --x) {
            std::uint32_t& v = d[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            if (v == 0) continue;
            v = std::min(v, std::min({at(x + 1, y), at(x, y + 1), at(x + 1, y + 1), at(x - 1, y + 1)}) + 1);
        }
    for (std::uint32_t& v : d) v = std::min(v, far);
    return d;
}

} // namespace

// Marches from each shape pixel away from the light and records, for the pixels outside the shape,
// the smallest step number at which a ray reached them. 0 means that no ray did. marched, if
// given, receives the number of positions looked at.
std::vector<std::uint32_t> castShadowSteps(const std::vector<std::uint8_t>& mask, int width, int height, double lightX,
    double lightY, std::int64_t length, std::int64_t* marched)
{
    if (marched) *marched = 0;
    const std::size_t count = width > 0 && height > 0 ? std::size_t(width) * std::size_t(height) : 0;
    std::vector<std::uint32_t> nearest(count, 0);
    // Empty pictures, a mask that is too short and a length below 1 give a result without shadow.
    if (count == 0 || mask.size() < count || length < 1) return nearest;
    if (std::find(mask.begin(), mask.begin() + std::ptrdiff_t(count), 0) == mask.begin() + std::ptrdiff_t(count))
        return nearest; // opaque all over: no pixel to shade
    const auto room = clearance(mask, width, height);
    // A ray leaves the picture after at most width + height steps.
    const std::int64_t steps = std::min<std::int64_t>(length, std::int64_t(width) + height + 2);
    std::atomic<std::int64_t> looked {0};
    parallelRows(height, std::size_t(width) * 64, [&](int y0, int y1) {
        // Counted locally and added once per block of rows, so the threads do not contend for the
        // counter at every step.
        std::int64_t mine = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < width; ++x) {
                if (!mask[std::size_t(y) * std::size_t(width) + std::size_t(x)]) continue;
                const double vx = x - lightX, vy = y - lightY;
                const double d = std::hypot(vx, vy);
                // A pixel right under the light has no direction to march in, and dividing by d
                // would be meaningless. NaN fails this test too.
                if (!(d > 0.001)) continue;
                for (std::int64_t s = 1; s <= steps;) {
                    ++mine;
                    // One step is one pixel's length along the ray, rounded to a pixel: from (10,
                    // 10) with the light at (10, 0), step 3 lands on (10, 13).
                    const double px = std::round(x + double(s) * vx / d);
                    const double py = std::round(y + double(s) * vy / d);
                    // The rounded ray moves monotonically on each axis: once out, it stays out.
                    if (!(px >= 0 && py >= 0 && px < width && py < height)) break;
                    const std::size_t i = std::size_t(py) * std::size_t(width) + std::size_t(px);
                    // The distance to the nearest outside pixel tells how far the march may jump:
                    // a depth of 5 at step 1 continues at step 5.
                    const std::uint32_t depth = room[i];
                    if (depth == 0) {
                        // Rays from different rows can reach the same pixel, so the minimum is
                        // kept atomically. A failed exchange reloads seen, and the loop ends once
                        // the slot holds a step that is no larger. Relaxed order will do, because
                        // no other data is published through the slot.
                        std::atomic_ref<std::uint32_t> slot(nearest[i]);
                        std::uint32_t seen = slot.load(std::memory_order_relaxed);
                        while ((seen == 0 || seen > std::uint32_t(s))
                            && !slot.compare_exchange_weak(seen, std::uint32_t(s), std::memory_order_relaxed)) { }
                        // The march goes on after a hit, since one ray shades all the outside
                        // pixels along its way.
                        ++s;
                    } else {
                        // Every pixel within depth - 1 of here is shape (or off the
                        // picture); j more steps move the rounded ray at most j + 1
                        // pixels (one spare for rounding), so steps up to s + depth - 2
                        // cannot land outside the shape.
                        s += depth > 1 ? std::int64_t(depth) - 1 : 1;
                    }
                }
            }
        looked.fetch_add(mine, std::memory_order_relaxed);
    });
    if (marched) *marched = looked.load();
    return nearest;
}

// Distance to the nearest pixel outside the shape in thirds of a pixel: 3 for a straight step, 4
// for a diagonal one. Unlike in clearance, the picture's border counts as outside, so a fully
// opaque 5 x 5 picture has 3 at its corners and 9 in the middle. The mask must hold width * height
// entries.
std::vector<std::int32_t> chamferDistance(const std::vector<std::uint8_t>& mask, int width, int height)
{
    // A quarter of the maximum leaves room to add 3 or 4 without overflow.
    constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max() / 4;
    std::vector<std::int32_t> d(std::size_t(width) * std::size_t(height), 0);
    if (width < 1 || height < 1) return d;
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = mask[i] ? big : 0;
    auto get = [&](int x, int y) -> std::int32_t {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return d[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::int32_t& v = d[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            if (v <= 0) continue;
            v = std::min({v, get(x - 1, y) + 3, get(x, y - 1) + 3, get(x - 1, y - 1) + 4, get(x + 1, y - 1) + 4});
        }
    for (int y = height - 1; y >= 0; --y)
        for (int x = width - 1; x >= 0; --x) {
            std::int32_t& v = d[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            if (v < 1) continue;
            v = std::min({v, get(x + 1, y) + 3, get(x, y + 1) + 3, get(x + 1, y + 1) + 4, get(x - 1, y + 1) + 4});
        }
    return d;
}

// Without pixels, lights or any visible pixel, the picture comes back unchanged. src keeps showing
// the input while dst writes to the copy.
PixelBuffer render(const PixelBuffer& image, const std::vector<const LayerEffect*>& lights,
    const std::vector<PixelColor>* palette, double originX, double originY)
{
    const int w = image.width();
    const int h = image.height();
    if (w < 1 || h < 1 || lights.empty()) return image;
    const auto src = image.pixels();
    const std::size_t count = std::size_t(w) * std::size_t(h);
    std::vector<std::uint8_t> mask(count, 0);
    bool any = false;
    for (std::size_t i = 0; i < count; ++i)
        if (src[i * 4 + 3] != 0) mask[i] = 1, any = true;
    if (!any) return image;

    std::vector<ResolvedLight> resolved;
    for (const LayerEffect* e : lights) resolved.push_back(resolve(*e, w, h, originX, originY));

    PixelBuffer out = image;
    std::uint8_t* dst = out.mutablePixels().data();
    PixelRect written;

    // 1. Cast shadows, marching away from each light.
    std::vector<double> strength;
    for (const ResolvedLight& light : resolved) {
        const LayerEffect& e = *light.effect;
        // Directional and diffuse lights may both cast shadows.
        if (!e.dlCastShadow.value_or(false)) continue;
        const std::int64_t length = std::max<std::int64_t>(e.dlShadowLength.value_or(std::max(w, h) / 4), 1);
        const auto nearest = castShadowSteps(mask, w, h, light.ox, light.oy, length);
        // The nearest step gives the strongest shadow: 1 - step / length.
        strength.assign(count, 0.0);
        // With length 8, step 1 gives 0.875 and step 8 gives 0, so the last step leaves no mark.
        for (std::size_t i = 0; i < count; ++i)
            if (nearest[i]) strength[i] = 1.0 - double(nearest[i]) / double(length);
        const PixelColor sc = e.dlShadowColor.value_or(PixelColor {0, 0, 0, 160});
        const BlendMode mode = e.dlShadowBlendMode.value_or(BlendMode::normal);
        for (std::size_t i = 0; i < count; ++i) {
            // Shadows stay off the shape itself, so the later passes still find its source colours
            // in out.
            if (mask[i] || !(strength[i] > 0)) continue;
            // The default alpha of 160 at strength 0.75 gives an alpha of 120.
            const double a = sc.a / 255.0 * strength[i];
            if (a <= 0.003) continue;
            std::uint8_t* p = dst + i * 4;
            BlendRGB c = blendRGBOf(sc);
            // These pixels were transparent in the source, so an alpha above 0 here comes from an
            // earlier light's shadow, and that is what the blend mode mixes with.
            if (mode != BlendMode::normal && p[3] != 0) c = blendColor(mode, c, {double(p[0]), double(p[1]), double(p[2])});
            p[0] = saturatingByte(c.r);
            p[1] = saturatingByte(c.g);
            p[2] = saturatingByte(c.b);
            // Overlapping shadows take the larger alpha instead of adding up, while the later
            // colour replaces the earlier one.
            p[3] = saturatingByte(std::min(std::max(p[3] / 255.0, a) * 255.0, 255.0));
            written.include(int(i % std::size_t(w)), int(i / std::size_t(w)));
        }
    }

    // 2. Directional shading in flat bands.
    std::vector<const ResolvedLight*> directional;
    // These pointers lead into resolved, which must not grow or be moved from here on.
    for (const ResolvedLight& l : resolved)
        if (!isDiffuse(*l.effect)) directional.push_back(&l);
    if (!directional.empty()) {
        // The first directional light sets the bands and the blend mode for all of them; the
        // others contribute only their light values.
        const LayerEffect& first = *directional.front()->effect;
        const std::vector<PixelColor> bands = shadingBands(first, palette);
        const int n = int(bands.size());
        const BlendMode mode = first.effectBlendMode.value_or(BlendMode::normal);

        const auto chamfer = chamferDistance(mask, w, h);
        double largest = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (mask[i]) largest = std::max(largest, chamfer[i] / 3.0);
        // The largest depth is the radius of the dome below. At least 1, so that it can be divided
        // by.
        const double R = std::max(largest, 1.0);
        std::vector<double> height(count, 0.0);
        for (std::size_t i = 0; i < count; ++i) {
            if (!mask[i]) continue;
            const double D = chamfer[i] / 3.0;
            // Raises the flat shape into a dome with a circular profile: with R = 5, a depth of 2
            // gives q = 3 and a height of 4, and a depth of 5 gives the full 5.
            const double q = R - std::min(R, D);
            height[i] = std::sqrt(R * R - q * q);
        }
        auto hAt = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= w || y >= h) return 0.0;
            return height[std::size_t(y) * std::size_t(w) + std::size_t(x)];
        };
        struct Span {
            double nearest = std::numeric_limits<double>::infinity();
            double farthest = -std::numeric_limits<double>::infinity();
        };
        // The distance range over the whole shape has to be known before a single pixel can be
        // shaded, hence a pass of its own.
        std::vector<Span> spans(directional.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!mask[std::size_t(y) * std::size_t(w) + std::size_t(x)]) continue;
                for (std::size_t j = 0; j < directional.size(); ++j) {
                    const double d = std::hypot(directional[j]->ox - x, directional[j]->oy - y);
                    spans[j].nearest = std::min(spans[j].nearest, d);
                    spans[j].farthest = std::max(spans[j].farthest, d);
                }
            }
        std::mutex lock;
        // Blocks write separate rows of dst, so only the shared rectangle needs the lock, taken
        // once per block.
        parallelRows(h, std::size_t(w) * (8 + 8 * directional.size()), [&](int y0, int y1) {
            PixelRect mine;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
                    if (!mask[i]) continue;
                    // The slope comes from the neighbours on both sides, and the surface normal is
                    // (-gx, -gy, 1) / m. The 1 under the root keeps m at 1 or more, so flat areas
                    // do not divide by zero.
                    const double gx = (hAt(x + 1, y) - hAt(x - 1, y)) * 0.5;
                    const double gy = (hAt(x, y + 1) - hAt(x, y - 1)) * 0.5;
                    const double m = std::sqrt(gx * gx + gy * gy + 1.0);
                    const double nx = -gx / m, ny = -gy / m;
                    double value = 0.0;
                    for (std::size_t j = 0; j < directional.size(); ++j) {
                        const ResolvedLight& l = *directional[j];
                        double lx = l.ox - x, ly = l.oy - y;
                        const double dist = std::hypot(lx, ly);
                        if (dist > 0.001) lx /= dist, ly /= dist;
                        const double ndl = nx * lx + ny * ly;
                        const double lit = std::max(ndl, 0.0), back = std::max(-ndl, 0.0);
                        // 1 at the shape pixel nearest to this light and 0 at the farthest. The
                        // lower bound of 1 covers shapes whose pixels are all about equally far
                        // away.
                        const double near =
                            1.0 - (dist - spans[j].nearest) / std::max(spans[j].farthest - spans[j].nearest, 1.0);
                        const double k = intensityOf(*l.effect);
                        // At intensity 0.6 the first factor is 0.76. On the top of the dome, at
                        // the nearest pixel and with no slope, the sum is 0.45 + 0.18 + 0.075 =
                        // 0.705, so v is about 0.536; of five bands that picks index 2.
                        double v = (0.6 * k + 0.4) * (0.45 * near + 0.18 + 0.35 * lit - 0.3 * back + 0.15 * (height[i] / R - 0.5));
                        v = std::clamp(v, 0.0, 1.0);
                        // The strongest light decides; lights do not add up.
                        value = std::max(value, v);
                    }
                    // A value of exactly 1 would give n, one past the last band.
                    const int band = std::clamp(int(value * n), 0, n - 1);
                    BlendRGB c = blendRGBOf(bands[std::size_t(band)]);
                    const std::uint8_t* in = src.data() + i * 4;
                    // Blends with the source colour and leaves alpha as it is.
                    if (mode != BlendMode::normal) c = blendColor(mode, c, {double(in[0]), double(in[1]), double(in[2])});
                    std::uint8_t* p = dst + i * 4;
                    p[0] = saturatingByte(c.r);
                    p[1] = saturatingByte(c.g);
                    p[2] = saturatingByte(c.b);
                    mine.include(x, y);
                }
            std::lock_guard<std::mutex> guard(lock);
            written.unite(mine);
        });
    }

    // 3. Diffuse glows over the shaded colours.
    for (const ResolvedLight& light : resolved) {
        const LayerEffect& e = *light.effect;
        if (!isDiffuse(e)) continue;
        const PixelColor glow = e.dlColor.value_or(PixelColor {255, 244, 214, 180});
        const BlendMode mode = e.effectBlendMode.value_or(BlendMode::normal);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
                if (!mask[i]) continue;
                // Falls in a straight line from 1 at the light to 0 at its reach, and is negative
                // beyond.
                const double f = 1.0 - std::hypot(x - light.ox, y - light.oy) / light.reach;
                const double s = f < 0 ? 0.0 : glow.a / 255.0 * f;
                if (!(s > 0.01)) continue;
                std::uint8_t* p = dst + i * 4;
                BlendRGB c = blendRGBOf(glow);
                // Reads the current output, so several glows build up on one another in the order
                // of the lights.
                if (mode != BlendMode::normal) c = blendColor(mode, c, {double(p[0]), double(p[1]), double(p[2])});
                // Moves the channel towards the glow by the fraction s: alpha 180 at half the
                // reach gives about 0.353, which takes 100 with a glow of 255 to about 154.7.
                p[0] = saturatingByte(s * (c.r - p[0]) + p[0]);
                p[1] = saturatingByte(s * (c.g - p[1]) + p[1]);
                p[2] = saturatingByte(s * (c.b - p[2]) + p[2]);
                written.include(x, y);
            }
    }
    // The three passes wrote through a raw pointer; the rectangle around all the pixels they
    // touched is reported here once.
    markRectDirty(out, written);
    return out;
}

} // namespace ferno::DynamicLight
