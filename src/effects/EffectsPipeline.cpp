/*
 * Runs a layer's visible effects in list order, each one working on the picture the one before it
 * produced, with neighbouring lights merged into a single render. The origin travels along because
 * gradient points and lights are placed on the canvas while the kernels work in buffer
 * coordinates. A second group of functions estimates how far the effects can paint beyond the
 * picture, limits that to the canvas, and pads the picture by it. Padding has to come before the
 * effects run, since they paint into a buffer of the size they are given.
 */
#include "effects/EffectsPipeline.h"

#include "effects/ColorKernels.h"
#include "effects/DynamicLight.h"
#include "effects/GradientMirror.h"
#include "effects/NeighbourhoodKernels.h"
#include "model/Artwork.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// Stands in for a missing curve and is what the master curve is compared with; built once, on
// first use.
const std::vector<CurvePoint>& identityCurve()
{
    static const std::vector<CurvePoint> curve {{0, 0}, {1, 1}};
    return curve;
}

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// Two points give a gradient along their line; if any of the four coordinates is missing, the
// angle is used instead.
PixelBuffer applyGradient(const LayerEffect& e, const PixelBuffer& image, double originX, double originY)
{
    if (!e.gradientColors || e.gradientColors->size() < 2) return image;
    const auto& colors = *e.gradientColors;
    if (e.gradientStartX && e.gradientStartY && e.gradientEndX && e.gradientEndY) {
        // Only the whole part of the origin is taken off, and it cancels out of dx and dy. Start
        // (10, 10) and end (40, 50) with origin (4.7, 0) give a start of (6, 10), length 50 and
        // direction (0.6, 0.8).
        const double tx = std::trunc(originX), ty = std::trunc(originY);
        const double sx = double(*e.gradientStartX) - tx, sy = double(*e.gradientStartY) - ty;
        const double dx = double(*e.gradientEndX) - tx - sx, dy = double(*e.gradientEndY) - ty - sy;
        const double length = std::sqrt(dx * dx + dy * dy);
        // The negated test turns away NaN as well as coinciding points, which have no direction to
        // divide out below.
        if (!(length > 0.5) || !std::isfinite(length)) return image;
        // A start point far outside the picture behaves as one just past its
        // reach: t is clamped to 0...1 anyway, so keep it in int range.
        constexpr double far = 1 << 30;
        return applyGradientByPoints(image, int(std::clamp(sx, -far, far)), int(std::clamp(sy, -far, far)),
            e.gradientUseDithering.value_or(true), e.gradientDitherPattern.value_or("Bayer 4\u00d74"),
            e.gradientNoiseIntensity.value_or(5), e.gradientSmoothStops.value_or(1), colors, dx / length,
            dy / length, length);
    }
    return applyGradientByAngle(image, colors, finiteOrZero(e.gradientAngle.value_or(0.0)));
}

PixelBuffer applyMirrorEffect(const LayerEffect& e, const PixelBuffer& image, const std::vector<PixelColor>* palette)
{
    // A NaN opacity passes through min and fails the test below, so it leaves the picture
    // unchanged, as 0 does. A NaN fade becomes 0 in the same way.
    const double opacity = std::min(e.mirrorOpacity.value_or(1.0), 1.0);
    if (!(opacity > 0)) return image;
    double fade = e.mirrorFadeLength.value_or(1.0);
    fade = fade > 0 ? std::min(fade, 1.0) : 0.0;
    if (image.width() < 1 || image.height() < 1) return image;
    const PixelRect b = alphaBounds(image, 0);
    if (b.isEmpty()) return image;
    const std::string axis = e.mirrorAxis.value_or("+x");
    const int extent = (axis == "+x" || axis == "-x") ? b.width() : b.height();
    return applyMirror(image, b.minX, b.minY, b.maxX, b.maxY, axis, e.mirrorFadeCurve.value_or("none"), fade, opacity,
        extent, e.mirrorPalettize.value_or(false), palette);
}

