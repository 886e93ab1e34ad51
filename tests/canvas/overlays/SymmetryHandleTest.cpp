#include "canvas/overlays/GradientHandles.h"
#include "canvas/overlays/SymmetryAxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ferno::testing {
namespace {

SymmetryState symmetry(std::uint8_t mode, bool flipped = false, bool enabled = true)
{
    SymmetryState s;
    s.enabled = enabled;
    s.mode.rawValue = mode;
    s.diagonalFlipped = flipped;
    return s;
}

// ---- Hit tests: a 64 x 64 canvas at (10, 20), axes at the centre (31.5) -------

TEST(SymmetryHitTest, HandleAndAxisReachStayTheSameAtEveryZoom)
{
    enum Anchor { axisPoint, topOnAxis, leftOnAxis };
    struct Case {
        std::uint8_t mode;
        bool flipped;
        bool enabled;
        Anchor anchor;
        double dx, dy;
        bool handle, axis;
    };
    const Case cases[] = {
        // Beside the vertical axis, inside the artwork's height: 8 points is out.
        {1, false, true, axisPoint, 7.9, 0, false, true},
        {1, false, true, axisPoint, -7.9, 0, false, true},
        {1, false, true, axisPoint, 8, 0, false, false},
        // On the axis line above the artwork: the axis misses, the handle
        // 14 points above takes presses up to 14 points from its centre.
        {1, false, true, topOnAxis, 0, -1, true, false},
        {1, false, true, topOnAxis, 0, -14, true, false},
        {1, false, true, topOnAxis, 0, -28, true, false},
        {1, false, true, topOnAxis, 0, -28.5, false, false},
        // The horizontal axis alone puts the handle left of the artwork...
        {2, false, true, leftOnAxis, -14, 0, true, false},
        {2, false, true, axisPoint, 0, 7.9, false, true},
        {2, false, true, topOnAxis, 0, -14, false, false},
        // ...both straight axes put it above.
        {3, false, true, leftOnAxis, -14, 0, false, false},
        {3, false, true, topOnAxis, 0, -14, true, false},
        // Diagonals: down-right unless flipped, with no length limit.
        {4, false, true, axisPoint, 10, 10, false, true},
        {4, false, true, axisPoint, 10, -10, false, false},
        {8, true, true, axisPoint, 10, -10, false, true},
        {8, true, true, axisPoint, 10, 10, false, false},
        {4, false, true, axisPoint, 900, 900, false, true},
        // Nothing to hit when symmetry is off or has no axis.
        {1, false, false, axisPoint, 0, 0, false, false},
        {1, false, false, topOnAxis, 0, -14, false, false},
        {0, false, true, topOnAxis, 0, -14, false, false},
    };
    for (const double zoom : {1.0, 4.0, 10.0}) {
        const Rect r {{10, 20}, {64 * zoom, 64 * zoom}};
        const double vx = 10 + 31.5 * zoom;
        const double vy = 20 + 31.5 * zoom;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            const Point base = c.anchor == axisPoint ? Point {vx, vy}
                : c.anchor == topOnAxis        ? Point {vx, r.minY()}
                                               : Point {r.minX(), vy};
            const Point p {base.x + c.dx, base.y + c.dy};
            SCOPED_TRACE("zoom " + std::to_string(zoom) + " case " + std::to_string(i));
            const SymmetryState s = symmetry(c.mode, c.flipped, c.enabled);
            EXPECT_EQ(hitSymmetryHandle(s, 64, 64, r, zoom, p), c.handle);
            EXPECT_EQ(hitSymmetryAxis(s, 64, 64, r, zoom, p), c.axis);
        }
    }
}

TEST(SymmetryHitTest, AnExplicitAxisPositionMovesTheTargets)
{
    SymmetryState s = symmetry(1);
    s.axisX = 5;
    const Rect r {{0, 0}, {320, 320}};
    EXPECT_TRUE(hitSymmetryAxis(s, 32, 32, r, 10, {55, 100}));
    EXPECT_FALSE(hitSymmetryAxis(s, 32, 32, r, 10, {155, 100}));
    EXPECT_TRUE(hitSymmetryHandle(s, 32, 32, r, 10, {50, -14}));
}

// ---- Moving the axes: a 32 x 32 canvas at (10, 20) ------------------------------

TEST(SymmetryAxisMove, PlainMovesLandOnHalfPixelsAndShiftSnapsToFractions)
{
    struct Case {
        std::uint8_t mode;
        double zoom;
        double cx, cy; // pointer in canvas pixels
        bool shift;
        double axisX, axisY; // -1: unchanged
    };
    const Case cases[] = {
        {1, 1, 10.2, 7.3, false, 10.0, -1},
        {1, 1, 10.26, 7.3, false, 10.5, -1},
        {1, 1, 10.6, 7.3, true, 32.0 / 3, -1}, // 32/3 is nearer than 11
        {1, 4, 10.6, 7.3, true, 32.0 / 3, -1}, // reach 2 pixels at zoom 4
        {1, 4, 13.4, 7.3, true, 13, -1}, // no fraction within reach
        {2, 1, 10.2, 5.2, false, -1, 5.0}, // only the horizontal axis moves
        {3, 1, -5, -7, false, 0, 0}, // clamped to the canvas
        {3, 1, 40, 50, false, 32, 32},
        {4, 4, 10.6, 3.2, true, 11, 3}, // far from the diagonal points: whole pixels
        {4, 4, 16.5, 15.8, true, 16, 16}, // the canvas centre on the diagonal
        {8, 1, 10.3, 3.2, false, 10.5, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.cx) + (c.shift ? " shift" : ""));
        const Rect r {{10, 20}, {32 * c.zoom, 32 * c.zoom}};
        const SymmetryState before = symmetry(c.mode);
        const SymmetryState s
            = movedSymmetryAxis(before, 32, 32, r, c.zoom, {10 + c.cx * c.zoom, 20 + c.cy * c.zoom}, c.shift);
        EXPECT_NEAR(s.axisX, c.axisX, 1e-9);
        EXPECT_NEAR(s.axisY, c.axisY, 1e-9);
        EXPECT_EQ(s.mode, before.mode);
        EXPECT_EQ(s.enabled, before.enabled);
    }
}

