/*
 * Works out the title and opening frame of a detached preview window from its arguments alone.
 */
#include "docking/FloatingCanvasRules.h"

namespace ferno {

std::string floatingCanvasTitle(std::string_view displayName, bool isDirty)
{
    std::string title(displayName);
    if (isDirty) title += " — Edited";
    return title;
}

Rect floatingCanvasFrame(const Rect& around)
{
    const double cx = (around.minX() + around.maxX()) / 2, cy = (around.minY() + around.maxY()) / 2;
    // Around a 1000 by 800 window at the origin, the frame starts at 200, 150.
    return {{cx - floatingCanvasSize.width / 2, cy - floatingCanvasSize.height / 2}, floatingCanvasSize};
}

} // namespace ferno