PixelBuffer applyOne(const LayerEffect& e, const PixelBuffer& image, const std::vector<PixelColor>* palette,
    double originX, double originY)
{
    const KernelSelection none;
    const BlendMode mode = e.effectBlendMode.value_or(BlendMode::normal);
    switch (e.type) {
    case LayerEffectType::outline:
        return applyOutline(image, e.outlineThickness.value_or(1), e.outlineColor.value_or(PixelColor {0, 0, 0, 255}),
            e.outlineOutsideOnly.value_or(true), e.outlineMatrix.value_or(std::set<std::string> {"N", "S", "E", "W"}),
            mode, none, e.outlineTolerance.value_or(0.0));
    case LayerEffectType::fill:
        return applyFill(image, none, e.fillColor.value_or(PixelColor {0, 0, 0, 255}), mode);
    case LayerEffectType::gradient: return applyGradient(e, image, originX, originY);
    case LayerEffectType::dropShadow:
        return applyDropShadow(image, e.shadowOffsetX.value_or(2), e.shadowOffsetY.value_or(2),
            e.shadowColor.value_or(PixelColor {0, 0, 0, 128}), e.shadowBlur.value_or(0), e.shadowCast.value_or(false),
            mode, none);
    case LayerEffectType::hueSaturation: {
        const double hue = e.hueShift.value_or(0.0), sat = e.saturationScale.value_or(1.0);
        const double bright = e.brightnessShift.value_or(0.0);
        if (hue == 0 && sat == 1 && bright == 0) return image;
        return applyHueSaturation(image, none, hue, sat, bright);
    }
    case LayerEffectType::lightnessContrast: {
        const double l = e.lightnessShift.value_or(0.0), c = e.contrastShift.value_or(0.0);
        if (l == 0 && c == 0) return image;
        return applyLightnessContrast(image, none, l, c);
    }
    case LayerEffectType::colorCurves: {
        PixelBuffer current = image;
        const auto& master = e.curvesMaster ? *e.curvesMaster : identityCurve();
        // The master curve runs first, on all three channels alike, and the channel curves map its
        // result; in the other order the colours could differ.
        if (master != identityCurve()) current = applyColorCurves(current, master, master, master, none);
        return applyColorCurves(current, e.curvesRed ? *e.curvesRed : identityCurve(),
            e.curvesGreen ? *e.curvesGreen : identityCurve(), e.curvesBlue ? *e.curvesBlue : identityCurve(), none);
    }
    case LayerEffectType::blur: {
        const std::int64_t radius = std::max<std::int64_t>(e.blurRadius.value_or(1), 0);
        if (radius == 0) return image;
        // The radius is limited to half the shorter side: 8 on a 40 by 10 picture becomes 5.
        return boxBlur(image, std::min<std::int64_t>(std::min(image.width(), image.height()) / 2, radius));
    }
    case LayerEffectType::indexShift: return image;
    case LayerEffectType::mirror: return applyMirrorEffect(e, image, palette);
    case LayerEffectType::dynamicLight: return DynamicLight::render(image, {&e}, palette, originX, originY);
    }
    return image;
}

} // namespace

PixelBuffer applyLayerEffects(const std::vector<LayerEffect>& effects, const PixelBuffer& image,
    const std::vector<PixelColor>* palette, double originX, double originY)
{
    originX = finiteOrZero(originX);
    originY = finiteOrZero(originY);
    std::vector<const LayerEffect*> kept;
    // Hidden effects go before grouping, so a hidden blur between two lights leaves them in one
    // run, while a visible one splits them into two passes.
    for (const LayerEffect& e : effects)
        if (e.isVisible) kept.push_back(&e);
    PixelBuffer current = image;
    for (std::size_t i = 0; i < kept.size();) {
        if (kept[i]->type == LayerEffectType::dynamicLight) {
            // A run of consecutive lights shades the shape together, in one pass.
            std::vector<const LayerEffect*> run;
            while (i < kept.size() && kept[i]->type == LayerEffectType::dynamicLight) run.push_back(kept[i++]);
            current = DynamicLight::render(current, run, palette, originX, originY);
            continue;
        }
        current = applyOne(*kept[i], current, palette, originX, originY);
        ++i;
    }
    return current;
}

