/*
 * Checks the on-canvas handles of dynamic light and gradient effects, from where they sit to what
 * a drag stores, against fixed numbers. A light test builds an effect with its parameters absent,
 * derives a geometry from effect and artwork, and hands that geometry to the hit test, the drag or
 * the label. A drag writes to the effect and not to the geometry, so a fresh geometry is computed
 * before a second drag on the same effect. The gradient tests pass the effect or the artwork
 * directly. Angles turn from +x towards +y, in radians in the geometry and in degrees in the
 * effect.
 */
#include "canvas/overlays/DynamicLightHandles.h"
#include "canvas/overlays/GradientHandles.h"
#include "model/Artwork.h"
#include "model/Trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ferno::testing {
namespace {

// With no mode set the light counts as directional, so tests that need a diffuse one set dlMode
// themselves.
LayerEffect bareLight()
{
    LayerEffect e; // every parameter absent
    e.type = LayerEffectType::dynamicLight;
    return e;
}

// A 64 × 32 artwork whose only layer has its cel at the origin.
Artwork canvas64x32()
{
    return Artwork::make(64, 32);
}

TEST(DynamicLightHandleGeometry, DefaultsSitAtTheCelCentreAlongOneThirtyFiveDegrees)
{
    const Artwork art = canvas64x32();
    const DynamicLightHandleGeometry g = dynamicLightHandleGeometry(bareLight(), art, 0);
    EXPECT_FALSE(g.diffuse);
    EXPECT_EQ(g.origin, (Point {32, 16}));
    EXPECT_EQ(g.magnitude, 32);
    EXPECT_DOUBLE_EQ(g.angleRadians, 3 * std::numbers::pi / 4);
    // 32 units along 135 degrees from (32, 16): cos and sin give -22.63 and +22.63, hence (9.37,
    // 38.63). The cone tip lies on the same line, 8 units out.
    EXPECT_NEAR(g.crosshair.x, 9.37, 0.01);
    EXPECT_NEAR(g.crosshair.y, 38.63, 0.01);
    EXPECT_NEAR(g.coneTip.x, 26.34, 0.01);
    EXPECT_NEAR(g.coneTip.y, 21.66, 0.01);
    // An absent intensity counts as 0.6, the fraction of the way from origin to crosshair at which
    // the dot sits.
    EXPECT_NEAR(g.intensityDot.x, 32 + 0.6 * (g.crosshair.x - 32), 1e-9);
    EXPECT_EQ(g.ringRadius, 0);

    LayerEffect diffuse = bareLight();
    diffuse.dlMode = "diffuse";
    const DynamicLightHandleGeometry d = dynamicLightHandleGeometry(diffuse, art, 0);
    EXPECT_TRUE(d.diffuse);
    // A diffuse light has no direction, so the handles of the line collapse onto the origin. The
    // ring takes over, its anchor one magnitude to the right: 32 + 32 = 64.
    EXPECT_EQ(d.crosshair, d.origin);
    EXPECT_EQ(d.intensityDot, d.origin);
    EXPECT_EQ(d.coneTip, d.origin);
    EXPECT_EQ(d.ringAnchor, (Point {64, 16}));
    EXPECT_EQ(d.ringRadius, 32);

    diffuse.dlMode = "Diffuse"; // only the exact word
    EXPECT_FALSE(dynamicLightHandleGeometry(diffuse, art, 0).diffuse);
}

TEST(DynamicLightHandleGeometry, StoredValuesAreHeldToTheirRanges)
{
    const Artwork art = canvas64x32();
    struct Case {
        std::optional<std::int64_t> magnitude;
        int expected;
    };
    // Absent and 0 are different inputs: nullopt takes the default 32, while a stored 0 is raised
    // to the minimum 1.
    for (const Case c : {Case {0, 1}, Case {-5, 1}, Case {250, 100}, Case {std::nullopt, 32}, Case {57, 57}}) {
        LayerEffect e = bareLight();
        e.dlMagnitude = c.magnitude;
        EXPECT_EQ(dynamicLightHandleGeometry(e, art, 0).magnitude, c.expected);
    }
    LayerEffect e = bareLight();
    e.dlAngle = 0;
    e.dlMagnitude = 20;
    e.dlIntensity = 0;
    // The dot keeps at least 5 % of the line, so at intensity 0 it stands at x = 33 rather than on
    // the origin.
    EXPECT_DOUBLE_EQ(dynamicLightHandleGeometry(e, art, 0).intensityDot.x, 32 + 0.05 * 20);
    e.dlIntensity = 1.7;
    const DynamicLightHandleGeometry full = dynamicLightHandleGeometry(e, art, 0);
    EXPECT_EQ(full.intensityDot, full.crosshair);
}

TEST(DynamicLightHandleGeometry, PositionFallsBackPerCoordinate)
{
    // The default position: the cel's truncated position plus half the layer.
    Artwork art = Artwork::make(10, 10);
    Trace cel;
    // Truncation goes towards zero: (3.9, -2.5) becomes (3, -2), and half of 10 added gives (8,
    // 3). Rounding down would give y = 2.
    cel.position = {3.9, -2.5};
    art.frames[0].traces[art.layers[0].id] = cel;
    EXPECT_EQ(dynamicLightHandleGeometry(bareLight(), art, 0).origin, (Point {8, 3}));

    LayerEffect diffuse = bareLight();
    diffuse.dlMode = "diffuse";
    diffuse.dlAnchorX = 4;
    diffuse.dlAnchorY = 6;
    EXPECT_EQ(dynamicLightHandleGeometry(diffuse, art, 0).origin, (Point {4, 6}));
    // With only the x origin stored, x comes from dlOriginX and y still from dlAnchorY.
    diffuse.dlOriginX = 1;
    EXPECT_EQ(dynamicLightHandleGeometry(diffuse, art, 0).origin, (Point {1, 6}));
    // A directional light stands at its anchor only.
    LayerEffect directional = diffuse;
    directional.dlMode.reset();
    EXPECT_EQ(dynamicLightHandleGeometry(directional, art, 0).origin, (Point {4, 6}));

    EXPECT_EQ(dynamicLightAnchor(true, bareLight(), 12.7, 5.2), (Point {12, 5}));
    EXPECT_EQ(dynamicLightAnchor(false, bareLight(), -3.9, 5.2), (Point {-3, 5}));
}

TEST(DynamicLightHandleHitTest, TolerancesAreViewPointsWhateverTheZoom)
{
    const Artwork art = canvas64x32();
    // The 64 × 32 canvas drawn at zoom 4.
    const Rect r {{0, 0}, {256, 128}};
    LayerEffect e = bareLight();
    e.dlMode = "diffuse";
    e.dlMagnitude = 20;
    const DynamicLightHandleGeometry g = dynamicLightHandleGeometry(e, art, 0);
    // The centre of origin pixel (32, 16) in view points, which is (130, 66). The half pixel
    // matters, as the distances below are measured from there.
    const Point o {4 * 32.5, 4 * 16.5};
    using T = DynamicLightHandleDragTarget;
    // The ring's radius is 20 * 4 = 80 view points, so 83 is 3 off the line and hits, while 87 is
    // 7 off and misses.
    EXPECT_EQ(hitDynamicLightHandle(g, r, 4, {o.x, o.y - 83}), T::ring);
    EXPECT_EQ(hitDynamicLightHandle(g, r, 4, {o.x, o.y - 87}), std::nullopt);
    // The anchor reaches further than the ring's line: 10 points off still hits here, where 7
    // missed above.
    EXPECT_EQ(hitDynamicLightHandle(g, r, 4, {o.x + 80 + 10, o.y}), T::ring); // exactly 10 from the anchor
    EXPECT_EQ(hitDynamicLightHandle(g, r, 4, {o.x + 14, o.y}), T::origin);

    e.dlMode.reset();
    e.dlAngle = 0;
    const DynamicLightHandleGeometry d = dynamicLightHandleGeometry(e, art, 0);
    EXPECT_EQ(hitDynamicLightHandle(d, r, 4, {o.x, o.y + 12}), T::origin);
    // At the default intensity the dot is 0.6 * 20 = 12 canvas units out, 48 view points.
    EXPECT_EQ(hitDynamicLightHandle(d, r, 4, {o.x + 4 * 12, o.y}), T::intensityDot);
    EXPECT_EQ(hitDynamicLightHandle(d, r, 4, {o.x + 4 * 20 + 3, o.y}), T::crosshair);
    e.dlIntensity = 1.0; // dot on the crosshair: the dot wins
    EXPECT_EQ(hitDynamicLightHandle(dynamicLightHandleGeometry(e, art, 0), r, 4, {o.x + 80, o.y}), T::intensityDot);
}

TEST(DynamicLightHandleDrag, TheOriginCompletesTheLightAndStaysNearTheCanvas)
{
    const Artwork art = canvas64x32();
    LayerEffect e = bareLight();
    const auto g = dynamicLightHandleGeometry(e, art, 0);
    // The position is stored as whole numbers in both the anchor and the origin fields. Angle,
    // magnitude and falloff get their defaults written out, but an absent intensity stays absent.
    dragDynamicLightHandle(e, g, DynamicLightHandleDragTarget::origin, 10.4, 5.9, 64, 32);
    EXPECT_EQ(e.dlAnchorX, 10);
    EXPECT_EQ(e.dlOriginX, 10);
    EXPECT_EQ(e.dlAnchorY, 5);
    EXPECT_EQ(e.dlOriginY, 5);
    EXPECT_EQ(e.dlAngle, 135.0);
    EXPECT_EQ(e.dlMagnitude, 32);
    EXPECT_EQ(e.dlFalloff, 1.4);
    EXPECT_FALSE(e.dlIntensity);

    // The origin may lie up to one canvas width outside on either side, so x is held to -64..128;
    // y stops at 32 + 32 = 64.
    dragDynamicLightHandle(e, dynamicLightHandleGeometry(e, art, 0), DynamicLightHandleDragTarget::origin, -500, 900, 64, 32);
    EXPECT_EQ(e.dlOriginX, -64);
    EXPECT_EQ(e.dlOriginY, 64);
    // Converting 1e300 to an integer is undefined in C++, so the limit must be applied while the
    // value is still a double.
    dragDynamicLightHandle(e, dynamicLightHandleGeometry(e, art, 0), DynamicLightHandleDragTarget::origin, 1e300, 0, 64, 32);
    EXPECT_EQ(e.dlOriginX, 128);
}

TEST(DynamicLightHandleDrag, CrosshairRingAndDotFollowTheUnroundedPointer)
{
    const Artwork art = canvas64x32();
    using T = DynamicLightHandleDragTarget;
    // Offsets are from the origin (32, 16); a null angle means the angle is not checked.
    struct Case {
        T target;
        double dx, dy;
        std::optional<double> angle;
        std::optional<std::int64_t> magnitude;
    };
    // Straight towards -y is 270, not -90. A pointer on the origin itself has no direction and
    // gives angle 0 with the minimum magnitude 1. The ring rounds the distance to the nearest
    // whole number, so 7.5 becomes 8.
    const Case cases[] = {
        {T::crosshair, 0, -20, 270.0, 20},
        {T::crosshair, 250, 0, 0.0, 100},
        {T::crosshair, 0, 0, 0.0, 1},
        {T::ring, 7.5, 0, std::nullopt, 8},
        {T::ring, 7.4, 0, std::nullopt, 7},
    };
    for (const Case& c : cases) {
        LayerEffect e = bareLight();
        dragDynamicLightHandle(e, dynamicLightHandleGeometry(e, art, 0), c.target, 32 + c.dx, 16 + c.dy, 64, 32);
        if (c.angle) {
            EXPECT_DOUBLE_EQ(*e.dlAngle, *c.angle) << c.dx << "," << c.dy;
        }
        EXPECT_EQ(e.dlMagnitude, c.magnitude) << c.dx << "," << c.dy;
    }
    // The dot along a line to the right, 20 long.
    for (const auto& [x, t] : {std::pair {32.0 + 40, 1.0}, {32.0 - 10, 0.05}, {32.0 + 10, 0.5}}) {
        LayerEffect e = bareLight();
        e.dlAngle = 0;
        e.dlMagnitude = 20;
        // The intensity is the pointer's share of the line, held to 0.05..1: x = 72 gives 40 / 20
        // = 2, cut to 1, and x = 22 gives -0.5, raised to 0.05.
        dragDynamicLightHandle(e, dynamicLightHandleGeometry(e, art, 0), T::intensityDot, x, 16, 64, 32);
        EXPECT_DOUBLE_EQ(e.dlIntensity.value_or(-1), t) << x;
    }
    // A diffuse light has no line: only the defaults are written.
    LayerEffect diffuse = bareLight();
    diffuse.dlMode = "diffuse";
    dragDynamicLightHandle(diffuse, dynamicLightHandleGeometry(diffuse, art, 0), T::intensityDot, 40, 16, 64, 32);
    EXPECT_FALSE(diffuse.dlIntensity);
    EXPECT_EQ(diffuse.dlMagnitude, 32);
}

TEST(DynamicLightHandleLabel, ShowsPercentOrMagnitude)
{
    const Artwork art = canvas64x32();
    LayerEffect e = bareLight();
    const auto g = dynamicLightHandleGeometry(e, art, 0);
    EXPECT_EQ(dynamicLightValueLabel(e, g, DynamicLightHandleDragTarget::intensityDot), "I: 60%");
    EXPECT_EQ(dynamicLightValueLabel(e, g, DynamicLightHandleDragTarget::crosshair), "M: 32");
    e.dlIntensity = 0.125;
    // The geometry g was computed before this intensity was set, so the percentage comes from the
    // effect. 12.5 rounds up to 13.
    EXPECT_EQ(dynamicLightValueLabel(e, g, DynamicLightHandleDragTarget::intensityDot), "I: 13%");
}

TEST(GradientHandleDrag, AnIncompleteLineTakesTheRoundedDefaultFirst)
{
    LayerEffect e;
    e.type = LayerEffectType::gradient;
    // The default line runs through the centre (32, 16) and is as long as the diagonal, 71.55. Its
    // start is x = 32 - 35.78 = -3.78, stored as -4; the dragged end replaces the default one.
    dragGradientHandle(e, GradientHandleDragTarget::end, 50, 7, 64, 32);
    EXPECT_EQ(e.gradientStartX, -4);
    EXPECT_EQ(e.gradientStartY, 16);
    EXPECT_EQ(e.gradientEndX, 50);
    EXPECT_EQ(e.gradientEndY, 7);

    LayerEffect upright;
    upright.gradientAngle = 90;
    // The stored 3 is discarded with the rest of the incomplete line, so the end lands at x = 32
    // and y = 16 + 35.78, rounded to 52.
    upright.gradientEndX = 3; // one value alone does not count
    dragGradientHandle(upright, GradientHandleDragTarget::start, 1, 2, 64, 32);
    EXPECT_EQ(upright.gradientStartX, 1);
    EXPECT_EQ(upright.gradientStartY, 2);
    EXPECT_EQ(upright.gradientEndX, 32);
    EXPECT_EQ(upright.gradientEndY, 52);
}

TEST(GradientHandlePoints, TheFallbackLineSpansTheDiagonal)
{
    Artwork art = Artwork::make(30, 10);
    LayerEffect e = LayerEffect::make(LayerEffectType::gradient);
    e.gradientAngle.reset();
    e.gradientStartX = e.gradientStartY = e.gradientEndX = e.gradientEndY = std::nullopt;
    e.isVisible = false; // hidden effects still show their handles
    art.layers[0].effects.push_back(e);
    const auto ends = gradientHandlePoints(art, 0, e.id);
    ASSERT_TRUE(ends);
    // Half the diagonal of 30 × 10 is sqrt(1000) / 2 = 15.81. These points stay unrounded, unlike
    // the ones a drag stores.
    EXPECT_NEAR(ends->start.x, 15 - 15.81, 0.005);
    EXPECT_NEAR(ends->end.x, 15 + 15.81, 0.005);
    EXPECT_DOUBLE_EQ(ends->start.y, 5);
    EXPECT_DOUBLE_EQ(ends->end.y, 5);
}

} // namespace
} // namespace ferno::testing
