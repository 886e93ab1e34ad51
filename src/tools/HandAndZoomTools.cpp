/*
 * Turns a hand drag into pan offset changes and a zoom click into an animated step to the next
 * snap level. The hand keeps the last pointer position between events, so a drag counts only after
 * a press. Neither tool moves the view while viewModel is null.
 */
#include "tools/HandTool.h"
#include "tools/ZoomTool.h"

#include <algorithm>

namespace ferno {

void HandTool::pointerDown(ToolContext, double x, double y)
{
    lastPoint = Point {x, y};
    isPanning = true;
}

void HandTool::pointerDragged(ToolContext, double x, double y)
{
    if (!isPanning || !lastPoint || !viewModel) return;
    Size pan = viewModel->panOffset();
    pan.width += x - lastPoint->x;
    pan.height += y - lastPoint->y;
    viewModel->setPanOffset(pan);
    viewModel->syncDisplayState();
    viewModel->viewportChanged();
    // Moving the reference point on makes each event add just its own movement; left at the press,
    // earlier movement would be added again.
    lastPoint = Point {x, y};
}

void HandTool::reset()
{
    lastPoint.reset();
    isPanning = false;
}

// The levels must ascend. The 0.001 margin keeps a zoom already on a level from choosing it again:
// with 1, 2, 4 and zoom 2, in gives 4 and out gives 1.
double ZoomTool::nextLevel(const std::vector<double>& levels, double zoom, bool zoomIn)
{
    if (zoomIn) {
        const double last = levels.empty() ? 128 : levels.back();
        double target = last;
        for (double level : levels)
            if (level > zoom + 0.001) {
                target = level;
                break;
            }
        return std::min(target, last);
    }
    const double first = levels.empty() ? 0.1 : levels.front();
    double target = first;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        if (*it < zoom - 0.001) {
            target = *it;
            break;
        }
    return std::max(target, first);
}

void ZoomTool::pointerDown(ToolContext context, double, double)
{
    if (!viewModel) return;
    // Option reverses the mode: "Out" with Option compares true with true and zooms in.
    const bool zoomIn = (mode == "Out") == context.modifierFlags.hasOption();
    // The view's centre is (0, 0) in pan coordinates: the canvas point
    // under it stays there.
    const double zoom = viewModel->zoomLevel();
    const Size pan = viewModel->panOffset();
    viewModel->setZoomAnchors(Point {0, 0}, Point {-pan.width / zoom, -pan.height / zoom});
    viewModel->animateZoom(nextLevel(viewModel->snapLevels(), zoom, zoomIn), stepDuration);
}

} // namespace ferno
