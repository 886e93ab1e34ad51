/*
 * Turns presses and drags in the curve square into edits of one channel's point list in a
 * LayerEffect. An edit takes a cleaned copy of the list from currentPoints, changes it and stores
 * it back whole, so a channel without a list gains one with its first edit. dragIndex carries the
 * picked point from one drag step to the next as a position in the sorted list; until dragEnded
 * clears it, further steps move that point instead of picking or adding one.
 */
#include "panels/effects/CurveEditorModel.h"

#include "effects/ColorKernels.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

std::optional<std::vector<CurvePoint>>& field(LayerEffect& e, CurveChannel c)
{
    switch (c) {
    case CurveChannel::red: return e.curvesRed;
    case CurveChannel::green: return e.curvesGreen;
    case CurveChannel::blue: return e.curvesBlue;
    case CurveChannel::master: break;
    }
    return e.curvesMaster;
}

const std::optional<std::vector<CurvePoint>>& field(const LayerEffect& e, CurveChannel c)
{
    // The const is cast away only to reuse the switch above, which picks a member and writes
    // nothing.
    return field(const_cast<LayerEffect&>(e), c);
}

double unit(double v)
{
    // clamp would let a NaN through, and a NaN x would break the ordering the sort relies on.
    if (std::isnan(v)) return 0;
    return std::clamp(v, 0.0, 1.0);
}

const std::vector<CurvePoint> identity {{0, 0}, {1, 1}};

} // namespace

std::string_view curveChannelLabel(CurveChannel channel)
{
    switch (channel) {
    case CurveChannel::master: return "M";
    case CurveChannel::red: return "R";
    case CurveChannel::green: return "G";
    case CurveChannel::blue: return "B";
    }
    return "";
}

void sortCurvePointsByX(std::vector<CurvePoint>& points)
{
    std::stable_sort(points.begin(), points.end(), [](const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });
}

std::vector<CurvePoint> CurveEditorModel::currentPoints(const LayerEffect& effect) const
{
    const auto& stored = field(effect, channel);
    if (!stored) return identity;
    // A file may hold them in any order and outside 0...1.
    std::vector<CurvePoint> points = *stored;
    for (CurvePoint& p : points) p = {unit(p.x), unit(p.y)};
    sortCurvePointsByX(points);
    return points;
}

std::array<std::uint8_t, 256> CurveEditorModel::curveTable(const LayerEffect& effect) const
{
    std::vector<CurvePoint> points = field(effect, channel).value_or(identity);
    sortCurvePointsByX(points);
    return makeCurveTable(points);
}

void CurveEditorModel::store(LayerEffect& effect, std::vector<CurvePoint> points) const
{
    field(effect, channel) = std::move(points);
}

bool CurveEditorModel::dragChanged(LayerEffect& effect, Point at)
{
    hoverPoint = at;
    // View y runs down and curve y runs up, hence the 1 - y: a press at (55, 55) becomes (0.25,
    // 0.75).
    return handleDrag(effect, unit(at.x / curveGridSize), unit(1 - at.y / curveGridSize));
}

bool CurveEditorModel::handleDrag(LayerEffect& effect, double nx, double ny)
{
    std::vector<CurvePoint> points = currentPoints(effect);
    if (dragIndex) {
        const std::size_t i = *dragIndex, n = points.size();
        if (i >= n) return false;
        // The end points move only vertically.
        if (i == 0 || i == n - 1) {
            points[i].y = ny;
        } else {
            // Staying between its neighbours keeps the point's place in the sorted list, so
            // dragIndex still fits at the next step. Between neighbours at 0.2 and 0.5, x is held
            // to 0.201 to 0.499.
            points[i].x = std::max(points[i - 1].x + curveNeighbourGap, std::min(nx, points[i + 1].x - curveNeighbourGap));
            points[i].y = ny;
        }
        lastEditedPoint = points[i];
        store(effect, std::move(points));
        return true;
    }
    std::optional<std::size_t> nearest;
    double best = curvePickDistance;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double d = std::hypot(points[i].x - nx, points[i].y - ny);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (nearest) {
        dragIndex = nearest;
        // Runs once more with dragIndex set, so the picked point moves to the pointer on the press
        // itself.
        return handleDrag(effect, nx, ny);
    }
    const CurvePoint added {nx, ny};
    points.push_back(added);
    sortCurvePointsByX(points);
    // Sorting may have moved the new point, so it is looked up by value. A point equal to it would
    // have been picked above at distance 0, so only the new one matches.
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i] == added) {
            dragIndex = i;
            break;
        }
    lastEditedPoint = added;
    store(effect, std::move(points));
    return true;
}

void CurveEditorModel::dragEnded()
{
    dragIndex.reset();
    hoverPoint.reset();
}

bool CurveEditorModel::removePoint(LayerEffect& effect, std::size_t index) const
{
    std::vector<CurvePoint> points = currentPoints(effect);
    if (index < 1 || index + 1 >= points.size()) return false;
    points.erase(points.begin() + std::ptrdiff_t(index));
    store(effect, std::move(points));
    return true;
}

void CurveEditorModel::resetCurve(LayerEffect& effect) const { store(effect, identity); }

std::optional<CurvePoint> CurveEditorModel::displayPoint() const
{
    if (hoverPoint) return CurvePoint {unit(hoverPoint->x / curveGridSize), unit(1 - hoverPoint->y / curveGridSize)};
    return lastEditedPoint;
}

} // namespace ferno