TEST(SymmetryAxisMove, MenuActionsCentreResetAndFlip)
{
    SymmetryState s = symmetry(4);
    s.axisX = 3;
    s.axisY = 9;
    s = flippedDiagonalSymmetry(s);
    EXPECT_TRUE(s.diagonalFlipped);
    const SymmetryState centred = centeredSymmetry(s);
    EXPECT_EQ(centred.axisX, -1);
    EXPECT_EQ(centred.axisY, -1);
    EXPECT_TRUE(centred.diagonalFlipped);
    const SymmetryState reset = resetSymmetry(s);
    EXPECT_EQ(reset.axisX, -1);
    EXPECT_FALSE(reset.diagonalFlipped);
    EXPECT_EQ(reset.mode, s.mode);
    EXPECT_TRUE(symmetryHasDiagonal(s));
    EXPECT_FALSE(symmetryHasDiagonal(symmetry(3)));
}

// ---- Gradient handles: a 30 x 40 canvas at (10, 20) ----------------------------

struct GradientScene {
    Artwork art = Artwork::make(30, 40);
    LayerEffect effect = LayerEffect::make(LayerEffectType::gradient);
    GradientScene()
    {
        art.addEffect(0, effect);
    }
    void set(const LayerEffect& e)
    {
        art.removeEffect(0, effect.id);
        effect = e;
        art.addEffect(0, effect);
    }
};

TEST(SymmetryOverlayGradientHandles, EndPointsComeFromTheCoordinatesOrTheAngle)
{
    GradientScene g;
    LayerEffect e = g.effect;
    e.gradientStartX = 2;
    e.gradientStartY = 3;
    e.gradientEndX = 20; // only three of four: the angle decides
    g.set(e);
    auto ends = gradientHandlePoints(g.art, 0, e.id);
    ASSERT_TRUE(ends);
    EXPECT_NEAR(ends->start.x, -10, 1e-9);
    EXPECT_NEAR(ends->start.y, 20, 1e-9);
    EXPECT_NEAR(ends->end.x, 40, 1e-9);
    EXPECT_NEAR(ends->end.y, 20, 1e-9);

    e.gradientAngle = 90;
    g.set(e);
    ends = gradientHandlePoints(g.art, 0, e.id);
    ASSERT_TRUE(ends);
    EXPECT_NEAR(ends->start.x, 15, 1e-9);
    EXPECT_NEAR(ends->start.y, -5, 1e-9);
    EXPECT_NEAR(ends->end.y, 45, 1e-9);

    e.gradientEndY = 30;
    g.set(e);
    ends = gradientHandlePoints(g.art, 0, e.id);
    ASSERT_TRUE(ends);
    EXPECT_EQ(ends->start.x, 2);
    EXPECT_EQ(ends->end.y, 30);

    EXPECT_FALSE(gradientHandlePoints(g.art, 1, e.id)); // no such layer
    EXPECT_FALSE(gradientHandlePoints(g.art, -1, e.id));
    EXPECT_FALSE(gradientHandlePoints(g.art, 0, Uuid::random())); // no such effect
    g.art.activeFrameIndex = 5;
    EXPECT_FALSE(gradientHandlePoints(g.art, 0, e.id));
}

TEST(SymmetryOverlayGradientHandles, PressesWithinEightPointsGrabAHandleStartFirst)
{
    GradientScene g;
    LayerEffect e = g.effect;
    e.gradientStartX = 5;
    e.gradientStartY = 5;
    e.gradientEndX = 6;
    e.gradientEndY = 5;
    g.set(e);
    using T = GradientHandleDragTarget;
    struct Case {
        double zoom;
        Point p;
        std::optional<T> hit;
    };
    // Handles at the pixel centres: start (5.5, 5.5), end (6.5, 5.5).
    const Case cases[] = {
        {4, {10 + 22 + 8, 20 + 22}, T::start}, // exactly 8 points: grabbed
        {4, {10 + 26 + 1, 20 + 22}, T::start}, // both in reach: start wins
        {10, {10 + 65 + 8, 20 + 55}, T::end}, // start is 18 points away
        {10, {10 + 65 + 8.1, 20 + 55}, std::nullopt},
        {1, {10 + 5.5, 20 + 5.5 + 7.9}, T::start},
        {1, {10 + 5.5, 20 + 5.5 + 9}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + " " + std::to_string(c.p.x));
        const Rect r {{10, 20}, {30 * c.zoom, 40 * c.zoom}};
        EXPECT_EQ(hitGradientHandle(g.art, 0, e.id, r, c.zoom, c.p), c.hit);
    }
    EXPECT_EQ(hitGradientHandle(g.art, 0, Uuid::random(), {{10, 20}, {120, 160}}, 4, {32, 42}), std::nullopt);
}

} // namespace
} // namespace ferno::testing