std::int64_t effectReach(const std::vector<LayerEffect>& effects, int width, int height)
{
    // Past this a reach covers any canvas; kept small enough to add up.
    static constexpr std::int64_t far = std::int64_t(1) << 20;
    // The fallback has to match the default applyOne uses, or an effect without a value gets the
    // wrong room. The sign is dropped because a shadow at -5 reaches as far as one at 5.
    const auto reach = [](std::optional<std::int64_t> v, std::int64_t absent) {
        return std::clamp<std::int64_t>(v ? (*v < 0 ? -*v : *v) : absent, 0, far);
    };
    std::int64_t total = 0;
    for (const LayerEffect& e : effects) {
        if (!e.isVisible) continue;
        switch (e.type) {
        case LayerEffectType::outline:
            total += reach(e.outlineThickness, 1);
            break;
        case LayerEffectType::blur:
            total += reach(e.blurRadius, 1);
            break;
        case LayerEffectType::dropShadow:
            // The kernel's own offsets when none are given.
            total += std::max(reach(e.shadowOffsetX, 2), reach(e.shadowOffsetY, 2)) + reach(e.shadowBlur, 0);
            break;
        // The drawn area may already have grown by total on both sides, hence twice the total. On
        // a 32 by 16 picture, an outline of 2 and then a mirror give 2 + 32 + 4 = 38; the other
        // order gives 34.
        case LayerEffectType::mirror:
            // Reflected beside the drawn pixels, at most their extent away.
            total += std::max<std::int64_t>(width, height) + 2 * total;
            break;
        default:
            break;
        }
        // Capped after each effect, because a mirror at least triples the sum and a long stack
        // could otherwise overflow it.
        total = std::min(total, far);
    }
    return total;
}

EffectRoom effectRoom(
    const std::vector<LayerEffect>& effects, int width, int height, IntPoint origin, int canvasWidth, int canvasHeight)
{
    if (width < 1 || height < 1) return {};
    const std::int64_t reach = effectReach(effects, width, height);
    if (reach == 0) return {};
    // Room toward each side as far as the effects reach, up to the canvas's
    // edge: a picture that already covers the canvas there gets none.
    const auto side = [reach](std::int64_t gap) { return int(std::clamp<std::int64_t>(gap, 0, reach)); };
    const std::int64_t right = std::int64_t(origin.x) + width, bottom = std::int64_t(origin.y) + height;
    // With reach 10, a picture 20 wide at x 3 on a canvas 64 wide gets 3 on the left and 10 on the
    // right, where the gap is 41. Where it hangs over an edge the gap is negative and the room 0.
    return {side(origin.x), side(origin.y), side(canvasWidth - right), side(canvasHeight - bottom)};
}

PixelBuffer withRoom(const PixelBuffer& image, const EffectRoom& room)
{
    if (room.isEmpty()) return image;
    // A rectangle starting at negative coordinates makes the crop grow the picture. The old pixel
    // (0, 0) lands at (left, top), so the origin that goes with the result lies that much further
    // back.
    return image.cropped(Rect {Point {-double(room.left), -double(room.top)},
        Size {double(image.width() + room.left + room.right), double(image.height() + room.top + room.bottom)}});
}

// The pointer refers into the artwork and holds only while its palettes stay unchanged. Null means
// no active palette or an index out of range.
const std::vector<PixelColor>* effectPaletteColors(const Artwork& artwork)
{
    if (!artwork.activePaletteIndex) return nullptr;
    const int i = *artwork.activePaletteIndex;
    if (i < 0 || std::size_t(i) >= artwork.palettes.size()) return nullptr;
    return &artwork.palettes[std::size_t(i)].colors;
}

PixelBuffer applyLayerEffects(
    const Artwork& artwork, int layerIndex, int frameIndex, const PixelBuffer& image, Point position)
{
    const auto effects = artwork.resolvedEffects(layerIndex, frameIndex);
    if (effects.empty()) return image;
    return applyLayerEffects(effects, image, effectPaletteColors(artwork), position.x, position.y);
}

} // namespace ferno
