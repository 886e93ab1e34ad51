/*
 * Places the two ends of a gradient line, tests a press against them and moves one end in a drag.
 * Hit testing gets its positions from gradientHandlePoints, while a drag works on the effect alone
 * and computes the default line itself, rounded because stored ends are whole pixels.
 */
#include "canvas/overlays/GradientHandles.h"

#include <cmath>
#include <numbers>

namespace ferno {

std::optional<GradientHandlePoints> gradientHandlePoints(const Artwork& art, int layerIndex, const Uuid& effectID)
{
    if (layerIndex < 0 || layerIndex >= static_cast<int>(art.layers.size())) return std::nullopt;
    if (art.activeFrameIndex < 0 || art.activeFrameIndex >= static_cast<int>(art.frames.size())) return std::nullopt;
    for (const LayerEffect& e : art.effectiveEffects(layerIndex, art.activeFrameIndex)) {
        if (e.id != effectID) continue;
        if (e.gradientStartX && e.gradientStartY && e.gradientEndX && e.gradientEndY)
            return GradientHandlePoints {{double(*e.gradientStartX), double(*e.gradientStartY)},
                {double(*e.gradientEndX), double(*e.gradientEndY)}};
        const double W = art.width;
        const double H = art.height;
        const double a = e.gradientAngle.value_or(0) * std::numbers::pi / 180;
        // Half the diagonal lies on each side of the centre, so ends can fall outside the canvas:
        // 30 by 40 at angle 0 gives r = 25 and a line from (-10, 20) to (40, 20).
        const double r = std::sqrt(W * W + H * H) / 2;
        return GradientHandlePoints {
            {W / 2 - r * std::cos(a), H / 2 - r * std::sin(a)}, {W / 2 + r * std::cos(a), H / 2 + r * std::sin(a)}};
    }
    return std::nullopt;
}

std::optional<GradientHandleDragTarget> hitGradientHandle(
    const Artwork& art, int layerIndex, const Uuid& effectID, const Rect& r, double zoom, Point p)
{
    const std::optional<GradientHandlePoints> ends = gradientHandlePoints(art, layerIndex, effectID);
    if (!ends) return std::nullopt;
    // Handles sit at the centre of their pixel.
    const auto reaches = [&](Point c) {
        const Point v {r.minX() + (c.x + 0.5) * zoom, r.minY() + (c.y + 0.5) * zoom};
        return std::hypot(p.x - v.x, p.y - v.y) <= gradientHandleReach;
    };
    if (reaches(ends->start)) return GradientHandleDragTarget::start;
    if (reaches(ends->end)) return GradientHandleDragTarget::end;
    return std::nullopt;
}

void dragGradientHandle(
    LayerEffect& e, GradientHandleDragTarget target, std::int64_t x, std::int64_t y, int W, int H)
{
    // All four coordinates are written before one end moves. With only the dragged end stored,
    // gradientHandlePoints would ignore it and go back to the angle.
    if (!e.gradientStartX || !e.gradientStartY || !e.gradientEndX || !e.gradientEndY) {
        const double a = e.gradientAngle.value_or(0) * std::numbers::pi / 180;
        // Widened to double before multiplying, so the squares of a large canvas cannot overflow
        // int.
        const double r = std::sqrt(double(W) * W + double(H) * H) / 2;
        const double cx = W / 2.0, cy = H / 2.0;
        e.gradientStartX = std::int64_t(std::round(cx - r * std::cos(a)));
        e.gradientStartY = std::int64_t(std::round(cy - r * std::sin(a)));
        e.gradientEndX = std::int64_t(std::round(cx + r * std::cos(a)));
        e.gradientEndY = std::int64_t(std::round(cy + r * std::sin(a)));
    }
    // The position is stored as given, without limits, so an end can be dragged off the canvas.
    // The other end keeps its place.
    if (target == GradientHandleDragTarget::start) {
        e.gradientStartX = x;
        e.gradientStartY = y;
    } else {
        e.gradientEndX = x;
        e.gradientEndY = y;
    }
}

} // namespace ferno
