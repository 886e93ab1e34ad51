/*
 * Places the handles of a dynamic light, tests a press against them and writes a drag back into
 * the effect. dynamicLightHandleGeometry resolves the effect's optional settings into plain
 * numbers, and hit testing, dragging and the label take that result. A drag measures from the
 * geometry passed to it, so it works with the origin and crosshair from before the change.
 */
#include "canvas/overlays/DynamicLightHandles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace ferno {

namespace {

// Whole pixels from document values; a value beyond any canvas stays finite.
double truncated(double v)
{
    // clamp would pass a NaN through, so non-finite values become 0 first. The bound keeps later
    // casts to 64-bit integers defined.
    if (!std::isfinite(v)) return 0;
    return std::trunc(std::clamp(v, -1e15, 1e15));
}

// Halves away from zero, then within 1...100.
int magnitudeFromDistance(double d)
{
    // A distance that is not finite counts as the longest one; the test has to come before the
    // cast to int.
    if (!std::isfinite(d)) return 100;
    return int(std::clamp(std::round(d), 1.0, 100.0));
}

std::string withNumber(std::string prefix, long long value, std::string_view suffix = {})
{
    // A 64-bit value needs at most 19 digits and a sign, so to_chars cannot run out of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    prefix.append(digits, end);
    prefix.append(suffix);
    return prefix;
}

} // namespace

Point dynamicLightAnchor(bool diffuse, const LayerEffect& e, double defaultX, double defaultY)
{
    // Takes the first value that is set, for x and y separately. In diffuse mode with only an
    // anchor x of 5, the light stands at 5 and the default y.
    const auto pick = [](const std::optional<std::int64_t>& first, const std::optional<std::int64_t>& second,
                          double fallback) {
        if (first) return double(*first);
        if (second) return double(*second);
        return truncated(fallback);
    };
    if (diffuse) return {pick(e.dlOriginX, e.dlAnchorX, defaultX), pick(e.dlOriginY, e.dlAnchorY, defaultY)};
    return {pick(e.dlAnchorX, std::nullopt, defaultX), pick(e.dlAnchorY, std::nullopt, defaultY)};
}

DynamicLightHandleGeometry dynamicLightHandleGeometry(const LayerEffect& e, const Artwork& art, int layerIndex)
{
    DynamicLightHandleGeometry g;
    g.diffuse = e.resolvedDlMode() == "diffuse";
    const ArtworkLayer& layer = art.layers[std::size_t(layerIndex)];
    const Point cel = art.activeCelPosition(layerIndex);
    // Whole-number halving keeps the default on a whole pixel: a layer 15 wide has its centre 7
    // pixels from the cel's left edge.
    const double cx = truncated(cel.x) + double(layer.width / 2);
    const double cy = truncated(cel.y) + double(layer.height / 2);
    g.origin = dynamicLightAnchor(g.diffuse, e, cx, cy);
    g.magnitude = e.dlMagnitude ? int(std::clamp<std::int64_t>(*e.dlMagnitude, 1, 100)) : 32;
    const double m = g.magnitude;
    // The default is 135 degrees, the same angle a drag fills in. As y grows downward, it points
    // down and to the left.
    g.angleRadians = e.dlAngle && std::isfinite(*e.dlAngle) ? *e.dlAngle * std::numbers::pi / 180
                                                            : 3 * std::numbers::pi / 4;
    if (g.diffuse) {
        g.coneTip = g.intensityDot = g.crosshair = g.origin;
        g.ringAnchor = {g.origin.x + m, g.origin.y};
        g.ringRadius = m;
        return g;
    }
    const double c = std::cos(g.angleRadians), s = std::sin(g.angleRadians);
    g.coneTip = {g.origin.x + 8 * c, g.origin.y + 8 * s};
    g.crosshair = {g.origin.x + m * c, g.origin.y + m * s};
    double t = 0.6;
    if (e.dlIntensity) {
        const double v = *e.dlIntensity;
        // NaN counts as full intensity, and the floor of 0.05 keeps the dot from falling onto the
        // origin. Intensity 0.5 with magnitude 40 puts the dot 20 pixels out.
        t = (std::isnan(v) || v >= 1.0) ? 1.0 : std::max(v, 0.05);
    }
    g.intensityDot = {g.origin.x + t * (g.crosshair.x - g.origin.x), g.origin.y + t * (g.crosshair.y - g.origin.y)};
    g.ringAnchor = g.origin;
    g.ringRadius = 0;
    return g;
}

