/*
 * Computes the symmetry overlay from the state, the canvas size and the canvas rectangle in view
 * points. The axis point is found in canvas pixels, scaled into the view, and then shared by the
 * handle and the lines.
 */
#include "canvas/SymmetryAxes.h"

#include <algorithm>

namespace ferno {

Point symmetryAxisPoint(const SymmetryState& s, int width, int height)
{
    return {s.axisX < 0 ? (double(width) - 1) / 2 : s.axisX, s.axisY < 0 ? (double(height) - 1) / 2 : s.axisY};
}

double symmetryHandleRadius(double zoom)
{
    // Zoom 10 gives 1.25 and radius 4; zoom 16 gives 2.5, raised to 3.
    const double q = zoom * 0.125;
    if (q < 1) return 5;
    return std::clamp(5 / q, 3.0, 7.0);
}

SymmetryAxesGeometry symmetryAxesGeometry(
    const SymmetryState& s, int width, int height, const Rect& r, double zoom)
{
    SymmetryAxesGeometry g;
    const Point a = symmetryAxisPoint(s, width, height);
    const Point A {r.minX() + zoom * a.x, r.minY() + zoom * a.y};
    g.axisPoint = A;
    g.handleRadius = symmetryHandleRadius(zoom);
    const std::uint8_t mode = s.mode.rawValue;
    // Compares the whole mode, while the lines below test single bits: horizontal combined with
    // another axis puts the handle on top.
    g.handleCentre = mode == SymmetryMode::horizontal ? Point {r.minX() - 14, A.y} : Point {A.x, r.minY() - 14};
    // The axis point and handle are already filled in for inactive symmetry.
    if (!s.isActive()) return g;
    if (mode & SymmetryMode::vertical) g.axes.push_back({{A.x, r.minY()}, {A.x, r.maxY()}});
    if (mode & SymmetryMode::horizontal) g.axes.push_back({{r.minX(), A.y}, {r.maxX(), A.y}});
    // Either bit or both give one line; diagonalFlipped alone picks its direction.
    if (mode & (SymmetryMode::diagonal | SymmetryMode::antiDiagonal)) {
        const double L = std::max(r.size.width, r.size.height);
        if (s.diagonalFlipped)
            g.axes.push_back({{A.x - L, A.y + L}, {A.x + L, A.y - L}});
        else
            g.axes.push_back({{A.x - L, A.y - L}, {A.x + L, A.y + L}});
    }
    return g;
}

} // namespace ferno
