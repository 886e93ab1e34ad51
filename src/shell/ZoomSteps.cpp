/*
 * Picks the next zoom level from the canvas's snap levels and animates to it around the view's
 * centre.
 */
#include "shell/ZoomSteps.h"

#include "canvas/CanvasViewModel.h"

#include <algorithm>
#include <cmath>

namespace ferno {

double ZoomSteps::target(std::vector<double> levels, double zoom, bool zoomIn)
{
    // A custom list may come in any order (and with junk): scanning it
    // unsorted would jump past levels or stick.
    std::erase_if(levels, [](double level) { return !std::isfinite(level) || level <= 0; });
    std::sort(levels.begin(), levels.end());
    // With no usable levels the bounds stand in: zooming in from 3 goes straight to 128, zooming
    // out to 0.1.
    const double first = levels.empty() ? lowerBound : levels.front();
    const double last = levels.empty() ? upperBound : levels.back();
    if (zoomIn) {
        // The tolerance skips a level the zoom has practically reached: with levels 1, 2, 4,
        // zooming in from 1.9995 gives 4, not 2.
        const auto it = std::find_if(levels.begin(), levels.end(), [&](double l) { return zoom + tolerance < l; });
        return std::min(it == levels.end() ? last : *it, last);
    }
    const auto it = std::find_if(levels.rbegin(), levels.rend(), [&](double l) { return l < zoom - tolerance; });
    return std::max(it == levels.rend() ? first : *it, first);
}

bool ZoomSteps::canStep(const std::vector<double>& levels, double displayZoom, bool zoomIn)
{
    if (!(zoomIn ? canZoomIn(displayZoom) : canZoomOut(displayZoom))) return false;
    return std::abs(target(levels, displayZoom, zoomIn) - displayZoom) > tolerance;
}

void ZoomSteps::step(CanvasViewModel& canvas, bool zoomIn)
{
    const Point viewAnchor {0, 0}; // the view's centre, in the pan offset's coordinates
    canvas.setZoomAnchorView(viewAnchor);
    // Undoes pan and zoom to find the canvas point under the anchor: a pan of 40 at zoom 2 gives
    // (0 - 40) / 2 = -20.
    canvas.setZoomAnchorCanvas(Point {(viewAnchor.x - canvas.panOffset.width) / canvas.zoomLevel,
        (viewAnchor.y - canvas.panOffset.height) / canvas.zoomLevel});
    canvas.animateZoom(target(canvas.snapLevels(), canvas.zoomLevel, zoomIn), duration);
}

} // namespace ferno