std::optional<DynamicLightHandleDragTarget> hitDynamicLightHandle(
    const DynamicLightHandleGeometry& g, const Rect& r, double zoom, Point p)
{
    // Half a pixel is added because a handle sits at the centre of its pixel: pixel 10 at zoom 4
    // is 42 points from the canvas edge.
    const auto view = [&](Point c) { return Point {r.minX() + zoom * (c.x + 0.5), r.minY() + zoom * (c.y + 0.5)}; };
    const auto distance = [&](Point c) {
        const Point v = view(c);
        return std::hypot(p.x - v.x, p.y - v.y);
    };
    using T = DynamicLightHandleDragTarget;
    if (!g.diffuse) {
        // The dots go before the origin, whose wider reach would otherwise swallow them: a dot 12
        // points away from it still lies within the origin's 14.
        if (distance(g.intensityDot) <= dynamicLightDotReach) return T::intensityDot;
        if (distance(g.crosshair) <= dynamicLightDotReach) return T::crosshair;
    } else {
        if (distance(g.ringAnchor) <= dynamicLightDotReach) return T::ring;
        // Measures to the ring's outline, not its disc. Radius 32 at zoom 2 puts the outline 64
        // points out, so presses from 58 to 70 points away grab it.
        if (std::abs(distance(g.origin) - zoom * g.ringRadius) <= dynamicLightRingBand) return T::ring;
    }
    if (distance(g.origin) <= dynamicLightOriginReach) return T::origin;
    return std::nullopt;
}

std::optional<LayerEffect> effectOnCanvas(const Artwork& art, int layerIndex, const Uuid& effectID)
{
    if (layerIndex < 0 || layerIndex >= int(art.layers.size())) return std::nullopt;
    if (art.activeFrameIndex < 0 || art.activeFrameIndex >= int(art.frames.size())) return std::nullopt;
    for (const LayerEffect& e : art.effectiveEffects(layerIndex, art.activeFrameIndex))
        if (e.id == effectID) return e;
    return std::nullopt;
}

void dragDynamicLightHandle(LayerEffect& e, const DynamicLightHandleGeometry& before,
    DynamicLightHandleDragTarget target, double cx, double cy, int w, int h)
{
    const Point o = before.origin;
    // Missing positions are taken from where the handle stood, so filling them in does not move
    // the light.
    if (!e.dlAnchorX) {
        e.dlAnchorX = std::int64_t(o.x);
        e.dlAnchorY = std::int64_t(o.y);
    }
    if (!e.dlOriginX) {
        e.dlOriginX = std::int64_t(o.x);
        e.dlOriginY = std::int64_t(o.y);
    }
    // These match the defaults of dynamicLightHandleGeometry. Intensity is not filled in; it stays
    // absent until its own dot is dragged.
    if (!e.dlAngle) e.dlAngle = 135.0;
    if (!e.dlMagnitude) e.dlMagnitude = 32;
    if (!e.dlFalloff) e.dlFalloff = 1.4;

    // With a position that is not finite, the values filled in above stay but no handle moves.
    if (!std::isfinite(cx) || !std::isfinite(cy)) return;
    using T = DynamicLightHandleDragTarget;
    switch (target) {
    case T::origin: {
        // Bounded before the cast: on a canvas 64 wide, 200.7 becomes 128 and -80 becomes -64.
        // Anchor and origin get the same value, so the light stands in one place in either mode.
        const auto X = std::int64_t(std::max(std::min(std::floor(cx), 2.0 * w), -double(w)));
        const auto Y = std::int64_t(std::max(std::min(std::floor(cy), 2.0 * h), -double(h)));
        e.dlAnchorX = e.dlOriginX = X;
        e.dlAnchorY = e.dlOriginY = Y;
        break;
    }
    case T::intensityDot: {
        const double vx = before.crosshair.x - o.x, vy = before.crosshair.y - o.y;
        const double L = vx * vx + vy * vy;
        // Projects the pointer onto the line from origin to crosshair, so sideways movement has no
        // effect. With the crosshair 40 pixels to the right, a pointer 30 right and 10 down gives
        // 30 * 40 / 1600 = 0.75. The length test keeps the division away from zero.
        if (L > 0.001) e.dlIntensity = std::max(std::min(((cx - o.x) * vx + (cy - o.y) * vy) / L, 1.0), 0.05);
        break;
    }
    case T::crosshair: {
        const int m = magnitudeFromDistance(std::hypot(cx - o.x, cy - o.y));
        double a = std::atan2(cy - o.y, cx - o.x) * 180 / std::numbers::pi;
        // atan2 gives -180 to 180, and the negative half is moved up by a full turn. A tiny
        // negative angle can round to exactly 360 in that sum, which the next line turns into 0.
        if (a < 0) a += 360;
        if (a >= 360) a = 0;
        e.dlAngle = a;
        e.dlMagnitude = m;
        break;
    }
    case T::ring:
        e.dlMagnitude = magnitudeFromDistance(std::hypot(cx - o.x, cy - o.y));
        break;
    }
}

std::string dynamicLightValueLabel(
    const LayerEffect& e, const DynamicLightHandleGeometry& g, DynamicLightHandleDragTarget target)
{
    if (target == DynamicLightHandleDragTarget::intensityDot) {
        // The clamp keeps llround within its range. The percentage comes from the effect, while
        // the magnitude below comes from the geometry, already limited to 1...100.
        const double v = e.dlIntensity.value_or(0.6) * 100;
        const long long percent = std::isfinite(v) ? std::llround(std::clamp(v, -1e15, 1e15)) : 0;
        return withNumber("I: ", percent, "%");
    }
    return withNumber("M: ", g.magnitude);
}

} // namespace ferno
