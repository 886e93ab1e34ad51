/*
 * Places the symmetry axes and their handle in view points, hit-tests them, and moves the axis
 * position in canvas pixels. Drawing and both hit tests go through symmetryAxesGeometry(), so a
 * press is judged against the position that is drawn. The functions keep no state: those that
 * change a SymmetryState take a copy and return it.
 */
#include "canvas/overlays/SymmetryAxes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ferno {

Point symmetryAxisPoint(const SymmetryState& s, int width, int height)
{
    // Each coordinate falls back to the centre on its own, and 0 is a real position. A width of 8
    // centres at 3.5, a width of 9 at 4.
    return {s.axisX < 0 ? (double(width) - 1) / 2 : s.axisX, s.axisY < 0 ? (double(height) - 1) / 2 : s.axisY};
}

double symmetryHandleRadius(double zoom)
{
    const double q = zoom * 0.125;
    if (q < 1) return 5;
    // Zoom 10 gives q 1.25 and radius 4. As q is at least 1 here, only the lower bound can take
    // effect.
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
    // An equality, not a bit test: horizontal combined with another axis puts the handle above the
    // canvas.
    g.handleCentre = mode == SymmetryMode::horizontal ? Point {r.minX() - 14, A.y} : Point {A.x, r.minY() - 14};
    // The axis point and handle are already filled in, so callers that need an active symmetry
    // must check for it themselves, as the hit tests do.
    if (!s.isActive()) return g;
    if (mode & SymmetryMode::vertical) g.axes.push_back({{A.x, r.minY()}, {A.x, r.maxY()}});
    if (mode & SymmetryMode::horizontal) g.axes.push_back({{r.minX(), A.y}, {r.maxX(), A.y}});
    // Either diagonal bit, or both, gives a single line; its direction comes from diagonalFlipped,
    // not from which bit is set.
    if (mode & (SymmetryMode::diagonal | SymmetryMode::antiDiagonal)) {
        const double L = std::max(r.size.width, r.size.height);
        if (s.diagonalFlipped)
            g.axes.push_back({{A.x - L, A.y + L}, {A.x + L, A.y - L}});
        else
            g.axes.push_back({{A.x - L, A.y - L}, {A.x + L, A.y + L}});
    }
    return g;
}

bool symmetryHasDiagonal(const SymmetryState& s)
{
    return (s.mode.rawValue & (SymmetryMode::diagonal | SymmetryMode::antiDiagonal)) != 0;
}

bool hitSymmetryHandle(const SymmetryState& s, int width, int height, const Rect& r, double zoom, Point p)
{
    if (!s.isActive()) return false;
    const Point c = symmetryAxesGeometry(s, width, height, r, zoom).handleCentre;
    return std::hypot(p.x - c.x, p.y - c.y) <= symmetryHandleReach;
}

bool hitSymmetryAxis(const SymmetryState& s, int width, int height, const Rect& r, double zoom, Point p)
{
    if (!s.isActive()) return false;
    const Point a = symmetryAxesGeometry(s, width, height, r, zoom).axisPoint;
    const std::uint8_t mode = s.mode.rawValue;
    if ((mode & SymmetryMode::vertical) && std::abs(p.x - a.x) < symmetryAxisReach && p.y >= r.minY()
        && p.y <= r.maxY())
        return true;
    if ((mode & SymmetryMode::horizontal) && std::abs(p.y - a.y) < symmetryAxisReach && p.x >= r.minX()
        && p.x <= r.maxX())
        return true;
    if (symmetryHasDiagonal(s)) {
        const double dx = p.x - a.x;
        const double dy = s.diagonalFlipped ? p.y - a.y : a.y - p.y;
        // Distance at right angles to the diagonal; the sign of dy above selects which diagonal. A
        // point 10 to the right of the axis point is 7.07 away and hits, one 12 to the right is
        // 8.49 away and misses.
        return std::abs(dx + dy) / std::sqrt(2.0) < symmetryAxisReach;
    }
    return false;
}

namespace {

constexpr std::array<double, 11> snapFractions {
    0, 1.0 / 8, 1.0 / 4, 1.0 / 3, 3.0 / 8, 1.0 / 2, 5.0 / 8, 2.0 / 3, 3.0 / 4, 7.0 / 8, 1};

// Ties go to the earlier candidate: the rounded value, then the fractions in order.
double snapToFraction(double c, double length, double reach)
{
    // The whole pixel is the one to beat, so a fraction must be strictly nearer. With length 100,
    // 33.3 goes to 33.33 rather than 33, but 12.2 stays at 12 because 12.5 is further off.
    double choice = std::round(c);
    double best = std::abs(c - choice);
    for (double f : snapFractions) {
        const double d = std::abs(c - f * length);
        if (d < std::min(reach, best)) {
            choice = f * length;
            best = d;
        }
    }
    return choice;
}

} // namespace

SymmetryState movedSymmetryAxis(
    SymmetryState s, int width, int height, const Rect& r, double zoom, Point p, bool snap)
{
    if (zoom <= 0) return s;
    const double cx = (p.x - r.minX()) / zoom;
    const double cy = (p.y - r.minY()) / zoom;
    const double W = width;
    const double H = height;
    const bool diagonal = symmetryHasDiagonal(s);
    // Rounding the doubled value gives steps of half a pixel: 3.3 becomes 3.5 and 3.2 becomes 3.
    double x = std::round(2 * cx) / 2;
    double y = std::round(2 * cy) / 2;
    if (snap) {
        // Eight view points in canvas pixels, but at least 2: zoom 1 gives 8, and from zoom 4 on
        // it stays 2.
        const double reach = std::max(8 / zoom, 2.0);
        if (diagonal) {
            x = std::round(cx);
            y = std::round(cy);
            double best = reach;
            for (double f : snapFractions) {
                // One fraction serves both coordinates, which keeps the snapped point on the
                // canvas diagonal; out of reach of them all, the whole pixel chosen above stands.
                const double d = std::hypot(cx - f * W, cy - f * H);
                if (d < best) {
                    x = f * W;
                    y = f * H;
                    best = d;
                }
            }
        } else {
            x = snapToFraction(cx, W, reach);
            y = snapToFraction(cy, H, reach);
        }
    }
    const std::uint8_t mode = s.mode.rawValue;
    // The lower bound matters beyond the canvas edge: a stored negative value would be read as
    // centred. A diagonal moves both coordinates, even without the straight axes in the mode.
    if ((mode & SymmetryMode::vertical) || diagonal) s.axisX = std::max(0.0, std::min(x, W));
    if ((mode & SymmetryMode::horizontal) || diagonal) s.axisY = std::max(0.0, std::min(y, H));
    return s;
}

SymmetryState centeredSymmetry(SymmetryState s)
{
    // Any negative value means centred, so the axes stay in the middle if the canvas size changes.
    s.axisX = -1;
    s.axisY = -1;
    return s;
}

SymmetryState resetSymmetry(SymmetryState s)
{
    s = centeredSymmetry(s);
    s.diagonalFlipped = false;
    return s;
}

SymmetryState flippedDiagonalSymmetry(SymmetryState s)
{
    s.diagonalFlipped = !s.diagonalFlipped;
    return s;
}

} // namespace ferno
